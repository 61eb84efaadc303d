#!/bin/sh
# The check of the DOS Viewer's code on two small programs of 16-bit code:
# string instructions and an operand with 32-bit offsets pass; a string
# instruction with 16-bit offsets, an operand through BX and loop, which
# counts in CX alone, fail, each named.
#   real_mode_code_test.sh CHECK OBJDUMP COMPILER
check=$1 objdump=$2 compiler=$3
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

program() {  # NAME INSTRUCTIONS...
  name=$1
  shift
  printf '\t.code16\n\t.globl _start\n_start:\n' > "$dir/$name.s"
  for i in "$@"; do printf '\t%s\n' "$i" >> "$dir/$name.s"; done
  "$compiler" -m16 -nostdlib -static -Wl,-m,elf_i386 -x assembler "$dir/$name.s" -o "$dir/$name" || fail "cannot assemble $name"
}

program good 'addr32 rep movsb' 'addr32 rep stosl' 'movl (%esi), %eax' 'movw %fs:(%ebx), %ax' 'movl 8(%esp), %eax'
"$check" "$objdump" "$dir/good" 2> "$dir/good.out" || fail "32-bit offsets refused: $(cat "$dir/good.out")"

# Each instruction, and what the check's list shows of it.
for bad in 'rep movsb|movsb %ds:(%si)' 'movw (%bx), %ax|(%bx)' 'movb 4(%bp,%si), %al|(%bp,%si)' '1: loop 1b|loop'; do
  instruction=${bad%%|*} shown=${bad#*|}
  program bad "$instruction"
  if "$check" "$objdump" "$dir/bad" 2> "$dir/bad.out"; then fail "passed: $instruction"; fi
  grep -q "instructions with 16-bit offsets or counts" "$dir/bad.out" && grep -qF "$shown" "$dir/bad.out" ||
    fail "not named: $instruction: $(cat "$dir/bad.out")"
done
echo "the check names 16-bit offsets and counts"
