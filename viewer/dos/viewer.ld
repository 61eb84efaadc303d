/* The DOS Viewer's memory, as offsets from its segment, whose first 256
   bytes are the program segment prefix. Code, constants and data from 100h
   on, as DOS loads a .COM program; then the small variables, which the code
   compiled for the 16-bit mode addresses with 16-bit offsets, and the stack
   down from the top of the first 64 KiB (SP counts 16 bits); the large
   buffers above 64 KiB, which the code reaches with 32-bit offsets only.
   A small variable placed above 64 KiB fails the link ("relocation truncated
   to fit: R_386_16"), as a buffer placed below would make the stack too
   small. */
OUTPUT_FORMAT(elf32-i386)
ENTRY(_start)

StackBytes = 0x2000;

SECTIONS {
  . = 0x100;
  __executable_start = .;
  .text : { *(.text.start) *(.text .text.*) }
  .rodata : { *(.rodata .rodata.*) }
  .data : { *(.data .data.*) }
  . = ALIGN(16);
  __bss_start = .;
  .bss.buffers 0x10000 (NOLOAD) : {
    *(.bss.RowBuffer .bss.Chunk .bss.VideoMemory .bss.*HeapArena*)
  }
  _end = ALIGN(16);
  .bss __bss_start (NOLOAD) : { *(.bss .bss.*) *(COMMON) }
  __stack_top = 0xFFF0;
  ASSERT(. + StackBytes <= __stack_top, "the DOS Viewer's code, data and stack exceed its first 64 KiB")
  /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) *(.gnu_debuglink) }
}
