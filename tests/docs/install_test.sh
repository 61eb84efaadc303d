#!/usr/bin/env bash
# The install as a packager does it: a stripped install into a temporary
# prefix, then the installed Converter converts a file in batch mode, the
# manual page renders without a warning, and the bash completion offers the
# options. Arguments: cmake program, build directory.
set -euo pipefail
cmake=$1 build=$2
prefix=$(mktemp -d /tmp/brevikon-install-XXXXXX)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$cmake" --install "$build" --strip --prefix "$prefix" > "$prefix/install.log"
for f in bin/brevikon share/man/man1/brevikon.1 share/bash-completion/completions/brevikon \
         share/doc/brevikon/README.md share/doc/brevikon/beispiel.txt share/doc/brevikon/docs/architecture.md; do
  [ -f "$prefix/$f" ] || fail "$f not installed"
done
nm "$prefix/bin/brevikon" 2>&1 | grep -q "no symbols" || fail "bin/brevikon was not stripped"

cd "$prefix"
"$prefix/bin/brevikon" -o beispiel share/doc/brevikon/beispiel.txt < /dev/null > log 2>&1 || fail "conversion: $(cat log)"
"$build/brevikon" -q -o reference share/doc/brevikon/beispiel.txt < /dev/null
cmp -s beispiel reference || fail "the installed Converter wrote other bytes than the built one"
grep -q "nach beispiel umgewandelt" log || fail "no report: $(cat log)"

warnings=$(groff -ww -z -man share/man/man1/brevikon.1 2>&1)
[ -z "$warnings" ] || fail "groff: $warnings"
page=$(MANWIDTH=80 man --warnings -l share/man/man1/brevikon.1 2> man.err)
[ ! -s man.err ] || fail "man: $(cat man.err)"
for heading in NAME OPTIONEN "AUFBAU DER DATEI" UMGEBUNG DATEIEN ENDCODES BEISPIELE; do
  grep -q "^$heading" <<< "$page" || fail "no section $heading"
done

offered=$(bash -c 'source share/bash-completion/completions/brevikon
  COMP_WORDS=(brevikon --enc); COMP_CWORD=1; _brevikon; echo "${COMPREPLY[*]}"
  COMP_WORDS=(brevikon -e utf-16); COMP_CWORD=2; _brevikon; echo "${COMPREPLY[*]}"')
[ "$offered" = $'--encoding=\nutf-16le utf-16be' ] || fail "completion offered: $offered"
touch "Mein Brief.txt"
offered=$(bash -c 'source share/bash-completion/completions/brevikon
  COMP_WORDS=(brevikon Mein); COMP_CWORD=1; _brevikon; printf "[%s]" "${COMPREPLY[@]}"; echo
  COMP_WORDS=(brevikon -o Mein); COMP_CWORD=2; _brevikon; printf "[%s]" "${COMPREPLY[@]}"')
[ "$offered" = $'[Mein Brief.txt]\n[Mein Brief.txt]' ] || fail "completion of a name with a blank: $offered"
echo "installed, stripped, converting; manual page and completion in place"
