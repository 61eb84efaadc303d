// The functions of kernel32.dll that the Windows Viewer calls, each once in
// this file. The compiler calls a function of a DLL through the pointer
// __imp_NAME; this file defines those pointers.
//
// The loader binds three of them through the import table (below, the
// loader's own format): GetModuleHandleA and GetProcAddress, with which the
// unpacker finds every other function by its name, and ExitProcess, with
// which it ends the program when one cannot be found. The import table's
// names cost the image about 40 bytes a function, unpacked; a name of the
// lists below lies in the program's packed bytes, or, for the few that the
// report of a damaged image calls, unpacked but without the table's entries.
//
// Each list is the names one after the other, ended by an empty one; the
// pointers of a list lie in the same order in the program's zeroed memory
// (viewer.ld gathers them), one zeroed section of 8 bytes for each, which
// the linker drops when nothing calls the function. The image tool fails
// when a name has lost its pointer so (a function nothing calls), and a
// function called but not listed here fails the link (no pointer).
//
// The early list: what the unpacker's report of a damaged image calls
// (unpacker.cpp, console_alone.cpp), found before the image is proven and
// lying with that report in the image's unpacked part. The late list: the
// rest of the program's, found once the program is expanded.
__asm__(R"(
    .macro kernel32 list, names, name
    .section .bss$kernel32\list\()$\name, "bw3"
    .globl __imp_\name
__imp_\name:
    .skip 8
    .section \names, "dr0"
    .asciz "\name"
    .endm
    .macro early name
    kernel32 a, .unpack$a3, \name
    .endm
    .macro late name
    kernel32 b, .rdata$kernel32, \name
    .endm

    .section .unpack$a3, "dr0"
    .globl UnpackEarlyNames
UnpackEarlyNames:
    early GetConsoleProcessList
    early GetConsoleWindow
    early GetStdHandle
    early ReadConsoleInputW
    early WriteConsoleW
    early WriteFile
    .byte 0

    .section .rdata$kernel32, "dr0"
    .globl UnpackLateNames
UnpackLateNames:
    late Beep
    late CreateConsoleScreenBuffer
    late CreateFileW
    late GetCommandLineW
    late GetConsoleMode
    late GetConsoleScreenBufferInfo
    late GetFileSizeEx
    late GetLastError
    late GetModuleFileNameW
    late GetTickCount64
    late MultiByteToWideChar
    late ReadFile
    late SetConsoleActiveScreenBuffer
    late SetConsoleCtrlHandler
    late SetConsoleCursorInfo
    late SetConsoleCursorPosition
    late SetConsoleMode
    late SetConsoleScreenBufferSize
    late Sleep
    late WaitForSingleObject
    late WideCharToMultiByte
    late WriteConsoleOutputW
    .byte 0

    # The import table: the directory with its one DLL and the entry of
    # zeros that ends it, the lookup table (the names' places), the address
    # table (the same, until the loader writes the functions' addresses
    # over it), the names with their hints (0: the loader looks the name
    # up), the DLL's name.
    .section .idata$2, "dr2"
    .rva Kernel32Lookups
    .long 0, 0
    .rva Kernel32Name
    .rva Kernel32Bound
    .section .idata$3, "dr2"
    .long 0, 0, 0, 0, 0
    .section .idata$4, "dr3"
Kernel32Lookups:
    .rva Kernel32ExitProcess
    .long 0
    .rva Kernel32GetModuleHandleA
    .long 0
    .rva Kernel32GetProcAddress
    .long 0
    .quad 0
    .section .idata$5, "dr3"
Kernel32Bound:
    .globl __imp_ExitProcess, __imp_GetModuleHandleA, __imp_GetProcAddress
__imp_ExitProcess:
    .rva Kernel32ExitProcess
    .long 0
__imp_GetModuleHandleA:
    .rva Kernel32GetModuleHandleA
    .long 0
__imp_GetProcAddress:
    .rva Kernel32GetProcAddress
    .long 0
    .quad 0
    .section .idata$6, "dr1"
Kernel32ExitProcess:
    .word 0
    .asciz "ExitProcess"
    .balign 2
Kernel32GetModuleHandleA:
    .word 0
    .asciz "GetModuleHandleA"
    .balign 2
Kernel32GetProcAddress:
    .word 0
    .asciz "GetProcAddress"
    .section .idata$7, "dr0"
    .globl Kernel32Name
Kernel32Name:
    .asciz "KERNEL32.dll"
)");
