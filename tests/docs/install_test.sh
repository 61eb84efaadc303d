#!/usr/bin/env bash
# The install as a packager does it: a stripped install into a temporary
# prefix, then the installed Converter converts a file in batch mode, both
# manual pages render without a warning and man finds each for its
# language, and the bash completion offers the options and their values in
# a real bash under tmux (where tmux is installed) as well as called
# directly. Arguments: cmake program, build directory, project version.
set -euo pipefail
cmake=$1 build=$2 version=$3
prefix=$(mktemp -d /tmp/brevikon-install-XXXXXX)
trap 'rm -rf "$prefix"; tmux -L "brevikon-install-$$" kill-server 2> /dev/null || true' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$cmake" --install "$build" --strip --prefix "$prefix" > "$prefix/install.log"
for f in bin/brevikon share/man/man1/brevikon.1.gz share/man/de/man1/brevikon.1.gz \
         share/bash-completion/completions/brevikon share/doc/brevikon/README.md share/doc/brevikon/NEWS.md \
         share/doc/brevikon/copyright share/doc/brevikon/changelog.gz share/doc/brevikon/beispiel.txt \
         share/doc/brevikon/docs/architecture.md share/doc/brevikon/docs/encodings.md \
         share/doc/brevikon/docs/viewer-page.png; do
  [ -f "$prefix/$f" ] || fail "$f not installed"
done
nm "$prefix/bin/brevikon" 2>&1 | grep -q "no symbols" || fail "bin/brevikon was not stripped"

cd "$prefix"
"$prefix/bin/brevikon" -o beispiel share/doc/brevikon/beispiel.txt < /dev/null > log 2>&1 || fail "conversion: $(cat log)"
"$build/brevikon" -q -o reference share/doc/brevikon/beispiel.txt < /dev/null
cmp -s beispiel reference || fail "the installed Converter wrote other bytes than the built one"
grep -q "nach beispiel umgewandelt" log || fail "no report: $(cat log)"

# Each page: clean under groff and man, its sections in its language, the
# version in its header.
check_page() {
  local page=$1 headings=$2 warnings text
  warnings=$(zcat "$page" | groff -ww -z -man 2>&1)
  [ -z "$warnings" ] || fail "groff $page: $warnings"
  text=$(MANWIDTH=80 man --warnings -l "$page" 2> man.err)
  [ ! -s man.err ] || fail "man $page: $(cat man.err)"
  IFS=, read -ra wanted <<< "$headings"
  for heading in "${wanted[@]}"; do
    grep -q "^$heading" <<< "$text" || fail "$page has no section $heading"
  done
  grep -q "brevikon $version" <<< "$(tail -1 <<< "$text")" || fail "$page's footer has no version $version"
}
check_page share/man/man1/brevikon.1.gz "NAME,SYNOPSIS,OPTIONS,FILE LAYOUT,ENVIRONMENT,FILES,EXIT STATUS,EXAMPLES"
check_page share/man/de/man1/brevikon.1.gz "NAME,OPTIONEN,AUFBAU DER DATEI,UMGEBUNG,DATEIEN,ENDCODES,BEISPIELE"
[ "$(MANPATH=$prefix/share/man man -w brevikon)" = "$prefix/share/man/man1/brevikon.1.gz" ] ||
  fail "man finds $(MANPATH=$prefix/share/man man -w brevikon)"
[ "$(MANPATH=$prefix/share/man man -L de -w brevikon)" = "$prefix/share/man/de/man1/brevikon.1.gz" ] ||
  fail "man -L de finds $(MANPATH=$prefix/share/man man -L de -w brevikon)"

# The completion called as bash calls it: "=" is a word break, so
# --encoding=u arrives as the words --encoding, = and u.
offered=$(bash -c 'source share/bash-completion/completions/brevikon
  offer() { COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _brevikon; echo "${COMPREPLY[*]}"; }
  offer brevikon --enc
  offer brevikon -e utf-16
  offer brevikon --encoding = u
  offer brevikon --arch =
  offer brevikon -q --margin = 2
  offer brevikon --arch=a')
[ "$offered" = $'--encoding=\nutf-16le utf-16be\nutf-8 utf-16le utf-16be\nx86-64 aarch64 windows dos\n2 20\n--arch=aarch64' ] ||
  fail "completion offered: $offered"
touch "Mein Brief.txt"
offered=$(bash -c 'source share/bash-completion/completions/brevikon
  COMP_WORDS=(brevikon Mein); COMP_CWORD=1; _brevikon; printf "[%s]" "${COMPREPLY[@]}"; echo
  COMP_WORDS=(brevikon -o Mein); COMP_CWORD=2; _brevikon; printf "[%s]" "${COMPREPLY[@]}"')
[ "$offered" = $'[Mein Brief.txt]\n[Mein Brief.txt]' ] || fail "completion of a name with a blank: $offered"

# What a user sees on the command line: readline inserts the replies.
if command -v tmux > /dev/null; then
  t=(tmux -L "brevikon-install-$$")
  "${t[@]}" new-session -d -x 100 -y 10 -c "$prefix" "bash --norc --noprofile"
  "${t[@]}" send-keys "PS1='> '; source share/bash-completion/completions/brevikon; clear" Enter
  # Keys typed while that line still runs meet the terminal in cooked mode,
  # which echoes a Tab as blanks: the keys go once the prompt stands alone.
  for _ in $(seq 100); do
    [ "$("${t[@]}" capture-pane -p | head -1)" = ">" ] && break
    sleep 0.1
  done
  # readline takes the keys in turn, each Tab's completion before the next key.
  "${t[@]}" send-keys "brevikon --enc" Tab "ut" Tab "8 --arch=x" Tab "Mei" Tab
  for _ in $(seq 50); do
    line=$("${t[@]}" capture-pane -p | head -1)
    [ "$line" = "> brevikon --encoding=utf-8 --arch=x86-64 Mein\\ Brief.txt" ] && break
    sleep 0.1
  done
  [ "$line" = "> brevikon --encoding=utf-8 --arch=x86-64 Mein\\ Brief.txt" ] || fail "bash completed: $line"
fi
echo "installed, stripped, converting; manual pages and completion in place"
