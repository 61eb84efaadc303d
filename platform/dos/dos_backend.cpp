// The console backend of a program under DOS: the emulated adapter's cells go
// to the real text page (B8000h, B0000h on a monochrome adapter), its cursor
// to the BIOS video services (interrupt 10h); keys come from the BIOS
// keyboard (interrupt 16h), the mouse from the mouse driver (interrupt 33h)
// when one is installed, tones from the timer's channel 2 and the speaker,
// pauses from the BIOS wait (interrupt 15h, function 86h).
//
// The program starts with the screen that DOS shows (the text page as it
// is, cursor and shape as the BIOS has them), in the 80 × 25 text mode it
// finds, or in mode 3 when the screen was in another mode (40 columns, 43 or
// 50 rows, graphics).
#include "platform/core/backend.h"
#include "platform/core/bios_keyboard.h"
#include "platform/core/mouse_driver.h"
#include "platform/core/video_adapter.h"
#include "platform/dos/real_mode.h"

namespace {

struct Registers {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
};

void CallVideoBios(Registers& r) {
    __asm__ volatile("int $0x10" : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx) : : "si", "di", "cc", "memory");
}

void CallMouseDriver(Registers& r) {
    __asm__ volatile("int $0x33" : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx) : : "si", "di", "cc", "memory");
}

uint8_t In(uint16_t port) {
    uint8_t value;
    __asm__ volatile("inb %1, %0" : "=a"(value) : "Nd"(port));
    return value;
}
void Out(uint16_t port, uint8_t value) { __asm__ volatile("outb %0, %1" : : "a"(value), "Nd"(port)); }

constexpr uint16_t MouseServiceReset = 0x00;  // AX FFFFh when a driver answers
constexpr uint8_t Iret = 0xCF;                // the instruction an empty interrupt vector points at

// The timer's input clock, and its ports: the mode register, channel 2 (the
// speaker's), and the system port whose two low bits gate the channel and
// switch the speaker on.
constexpr uint32_t TimerHz = 1193182;
constexpr uint16_t TimerMode = 0x43, TimerSpeaker = 0x42, SystemPort = 0x61;
constexpr uint8_t SpeakerSquareWave = 0xB6;  // channel 2, low then high byte, square wave
constexpr uint8_t SpeakerOn = 3;

// The multiplex call of an idle program; AL 0 when somebody answered it.
constexpr uint16_t ReleaseTimeSlice = 0x1680;
// The wait of one pass of a polling loop while nothing arrives.
constexpr unsigned WaitStepMs = 10;
// A timer tick lasts 54.9 ms.
constexpr unsigned TickMs = 55;

uint32_t page;           // the text page's linear address
uint8_t videoPage;       // its BIOS page number
// What the hardware cursor shows: row, column, first and last scan line.
uint8_t shownCursor[4];
bool mousePresent;
uint8_t mouseButtons;    // as the driver reported them last
// The clock: milliseconds up to the last tick seen, and the waits since it,
// which count until the next tick comes (never 55 ms or more).
uint32_t lastTick;
uint64_t tickClockMs;
unsigned waitedMs;

// Ctrl-C and Ctrl-Break are the program's break key (bios_keyboard.h): DOS
// is left no break of its own, which would end the program in the midst of a
// file read with the screen as it is. Nor does a critical error (a disk
// taken out) end it: DOS's question "Abort, Retry, Fail?" is answered
// "Fail" at once, and the read reports an error, which ends the block. DOS
// puts back both vectors at the program's end.
extern "C" void BackendIgnoreBreak();
extern "C" void BackendFailCriticalError();
__asm__(".globl BackendIgnoreBreak\nBackendIgnoreBreak:\n\t.byte 0xCF\n"
        ".globl BackendFailCriticalError\nBackendFailCriticalError:\n\tmov $3, %al\n\t.byte 0xCF\n");

void ShowCursor() {
    uint8_t cursor[4] = {BiosCursorRow(), BiosCursorColumn(), BiosCursorFirstLine(), BiosCursorLastLine()};
    Registers r;
    if (cursor[0] != shownCursor[0] || cursor[1] != shownCursor[1]) {
        r = {0x0200, (uint16_t)(videoPage << 8), 0, (uint16_t)(cursor[0] << 8 | cursor[1])};
        CallVideoBios(r);
    }
    if (cursor[2] != shownCursor[2] || cursor[3] != shownCursor[3]) {
        r = {0x0100, 0, (uint16_t)(cursor[2] << 8 | cursor[3]), 0};
        CallVideoBios(r);
    }
    __builtin_memcpy(shownCursor, cursor, sizeof cursor);
}

// Keys waiting in the BIOS keyboard buffer into the program's, and what the
// mouse driver has counted into the emulated driver; whether anything came.
bool CollectInput() {
    bool input = false;
    for (;;) {
        // The enhanced services (10h, 11h) give the keys of 101-key
        // keyboards too (Alt+], F11, F12); their grey keys carry E0h where
        // the others have 0.
        uint16_t key = 0x1100;
        bool none;
        __asm__ volatile("int $0x16" : "+a"(key), "=@ccz"(none));
        if (none) break;
        key = 0x1000;
        __asm__ volatile("int $0x16" : "+a"(key) : : "cc");
        if ((uint8_t)key == 0xE0 && key >> 8) key &= 0xFF00;
        // Ctrl-Break leaves 0000h in the buffer, Ctrl-C its character 3.
        if (key == 0 || (uint8_t)key == 3) key = BreakKey;
        KeyboardPush(key);
        input = true;
    }
    if (!mousePresent) return input;
    Registers r = {MouseServiceMotion};
    CallMouseDriver(r);
    if (r.cx || r.dx) {
        MouseAddMotion((int16_t)r.cx, (int16_t)r.dx);
        input = true;
    }
    // A click between two polls shows only in the press counts: it is
    // reported as a press and the release after it.
    uint8_t pressed = 0;
    for (uint16_t button = 0; button < 3; ++button) {
        r = {MouseServiceButtonPress, button};
        CallMouseDriver(r);
        if (r.bx) pressed |= (uint8_t)(1 << button);
    }
    uint8_t now = (uint8_t)(r.ax & 7);
    if (pressed) {
        MouseSetButtons(now & ~pressed);
        MouseSetButtons(now | pressed);
    }
    MouseSetButtons(now);
    input |= pressed || now != mouseButtons;
    mouseButtons = now;
    return input;
}

void Sleep(unsigned ms) {
    uint32_t microseconds = ms * 1000;
    __asm__ volatile("int $0x15" : : "a"(0x8600), "c"((uint16_t)(microseconds >> 16)), "d"((uint16_t)microseconds) : "cc");
    waitedMs += ms;
    if (waitedMs >= TickMs) waitedMs = TickMs - 1;
}

}  // namespace

void BackendStart() {
    Registers r = {0x0F00};
    CallVideoBios(r);
    uint8_t mode = (uint8_t)(r.ax & 0x7F), rows = LinearByte(BiosRowsLess1);
    if ((mode != 2 && mode != 3 && mode != 7) || r.ax >> 8 != ScreenColumns || (rows && rows != ScreenRows - 1)) {
        r = {0x0003};
        CallVideoBios(r);
        mode = 3;
    }
    videoPage = (uint8_t)(r.bx >> 8);
    page = (mode == 7 ? 0xB0000 : 0xB8000) + LinearWord(BiosPageStart);
    VideoAdapterStart(mode == 7 ? 7 : 3);
    CopyFromLinear(VideoMemory, page, PageCells * 2);
    r = {0x0300, (uint16_t)(videoPage << 8)};
    CallVideoBios(r);
    BiosSetCursorPosition((uint8_t)(r.dx >> 8), (uint8_t)r.dx);
    BiosSetCursorShape((uint8_t)(r.cx >> 8), (uint8_t)r.cx);
    shownCursor[0] = (uint8_t)(r.dx >> 8);
    shownCursor[1] = (uint8_t)r.dx;
    shownCursor[2] = (uint8_t)(r.cx >> 8);
    shownCursor[3] = (uint8_t)r.cx;

    uint32_t vector = LinearDword(MouseVector);
    if (vector && LinearByte(LinearOfFar(vector)) != Iret) {
        r = {MouseServiceReset};
        CallMouseDriver(r);
        mousePresent = r.ax == 0xFFFF;
    }
    __asm__ volatile("int $0x21" : : "a"(0x2523), "d"((uint16_t)(uintptr_t)BackendIgnoreBreak) : "cc");
    __asm__ volatile("int $0x21" : : "a"(0x2524), "d"((uint16_t)(uintptr_t)BackendFailCriticalError) : "cc");
    CatchSegmentLimitFaults();
    lastTick = LinearDword(BiosTicks);
}

bool BackendMousePresent() { return mousePresent; }

// Standard output is the console unless COMMAND.COM redirected it to a file,
// a printer or a pipe: the device information of handle 1 (IOCTL, function
// 4400h) says "device" (bit 7) and "console output" (bit 1).
bool BackendOutputIsTerminal() {
    constexpr uint16_t Device = 0x80, ConsoleOutput = 0x02;
    uint16_t ax = 0x4400, information;
    bool failed;
    __asm__ volatile("int $0x21" : "+a"(ax), "=d"(information), "=@ccc"(failed) : "b"(1));
    return failed || (information & (Device | ConsoleOutput)) == (Device | ConsoleOutput);
}

void BackendPageTouched() {
    CopyToLinear(page, VideoMemory, (uint32_t)ScreenHeight * ScreenColumns * 2);
    ShowCursor();
}

// Waiting for input alone, the program tells DOS that it is idle (the
// multiplex call that Windows, OS/2 and DOSEMU answer by running others
// meanwhile); where nobody answers it, it waits a step itself.
void BackendWait(int timeoutMs) {
    ShowCursor();
    for (;;) {
        if (CollectInput() || timeoutMs == 0) return;
        if (timeoutMs < 0) {
            uint16_t answer = ReleaseTimeSlice;
            __asm__ volatile("int $0x2F" : "+a"(answer) : : "cc");
            if ((uint8_t)answer == 0) continue;
        }
        unsigned step = timeoutMs < 0 || timeoutMs > (int)WaitStepMs ? WaitStepMs : (unsigned)timeoutMs;
        Sleep(step);
        if (timeoutMs > 0) timeoutMs -= (int)step;
    }
}

// The text page has 25 rows, whatever the program asks.
int BackendFitRows() { return 0; }

uint64_t BackendNowMs() {
    uint32_t tick = LinearDword(BiosTicks);
    if (tick != lastTick) {
        // At midnight the count starts again from 0.
        tickClockMs += (uint64_t)(tick > lastTick ? tick - lastTick : 1) * TickMs;
        lastTick = tick;
        waitedMs = 0;
    }
    return tickClockMs + waitedMs;
}

// Keys wait in the BIOS buffer while a pause goes on.
bool BackendPauseYields(unsigned) { return false; }

void BackendTone(unsigned hz) {
    uint8_t system = (uint8_t)(In(SystemPort) & ~SpeakerOn);
    if (hz) {
        uint32_t divisor = TimerHz / hz;
        if (divisor > 0xFFFF) divisor = 0xFFFF;
        Out(TimerMode, SpeakerSquareWave);
        Out(TimerSpeaker, (uint8_t)divisor);
        Out(TimerSpeaker, (uint8_t)(divisor >> 8));
        system |= SpeakerOn;
    }
    Out(SystemPort, system);
}

// The BIOS sounds its beep for character 7 written through its teletype.
void BackendBell() {
    Registers r = {0x0E07};
    CallVideoBios(r);
}

void BackendEnd(int code) {
    BackendTone(0);
    BackendPageTouched();
    ReleaseSegmentLimitFaults();
    __asm__ volatile("int $0x21" : : "a"((uint16_t)(0x4C00 | (uint8_t)code)));
    __builtin_unreachable();
}
