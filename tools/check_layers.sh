#!/bin/sh
# The build's layering check: fails when a library calls into a layer above
# its own, which the linker alone would miss whenever the object it needs was
# already pulled in by another library.
#
#   check_layers.sh NM STAMP LAYER...
#
# Each LAYER names the static libraries of one layer, separated by commas, the
# programs' own layer first. A library may use what its own layer and every
# layer after it define; a symbol that no library here defines comes from the
# system. STAMP is touched when the check passes.
set -eu
nm=$1
stamp=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

layer=0
for libraries in "$@"; do
    layer=$((layer + 1))
    for library in $(echo "$libraries" | tr ',' ' '); do
        name=$(basename "$library")
        "$nm" -g --defined-only "$library" | awk -v l="$layer" -v n="$name" 'NF == 3 { print $3, l, n }' >>"$work/defined"
        "$nm" -u "$library" | awk -v l="$layer" -v n="$name" '$1 == "U" { print $2, l, n }' >>"$work/used"
    done
done

# A use is a fault when the symbol is defined, but only above the user's layer.
awk 'NR == FNR {
         if (!($1 in lowest) || $2 > lowest[$1]) lowest[$1] = $2
         where[$1] = where[$1] " " $3
         next
     }
     ($1 in lowest) && lowest[$1] < $2 { print $3 " uses " $1 " from" where[$1] }' \
    "$work/defined" "$work/used" | sort -u >"$work/faults"

if [ -s "$work/faults" ]; then
    echo "Layering faults (a library calls a layer above its own):" >&2
    if command -v c++filt >/dev/null; then c++filt <"$work/faults" >&2; else cat "$work/faults" >&2; fi
    exit 1
fi
touch "$stamp"
