#!/bin/sh
# The Windows image tool holds the lists of kernel32 names to the functions
# the Viewer calls: the Viewer's own list passes; with CloseHandle added to
# the late list (the image leaves out the only function that calls it, and
# the linker drops its pointer with it) the tool refuses and names it. Both
# links are made from the Windows Viewer's objects of this build, without
# link-time optimisation, which makes the image larger than its limit: the
# tool is given room enough.
#   kernel32_list_test.sh TOOL COMPILER STUB LIST LIST_OBJECT -- OPTIONS... -- OBJECTS... -- LINK...
tool=$1 compiler=$2 stub=$3 list=$4 list_object=$5
shift 6
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

options= objects= link=
for part in options objects link; do
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    eval "$part=\"\$$part \$1\""
    shift
  done
  [ $# -gt 0 ] && shift
done

image() {  # NAME LIST: links the Viewer with LIST and runs the tool
  name=$1
  # shellcheck disable=SC2086 # lists of words
  "$compiler" $options -fno-lto -c "$2" -o "$dir/$name.o" || fail "cannot compile $2"
  others=
  for o in $objects; do [ "$o" = "$list_object" ] || others="$others $o"; done
  # shellcheck disable=SC2086
  "$compiler" -fno-lto $others "$dir/$name.o" $link -Wl,-Map="$dir/$name.map" -o "$dir/$name.exe" ||
    fail "cannot link with $2"
  "$tool" "$dir/$name.exe" "$dir/$name.map" "$stub" 60000 "$dir/$name.img" "$dir/$name.cpp" Image UnpackProgramFunctions \
    > "$dir/$name.out" 2>&1
}

image own "$list" || fail "the Viewer's own list refused: $(cat "$dir/own.out")"
sed 's/^    late Beep$/&\n    late CloseHandle/' "$list" > "$dir/longer.cpp"
grep -q CloseHandle "$dir/longer.cpp" || fail "no place for CloseHandle in $list"
if image longer "$dir/longer.cpp"; then fail "a name that nothing calls passed"; fi
grep -q "nothing calls the kernel32 function CloseHandle" "$dir/longer.out" || fail "not named: $(cat "$dir/longer.out")"
