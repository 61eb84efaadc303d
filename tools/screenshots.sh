#!/usr/bin/env bash
# Makes the README's pictures anew from the built programs, as a reader sees
# them in a real terminal emulator: xterm on a virtual X display (Xvfb),
# 80 x 25 cells in DejaVu Sans Mono, its 16 colours set to those of the PC's
# VGA text mode. tmux, attached inside that xterm, holds each program, so
# that keys can be sent and the screen waited for; tmux's own status line is
# off. Each picture is reduced to the colours it holds and stored without
# metadata, a few tens of KB.
#   docs/viewer-page.png         the Viewer showing the sample document
#   docs/viewer-help.png         its help window (F1)
#   docs/viewer-search.png       a search (F7) with the found text marked
#   docs/converter-colours.png   the Converter's dialogue at the colour picker
# Needs (Debian): xvfb, xterm, imagemagick, x11-utils, tmux, fonts-dejavu-core;
# tools/install_test_deps.sh installs them when given their names:
#   tools/install_test_deps.sh xvfb xterm imagemagick x11-utils tmux fonts-dejavu-core
# Usage: tools/screenshots.sh [BUILD_DIRECTORY] (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
converter=$build/brevikon
[ -x "$converter" ] || { echo "no $converter: build first (cmake --build build)" >&2; exit 1; }
missing=()
for tool in Xvfb xterm import convert xwininfo tmux; do
  command -v "$tool" > /dev/null || missing+=("$tool")
done
[ ${#missing[@]} -eq 0 ] || { echo "missing: ${missing[*]} (see the head of $0)" >&2; exit 1; }

work=$(mktemp -d /tmp/brevikon-shots-XXXXXX)
socket=brevikon-shots-$$
display=:$((90 + $$ % 100))
tmux_() { tmux -L "$socket" "$@"; }
cleanup() {
  tmux_ kill-server 2> /dev/null || true
  [ -n "${xterm_pid:-}" ] && kill "$xterm_pid" 2> /dev/null || true
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2> /dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Waits until the pane shows the text (10 s at most).
wait_for() {
  for _ in $(seq 100); do
    tmux_ capture-pane -p -t shot | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  echo "the screen never showed \"$1\":" >&2
  tmux_ capture-pane -p -t shot >&2
  exit 1
}

Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
for _ in $(seq 50); do xwininfo -root > /dev/null 2>&1 && break; sleep 0.1; done

# The VGA palette in ANSI order: black, red, green, brown, blue, magenta,
# cyan, light grey, then the bright ones.
vga=(000000 AA0000 00AA00 AA5500 0000AA AA00AA 00AAAA AAAAAA
     555555 FF5555 55FF55 FFFF55 5555FF FF55FF 55FFFF FFFFFF)
resources=()
for i in "${!vga[@]}"; do resources+=(-xrm "XTerm*color$i: #${vga[$i]}"); done

# Starts the command in a fresh tmux session inside a fresh xterm.
start() {
  tmux_ kill-server 2> /dev/null || true
  [ -n "${xterm_pid:-}" ] && kill "$xterm_pid" 2> /dev/null && wait "$xterm_pid" 2> /dev/null || true
  tmux_ -f /dev/null new-session -d -s shot -x 80 -y 25 -c "$work" \
    "env TERM=xterm-256color LANG=C.UTF-8 $1"
  tmux_ set-option -g status off
  xterm -title brevikon-shot -geometry 80x25+0+0 -fa "DejaVu Sans Mono" -fs 11 -bg black -fg '#AAAAAA' \
    -xrm 'XTerm*cursorColor: #AAAAAA' "${resources[@]}" +sb -bw 0 -b 0 \
    -e tmux -L "$socket" attach -t shot > "$work/xterm.log" 2>&1 &
  xterm_pid=$!
}

# Waits until the pane no longer shows the text.
wait_gone() {
  for _ in $(seq 100); do
    tmux_ capture-pane -p -t shot | grep -qF -- "$1" || return 0
    sleep 0.1
  done
  echo "the screen still shows \"$1\"" >&2
  exit 1
}

# The xterm's window as a PNG in docs/.
shoot() {
  sleep 0.5  # the xterm draws what tmux sent it
  local id
  id=$(xwininfo -name brevikon-shot | awk '/Window id:/ { print $4 }')
  import -silent -window "$id" "$work/shot.png"
  convert "$work/shot.png" -strip +dither -colors 16 -define png:compression-level=9 "PNG8:$root/docs/$1"
  echo "docs/$1: $(stat -c %s "$root/docs/$1") bytes"
}

(cd "$work" && "$converter" -q -o beispiel "$root/samples/beispiel.txt")
start "./beispiel"
wait_for "Worum es geht"
shoot viewer-page.png
tmux_ send-keys -t shot F1
wait_for "Pagivor"
shoot viewer-help.png
tmux_ send-keys -t shot Escape
wait_gone "Pagivor"
tmux_ send-keys -t shot F7
wait_for "Suchen nach"
tmux_ send-keys -t shot -l "Textdatei"
tmux_ send-keys -t shot Enter
wait_for "ESC = Quit."
shoot viewer-search.png

cp "$root/samples/beispiel.txt" "$work/"
start "$converter beispiel.txt"
wait_for "Zieldatei"
tmux_ send-keys -t shot -l "beispiel"
tmux_ send-keys -t shot Enter
wait_for "Länge für linken Rand"
tmux_ send-keys -t shot C-y
tmux_ send-keys -t shot -l "2"
tmux_ send-keys -t shot Enter
wait_for "Bitte Farbe auswählen"
tmux_ send-keys -t shot Right Down
shoot converter-colours.png
