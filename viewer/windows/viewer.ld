/* The Windows Viewer, linked once with its unpacker (viewer/windows/
   image_layout.h gives the places): at 0x1000 from the base the import
   table of kernel32_functions.cpp in the order the loader expects it (the
   directory first), its address table marked for the proof, which leaves
   out what the loader writes, then the unpacker: first what runs before the
   image is proven or when it is found damaged (.unpack$a, with the early
   list of kernel32 names), the message last (.unpack$b), then what runs
   only once it is proven (.unpack$c); at 0x10000 the program, code,
   constants and data, then its zeroed data, the pointers to kernel32's
   functions first, the early list's then the late list's, each in the order
   of its names. The image tool takes the program's bytes from here to pack
   them and copies the first section as it stands. Static constructors would
   never run (the Viewer's start calls none): the link fails when there are
   any. */
/* The program's load address, from which a run-time fault's address counts. */
__executable_start = __image_base__;
SECTIONS
{
  .idata __image_base__ + 0x1000 :
  {
    KEEP (*(.idata$2))
    KEEP (*(.idata$3))
    KEEP (*(.idata$4))
    __IAT_start__ = .;
    KEEP (*(.idata$5))
    __IAT_end__ = .;
    KEEP (*(.idata$6))
    KEEP (*(.idata$7))
    *(SORT(.unpack$*))
    . = ALIGN(4);
    _end = .;
  }
  .text __image_base__ + 0x10000 :
  {
    *(.text .text.* .text$*)
    *(.rdata .rdata.* .rdata$*)
    *(.data .data.* .data$*)
    __ctors_start = .;
    *(.ctors .ctors.* .dtors .dtors.* .CRT$*)
    __ctors_end = .;
  }
  .bss :
  {
    UnpackEarlySlots = .;
    *(.bss$kernel32a$*)
    UnpackLateSlots = .;
    *(.bss$kernel32b$*)
    UnpackSlotsEnd = .;
    *(.bss .bss.* .bss$* COMMON)
  }
  /DISCARD/ :
  {
    *(.pdata* .xdata* .eh_frame* .debug* .drectve .note.GNU-stack .gnu.lto_* .tls*)
  }
}
ASSERT(__ctors_end == __ctors_start, "static constructors or destructors, which the Viewer's start never runs")
