#!/usr/bin/env bash
# The packages as a distribution takes them, made by cpack from the build
# the tests run in (its install, no second build of the programs): the .deb
# holds the program, both manual pages, the completion, the copyright file
# and the changelog, with its fields and its dependencies; lintian finds no
# error in it; the .tar.gz beside it holds the same tree; and the packaged
# program, stripped, passes its integrity check and converts a file as the
# built one does. Ends with 77 (skipped) where dpkg-deb or lintian is
# missing: tools/install_test_deps.sh installs them.
# Arguments: cpack program, build directory, version, Debian architecture.
set -euo pipefail
cpack=$1 build=$2 version=$3 arch=$4
for tool in dpkg-deb dpkg-shlibdeps lintian; do
  command -v "$tool" > /dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
out=$(mktemp -d /tmp/brevikon-package-XXXXXX)
trap 'rm -rf "$out"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && "$cpack" -G "DEB;TGZ" -B "$out") > "$out/cpack.log" 2>&1 || fail "cpack: $(cat "$out/cpack.log")"
deb=$out/brevikon_${version}_${arch}.deb
tgz=$out/brevikon-${version}-${arch}.tar.gz
[ -f "$deb" ] || fail "no $(basename "$deb"): $(ls "$out")"
[ -f "$tgz" ] || fail "no $(basename "$tgz"): $(ls "$out")"

listed=$(dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./||; s|/$||' | sort)
for f in usr/bin/brevikon usr/share/man/man1/brevikon.1.gz usr/share/man/de/man1/brevikon.1.gz \
         usr/share/bash-completion/completions/brevikon usr/share/doc/brevikon/copyright \
         usr/share/doc/brevikon/changelog.gz; do
  grep -qxF "$f" <<< "$listed" || fail "$f is not in the package: $listed"
done
archived=$(tar -tzf "$tgz" | sed 's|^[^/]*/||; s|/$||' | grep -v '^$' | sort)
[ "$archived" = "$listed" ] || fail "the archive holds another tree: $(diff <(echo "$listed") <(echo "$archived"))"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = brevikon ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
[ -n "$(field Section)" ] && [ -n "$(field Priority)" ] || fail "no section or priority"
grep -q 'libc6 (>=' <<< "$(field Depends)" || fail "Depends not read from the binary: $(field Depends)"

# lintian says this when run as root, which CI is.
lintian "$deb" > "$out/lintian.log" 2>&1 || true
grep -v 'running with root privileges' "$out/lintian.log" > "$out/lintian.found" || true
if grep -q '^E:' "$out/lintian.found"; then fail "lintian: $(cat "$out/lintian.found")"; fi

dpkg-deb -x "$deb" "$out/root"
program=$out/root/usr/bin/brevikon
nm "$program" 2>&1 | grep -q "no symbols" || fail "the packaged program is not stripped"
[ "$("$program" --version | head -1)" = "brevikon $version" ] || fail "--version: $("$program" --version)"
cd "$out"
zcat root/usr/share/doc/brevikon/changelog.gz | grep -q "^brevikon ($version) " || fail "the changelog has no entry for $version"
"$program" -o packaged root/usr/share/doc/brevikon/beispiel.txt < /dev/null > log 2>&1 || fail "conversion: $(cat log)"
"$build/brevikon" -q -o built root/usr/share/doc/brevikon/beispiel.txt < /dev/null
cmp -s packaged built || fail "the packaged program wrote other bytes than the built one"
echo "package made; lintian: $(grep -c . lintian.found || true) remarks, no error"
