// The first code of the Windows Viewer image, its entry point: proves the
// image, expands the packed program into its place (the section's zeroed
// memory from 64 KiB above the image's base on) and returns to the program's
// entry with the stack as the loader handed it over. It lies in the image's
// one section behind the import table, which the loader has filled in
// before the entry runs and which stays where the program's calls find it;
// the stream header and the packed stream follow the unpacker (_end).
//
// The proof (image_packing.h) runs over the image as the loader mapped it:
// the headers, then the section's bytes but the import address table. The loader writes that table itself and takes its names from
// the import lookup table, which the proof covers; so every byte that can
// change what runs is proven. A file with a changed byte says "Datei
// beschädigt" on standard error and ends with 1 (waiting for a key first
// when its console was made for it alone, so that the message can be read).
//
// The code lies in the sections .unpack$a to .unpack$c, which the linker
// script puts into the image's unpacked part in this order: what runs before
// the image is proven or when it is found damaged, then the message (its
// UTF-8 form last), then the decoder, which runs only on a proven image. It
// is built without link-time optimisation, which would move it.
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
    .section .unpack$c, "x"
    .include "viewer/x86_64/decoder.s"
    .att_syntax prefix
)");
