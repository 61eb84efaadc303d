#!/bin/sh
# The circle check: fails when files call or include each other, directly or
# through others. A file that another one uses must not lead back to it: a
# circle ties files together that a reader (and a port to another system)
# can then take only as a whole. Only the platform core and its backends call
# each other by design (the keyboard buffer and the backend's wait, the exit
# path and the backend's end); their files count as one.
#
#   check_circles.sh NM SOURCE BUILD GROUP FOLDER...
#
# Every .h and .cpp file under the FOLDERs of the SOURCE tree is looked at.
# Includes are read from the sources: written from the root of the tree or
# beside the including file, or as a bare name found on an include path (a
# machine's headers). Calls are read from the objects that CMake compiled in
# BUILD (CMakeFiles/TARGET.dir/...), each a use of a symbol that another file
# defines. GROUP names the targets, separated by commas, whose files may call
# each other (none: empty).
set -eu
nm=$1
source=$2
build=$3
group=$4
shift 4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A path with its "dir/.." steps taken.
normal='function normal(path,   n, parts, kept, k, i, out) {
    n = split(path, parts, "/")
    k = 0
    for (i = 1; i <= n; i++) {
        if (parts[i] == "" || parts[i] == ".") continue
        if (parts[i] == ".." && k > 0 && kept[k] != "..") { k--; continue }
        kept[++k] = parts[i]
    }
    out = ""
    for (i = 1; i <= k; i++) out = out (i > 1 ? "/" : "") kept[i]
    return out
}'

(cd "$source" && find "$@" -type f \( -name '*.h' -o -name '*.cpp' \)) | sort >"$work/files"

# Includes: "FILE includes FILE".
(cd "$source" && xargs awk '
    match($0, /^[ \t]*#[ \t]*include[ \t]*"[^"]*"/) {
        line = substr($0, RSTART, RLENGTH)
        sub(/^[^"]*"/, "", line)
        sub(/"$/, "", line)
        print FILENAME, line
    }' <"$work/files") |
awk "$normal"'
    FILENAME == ARGV[1] {
        known[$1] = 1
        n = split($1, parts, "/")
        byName[parts[n]] = byName[parts[n]] " " $1
        next
    }
    {
        dir = $1
        sub(/[^\/]*$/, "", dir)
        beside = normal(dir $2)
        if (beside in known) print $1, beside, "includes"
        else if (normal($2) in known) print $1, normal($2), "includes"
        else if ($2 !~ /\//) {
            n = split(byName[$2], found, " ")
            for (i = 1; i <= n; i++) print $1, found[i], "includes"
        }
    }' "$work/files" - >"$work/edges"

# The objects and the files they were compiled from: "OBJECT FILE TARGET".
find "$build" -type f -path '*/CMakeFiles/*.dir/*' -name '*.o' | sort |
awk -v build="$build" "$normal"'
    FILENAME == ARGV[1] { known[$1] = 1; next }
    {
        path = substr($0, length(build) + 2)
        at = index(path, "CMakeFiles/")
        rest = substr(path, at + length("CMakeFiles/"))
        dot = index(rest, ".dir/")
        file = substr(rest, dot + length(".dir/"))
        sub(/\.o$/, "", file)
        # CMake writes a step out of the target folder as "__".
        n = split(file, parts, "/")
        file = ""
        for (i = 1; i <= n; i++) file = file "/" (parts[i] == "__" ? ".." : parts[i])
        file = normal(substr(path, 1, at - 1) substr(file, 2))
        if (file in known) print $0, file, substr(rest, 1, dot - 1)
    }' "$work/files" - >"$work/objects"

# Calls: "FILE uses FILE SYMBOL", from the objects' strong definitions (an
# inline function or a template, defined weakly wherever it is used, belongs
# to no one file) and their undefined symbols.
if [ -s "$work/objects" ]; then
    cut -d' ' -f1 "$work/objects" | xargs "$nm" -A -g --defined-only >"$work/defined" 2>"$work/nm-said"
    cut -d' ' -f1 "$work/objects" | xargs "$nm" -A -u >"$work/used" 2>>"$work/nm-said"
    # An object of start code alone has no symbols, which nm says.
    grep -v ': no symbols$' "$work/nm-said" >&2 || true
    awk '
        FILENAME == ARGV[1] { fileOf[$1] = $2; next }
        { object = $1; sub(/:[^:]*$/, "", object); if (!(object in fileOf)) next }
        FILENAME == ARGV[2] && $2 ~ /^[TDBRCGS]$/ { definers[$3] = definers[$3] " " fileOf[object]; next }
        FILENAME == ARGV[3] && $2 == "U" && ($3 in definers) {
            n = split(definers[$3], found, " ")
            for (i = 1; i <= n; i++) print fileOf[object], found[i], "uses", $3
        }' "$work/objects" "$work/defined" "$work/used" >>"$work/edges"
fi

# The group's files, which count as one.
awk -v group="$group" '
    BEGIN { n = split(group, targets, ","); for (i = 1; i <= n; i++) inGroup[targets[i]] = 1 }
    $3 in inGroup { print $2 }' "$work/objects" | sort -u >"$work/group"

# Every circle: the files that reach each other, and one way round.
sort -u "$work/edges" | awk '
    FILENAME == ARGV[1] { grouped[$1] = 1; next }
    function node(file) { return file in grouped ? "(group)" : file }
    function add(n) { if (!(n in known)) { known[n] = 1; nodes[++count] = n } }
    {
        from = node($1); to = node($2)
        if (from == to || (from SUBSEP to) in label) next
        label[from, to] = $1 " " $3 " " ($3 == "uses" ? $4 " in " : "") $2
        next_[from] = next_[from] " " to
        add(from); add(to)
    }
    END {
        for (j = 1; j <= count; j++) {
            u = nodes[j]
            head = 1; tail = 0; queue[++tail] = u
            while (head <= tail) {
                v = queue[head++]
                m = split(next_[v], succ, " ")
                for (i = 1; i <= m; i++)
                    if (!((u SUBSEP succ[i]) in reach)) { reach[u, succ[i]] = 1; queue[++tail] = succ[i] }
            }
            delete queue
        }
        circles = 0
        for (j = 1; j <= count; j++) {
            u = nodes[j]
            if (u in done || !((u SUBSEP u) in reach)) continue
            for (v in known) if ((u SUBSEP v) in reach && (v SUBSEP u) in reach) { done[v] = 1; member[v] = 1 }
            # The shortest way from u round to u inside the circle.
            delete parent
            head = 1; tail = 0; queue[++tail] = u; found = 0
            while (head <= tail && !found) {
                v = queue[head++]
                m = split(next_[v], succ, " ")
                for (i = 1; i <= m && !found; i++) {
                    w = succ[i]
                    if (!(w in member) || (w in parent)) continue
                    parent[w] = v
                    if (w == u) found = 1; else queue[++tail] = w
                }
            }
            delete queue
            delete member
            k = 0; w = u
            do { way[++k] = label[parent[w], w]; w = parent[w] } while (w != u)
            print ""
            for (i = k; i >= 1; i--) print "  " way[i]
            circles++
        }
        exit (circles > 0)
    }' "$work/group" - >"$work/circles" || {
    echo "Circles between files (each file uses or includes the one it names, the last leads back to the first):" >&2
    if command -v c++filt >/dev/null; then c++filt <"$work/circles" >&2; else cat "$work/circles" >&2; fi
    exit 1
}
