// The layout of the Windows Viewer image (a PE32+ console program), which the
// linker script (viewer.ld), the unpacker and the image tool share: the
// headers (DOS stub, PE headers, one section header) fill the first 512
// bytes of the file; the one section starts at UnpackSection from the base,
// with the import table, the unpacker and the packed stream as its file
// bytes; the program is expanded at ProgramPlace from the base, in the same
// section's zeroed memory. The file alignment is 512, the section alignment
// 4096, as the Windows loader wants them.
#pragma once
#include <stdint.h>

inline constexpr uint32_t UnpackHeadersSize = 0x200;
inline constexpr uint32_t ImageFileAlignment = 0x200;
inline constexpr uint32_t ImageSectionAlignment = 0x1000;
inline constexpr uint32_t UnpackSection = 0x1000;
inline constexpr uint32_t ProgramPlace = 0x10000;
// Where the balance word of the proof lies: the MZ header's reserved words
// (e_res), which DOS never reads.
inline constexpr unsigned StubBalanceOffset = 0x1C;
