#!/bin/sh
# Build-time check of the DOS Viewer's code: every instruction that reaches
# memory must take a 32-bit offset, as the program's data lie beyond 64 KiB
# (viewer/dos/start.cpp). g++ -m16 writes 16-bit offsets only for addresses
# of variables, which the linker checks, and for string instructions that it
# writes itself (-mstringop-strategy=libcall forbids them); this check finds
# any instruction through BX, BP, SI or DI, and loop and jcxz, which count
# in CX alone, in the linked program.
#   check_real_mode_code.sh OBJDUMP PROGRAM
objdump=$1 program=$2
found=$("$objdump" -d -Mi8086 "$program" | grep -E '\(%(bx|bp|si|di)[,)]|,%(si|di)\)|[[:space:]](loop[a-z]*|jcxz)[[:space:]]')
if [ -n "$found" ]; then
    echo "$program: instructions with 16-bit offsets or counts:" >&2
    echo "$found" >&2
    exit 1
fi
