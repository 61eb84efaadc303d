// The first code of the Windows Viewer image, its entry point: proves the
// image, finds the functions of kernel32 that the program calls, expands the
// packed program into its place (the section's zeroed memory from 64 KiB
// above the image's base on) and jumps to the program's entry with the stack
// as the loader handed it over. It lies in the image's one section behind the
// import table, which the loader has filled in before the entry runs: the
// three functions it binds (kernel32_functions.cpp), with which the unpacker
// finds each of the others by its name, from the two lists of names into the
// pointers through which the program calls them. The stream header and the
// packed stream follow the unpacker (_end).
//
// The proof (image_packing.h) runs over the image as the loader mapped it:
// the headers, then the section's bytes but the import address table. The
// loader writes that table itself and takes its names from the import
// lookup table, which the proof covers; the pointers the unpacker fills lie
// in the program's zeroed memory; so every byte that can change what runs is
// proven. A file with a changed byte says "Datei beschädigt" on standard
// error and ends with 1 (waiting for a key first when its console was made
// for it alone, so that the message can be read).
//
// The report of a damaged image needs its own functions before any of the
// program is expanded: the early list of names, found on every start before
// the proof's result is looked at. A damaged name among them is not found,
// and the program ends with 1 without the message; the late list lies in the
// packed program and is found only once that is proven and expanded (the
// decoder returns to UnpackProgramFunctions).
//
// The code lies in the sections .unpack$a to .unpack$c, which the linker
// script puts into the image's unpacked part in this order: what runs before
// the image is proven or when it is found damaged, the early names, then the
// message (its UTF-8 form last), then the decoder and the finding of the
// late list, which run only on a proven image. It is built without link-time
// optimisation, which would move it.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "platform/windows/console_alone.h"
#include "viewer/windows/image_layout.h"
#include "viewer/x86_64/decoder.h"

static_assert(UnpackHeadersSize == 0x200 && UnpackSection == 0x1000,
              "the headers' size and the section's place that the instructions below spell out");

extern "C" [[gnu::used, gnu::section(".unpack$c1")]] const packing::OpcodeBits UnpackOperands =
    packing::WindowsRelativeOperandOpcodes;

namespace {

[[gnu::section(".unpack$b")]] const wchar_t Message[] = L"Datei besch\u00E4digt\r\n";
[[gnu::section(".unpack$b1")]] const char Utf8Message[] = "Datei besch\xC3\xA4" "digt\r\n";

}  // namespace

extern "C" [[noreturn, gnu::used, gnu::section(".unpack$a1")]] void UnpackCorrupt() {
    HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    DWORD n;
    // On a console the UTF-16 text, whatever its code page; into a file or
    // a pipe UTF-8.
    if (!WriteConsoleW(error, Message, sizeof Message / sizeof *Message - 1, &n, nullptr))
        WriteFile(error, Utf8Message, sizeof Utf8Message - 1, &n, nullptr);
    if (ConsoleOfItsOwn()) WaitForKeyPress();
    ExitProcess(1);
}

__asm__(R"(
    .section .unpack$a, "x"
    .intel_syntax noprefix
    .globl UnpackEntry
UnpackEntry:
    xor edx, edx                    # the headers' words and the section's but
    mov esi, offset __image_base__  # the import address table fold to 0
    lea edi, [rsi+0x200]
    call UnpackFold
    lea esi, [rsi+0x1000-0x200]
    mov edi, offset __IAT_start__
    call UnpackFold
    mov esi, offset __IAT_end__
    mov edi, [_end+12]              # the image's end, where the model begins
    call UnpackFold
    push rdx                        # the stack on 16 bytes for the calls
    mov esi, offset UnpackEarlyNames
    mov edi, offset UnpackEarlySlots
    call UnpackFunctions
    pop rdx
    test edx, edx
    jz UnpackStart
    and rsp, -16                    # a call as the Windows convention has it
    sub rsp, 32
    call UnpackCorrupt
UnpackFold:
    lodsd
    rol edx, 1
    add edx, eax
    cmp esi, edi
    jb UnpackFold
    ret
# The functions of a list of names from esi on (kernel32_functions.cpp) into
# their pointers from edi on, entered with the stack on 8 bytes past 16.
# A name that kernel32 lacks (or a damaged name of the early list) ends the
# program with 1.
UnpackFunctions:
    push rbx
    sub rsp, 32
    mov ecx, offset Kernel32Name
    call [rip+__imp_GetModuleHandleA]
    xchg rbx, rax
1:  cmp byte ptr [rsi], 0
    je 3f
    mov rcx, rbx
    mov rdx, rsi
    call [rip+__imp_GetProcAddress] # keeps rsi and rdi, as every function does
    test rax, rax
    jz 4f
    stosq
2:  lodsb
    test al, al
    jnz 2b
    jmp 1b
3:  add rsp, 32
    pop rbx
    ret
4:  mov ecx, 1
    call [rip+__imp_ExitProcess]
    .section .unpack$c, "x"
    .include "viewer/x86_64/decoder.s"
# The decoder's return: the program's own functions, then the program, with
# the stack as the loader handed it over.
    .globl UnpackProgramFunctions
UnpackProgramFunctions:
    push rax
    mov esi, offset UnpackLateNames
    mov edi, offset UnpackLateSlots
    call UnpackFunctions
    pop rax
    jmp ViewerWindowsStart
    .att_syntax prefix
)");
