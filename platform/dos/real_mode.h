// The memory of a DOS program that runs its 386 in real mode with 32-bit
// offsets ("unreal" mode, set up by the start code, viewer/dos/start.cpp):
// DS, ES and SS hold the program's segment, the one of its program segment
// prefix, whose limit the start code raised to 4 GiB, so that every pointer
// is a 32-bit offset from the program's first byte and the buffers may lie
// beyond the first 64 KiB; FS holds segment 0 with the same limit, for the
// memory of the machine and of DOS (the text page, the BIOS data, the
// environment), which lie at fixed linear addresses below 1 MiB.
#pragma once
#include <stdint.h>

// The linear address of the program's offset 0: its segment times 16.
extern uint32_t ProgramBase;

inline uint32_t LinearOf(const void* p) { return ProgramBase + (uint32_t)p; }
// A DOS function that takes a buffer in DS:DX gets it as the segment of its
// linear address and the offset within that paragraph.
inline uint16_t SegmentOf(uint32_t linear) { return (uint16_t)(linear >> 4); }
inline uint16_t OffsetOf(uint32_t linear) { return (uint16_t)(linear & 15); }

inline uint8_t LinearByte(uint32_t address) {
    uint8_t value;
    __asm__ volatile("movb %%fs:(%1), %0" : "=q"(value) : "r"(address) : "memory");
    return value;
}
inline uint16_t LinearWord(uint32_t address) {
    uint16_t value;
    __asm__ volatile("movw %%fs:(%1), %0" : "=r"(value) : "r"(address) : "memory");
    return value;
}
inline uint32_t LinearDword(uint32_t address) {
    uint32_t value;
    __asm__ volatile("movl %%fs:(%1), %0" : "=r"(value) : "r"(address) : "memory");
    return value;
}
// The linear address of a real-mode far pointer (segment in the high word).
inline uint32_t LinearOfFar(uint32_t far) { return (far >> 16 << 4) + (far & 0xFFFF); }

// Raises the limits of DS, ES, FS and GS to 4 GiB, keeping their values
// (real_mode.cpp; the start code calls it first of all). Keeps every
// register.
extern "C" void RaiseSegmentLimits();
// From the program's start to its end, a general protection fault (an
// offset beyond a limit that other software lowered) raises the limits
// again and the instruction runs once more; the end gives the vector back.
void CatchSegmentLimitFaults();
void ReleaseSegmentLimitFaults();

// Copies between the program's memory and linear memory, 32-bit offsets
// throughout, of a multiple of 4 bytes (viewer/dos/runtime.cpp).
void CopyToLinear(uint32_t to, const void* from, uint32_t bytes);
void CopyFromLinear(void* to, uint32_t from, uint32_t bytes);

// Fixed places of the BIOS data area.
inline constexpr uint32_t BiosTicks = 0x46C;        // timer ticks since midnight, 18.2 a second
inline constexpr uint32_t BiosRowsLess1 = 0x484;    // rows of the text page less one (EGA and later; 0 before)
inline constexpr uint32_t BiosPageStart = 0x44E;    // the active page's offset in the adapter's memory
inline constexpr uint32_t MouseVector = 0x33 * 4;  // the interrupt vector of the mouse driver
// Fields of the program segment prefix, at the program's offset 0.
inline constexpr uint32_t PspEnvironment = 0x2C;    // the environment's segment
inline constexpr uint32_t PspTailLength = 0x80;     // the command tail: its length, then its text
