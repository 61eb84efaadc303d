#include "platform/terminal/key_decoder.h"
#include "platform/core/bios_keyboard.h"
#include "platform/core/control_bytes.h"
#include "platform/core/cp437.h"
#include "platform/core/process.h"

uint8_t InputBytes[InputBufferSize];
unsigned InputCount = 0;

namespace {

constexpr uint16_t EscKey = 0x011B;
enum : unsigned { Shift = 1, Alt = 2, Ctrl = 4 };  // xterm's modifier bits (Meta counts as Alt)

// The scan code of the key that types each printable ASCII character on the
// US keyboard, indexed by character − 32.
struct ScanTable {
    uint8_t code[96];
};
constexpr ScanTable MakeScanTable() {
    ScanTable t{};
    const char* rows[] = {"1234567890-=", "!@#$%^&*()_+", "qwertyuiop[]", "QWERTYUIOP{}",
                          "asdfghjkl;'`", "ASDFGHJKL:\"~", "\\zxcvbnm,./",  "|ZXCVBNM<>?"};
    const uint8_t first[] = {2, 2, 16, 16, 30, 30, 43, 43};
    for (int r = 0; r < 8; ++r)
        for (int i = 0; rows[r][i]; ++i) t.code[rows[r][i] - 32] = (uint8_t)(first[r] + i);
    t.code[0] = 57;  // space
    return t;
}
constexpr ScanTable Scan = MakeScanTable();

// Key numbers of the decoder: 0 Up, 1 Down, 2 Right, 3 Left, 4 Home, 5 End,
// 6 Insert, 7 Delete, 8 PgUp, 9 PgDn, 10 to 21 F1 to F12. The PC scan codes
// of the first ten plain, with Shift, with Ctrl and with Alt; those of the
// function keys follow a rule (ExtendedKey).
constexpr uint8_t Navigation[10][4] = {
    {72, 72, 141, 152}, {80, 80, 145, 160}, {77, 77, 116, 157}, {75, 75, 115, 155}, {71, 71, 119, 151},
    {79, 79, 117, 159}, {82, 82, 146, 162}, {83, 83, 147, 163}, {73, 73, 132, 153}, {81, 81, 118, 161},
};

// Final letters of CSI and SS3 sequences at their key's number.
constexpr char LetterKeys[] = "ABCDHF\1\1\1\1PQRS";
// CSI n ~: the key of n, with 32 added where the code means Shift+key
// (rxvt's F11 to F20 are its Shift-F1 to Shift-F10); 255 unknown.
constexpr uint8_t X = 255, S = 32;
constexpr uint8_t TildeKeys[35] = {
    X,  4,  6,  7,      5,      8,  9,      4,      5,      X,      X,      10,
    11, 12, 13, 14,     X,      15, 16,     17,     18,     19,     X,      20,
    21, 12 | S, 13 | S, X,      14 | S, 15 | S, X,      16 | S, 17 | S, 18 | S, 19 | S,
};
// rxvt's endings of CSI n ~ with their modifiers.
constexpr char TildeEndings[] = "~$^@";
constexpr uint8_t TildeModifiers[] = {0, Shift, Ctrl, Ctrl | Shift};

// Alt wins over Ctrl, Ctrl over Shift, as on the PC. F1 to F10 are 59 to
// 68, with Shift 84 to 93, Ctrl 94 to 103, Alt 104 to 113; F11 and F12 are
// 133 and 134, two on for each of Shift, Ctrl and Alt.
uint16_t ExtendedKey(unsigned key, unsigned mods) {
    unsigned m = mods & Alt ? 3 : mods & Ctrl ? 2 : mods & Shift;
    unsigned code = key < 10 ? Navigation[key][m] : key < 20 ? key + 49 + (m ? 15 + 10 * m : 0) : key + 113 + 2 * m;
    return (uint16_t)(code << 8);
}

// xterm's modifier parameter m (1 + bits) as bits.
unsigned Modifiers(unsigned m) {
    unsigned bits = m > 1 ? m - 1 : 0;
    return bits & 8 ? bits | Alt : bits;
}

// A single byte outside any sequence.
uint16_t PlainKey(uint8_t c) {
    if (c == 3) return BreakKey;
    if (c == CarriageReturn || c == LineFeed) return 0x1C0D;
    if (c == Backspace || c == 127) return 0x0E08;
    if (c == Tab) return 0x0F09;
    if (c == Esc) return EscKey;
    return (uint16_t)(Scan.code[(c < 32 ? c + 64 : c) - 32] << 8 | c);  // Ctrl+letter: the letter's key
}

// ESC followed by a printable character: 0 and the key's scan code (the
// digit row has codes of its own, 120 to 131); 0 for any other byte.
uint16_t AltKey(uint8_t c) {
    if (c < 32 || c > 126) return 0;
    unsigned scan = Scan.code[c - 32];
    return (uint16_t)((scan - 2 < 12u ? scan + 118 : scan) << 8);
}

uint8_t mouseButtons = 0;

uint8_t Coordinate(long v) { return (uint8_t)(v < 0 ? 0 : v > 255 ? 255 : v); }

// A mouse report: button code b as xterm sends it, 0-based cell.
void MouseReport(InputEvent& e, unsigned b, long column, long row, bool release) {
    e.kind = InputEvent::Mouse;
    e.column = Coordinate(column);
    e.row = Coordinate(row);
    uint8_t bit = "\1\4\2"[b & 3];  // left, middle, right
    if (b & 64)
        (b & 2 ? e.wheelX : e.wheelY) = b & 1 ? 1 : -1;
    else if ((b & 3) == 3)
        mouseButtons = 0;  // X10 release, or motion with no button down
    else if (release)
        mouseButtons &= (uint8_t)~bit;
    else
        mouseButtons |= bit;
    e.buttons = mouseButtons;
}

// The event at the front: sets e.key for a key or fills in a mouse report,
// and gives the bytes it takes; 0 when it is not complete yet.
unsigned Decode(const uint8_t* p, unsigned n, InputEvent& e) {
    uint8_t c = p[0];
    if (c >= 0x80) {  // UTF-8; anything else is dropped
        uint32_t cp;
        unsigned k = Utf8Next(p, n, cp);
        int code = cp != InvalidUtf8 && cp >= 0x80 ? Cp437FromUnicode(cp) : -1;
        if (code > 0) e.key = (uint16_t)code;
        return k;
    }
    if (c != Esc) {
        e.key = PlainKey(c);
        return 1;
    }
    if (n < 2) return 0;
    unsigned i = 1, mods = 0;
    if (p[1] == Esc) {  // Alt with a sequence (rxvt, screen), or two ESC keys
        if (n < 3) return 0;
        if (p[2] == '[' || p[2] == 'O') i = 2, mods = Alt;
    }
    uint8_t intro = p[i];
    if (intro != '[' && intro != 'O') {
        e.key = AltKey(intro);
        if (e.key) return 2;
        e.key = EscKey;
        return 1;
    }
    if (++i >= n) return 0;
    if (intro == '[' && p[i] == '[') {  // Linux console F1 to F5
        if (++i >= n) return 0;
        if ((unsigned)(p[i] - 'A') < 5) e.key = ExtendedKey(10 + p[i] - 'A', mods);
        return i + 1;
    }
    // A mouse report after an ESC: the ESC was a key of its own.
    bool mouse = intro == '[' && (p[i] == 'M' || p[i] == '<');
    if (mouse && mods) {
        e.key = EscKey;
        return 1;
    }
    if (intro == '[' && p[i] == 'M') {  // X10 mouse report: three bytes follow
        if (i + 3 >= n) return 0;
        MouseReport(e, p[i + 1] - 32u, p[i + 2] - 33L, p[i + 3] - 33L, false);
        return i + 4;
    }
    unsigned num[3] = {0, 0, 0}, count = 0;
    uint8_t marker = 0;
    for (;; ++i) {
        if (i >= n) return 0;
        c = p[i];
        if ((unsigned)(c - '0') < 10) {
            if (count < 3 && num[count] < 10000) num[count] = num[count] * 10 + (c - '0');
        } else if (c == ';') {
            ++count;
        } else if ((unsigned)(c - '<') < 4) {
            marker = c;
        } else if (c - 32u > 94u) {
            return i;  // broken off: dropped, the byte starts anew
        } else if (c >= 0x40 || c == '$') {
            break;
        }  // other bytes 0x20 to 0x2F: intermediates, passed over
    }
    ++i;
    if (marker == '<' && (c | 0x20) == 'm') MouseReport(e, num[0], num[1] - 1L, num[2] - 1L, c == 'm');
    if (marker) return i;
    unsigned key = 0;
    while (TildeEndings[key] && TildeEndings[key] != c) ++key;
    if (TildeEndings[key]) {
        mods |= TildeModifiers[key] | Modifiers(num[1]);
        key = num[0] < sizeof TildeKeys ? TildeKeys[num[0]] : X;
        if (key == X) return i;
        mods |= key >> 5;
        key &= 31;
    } else if (c == 'Z') {
        e.key = 0x0F00;  // Shift-Tab
        return i;
    } else if ((unsigned)(c - 'a') < 4) {  // rxvt: Shift (CSI) or Ctrl (SS3) with an arrow
        key = c - 'a';
        mods |= intro == 'O' ? Ctrl : Shift;
    } else {
        for (key = 0; LetterKeys[key] != c; ++key)
            if (!LetterKeys[key]) return i;
        if (count && num[0] > 1) return i;      // a report (CSI row;column R), no key
        mods |= Modifiers(num[count ? 1 : 0]);  // CSI 1;5A, and the older SS3 5A
    }
    e.key = ExtendedKey(key, mods);
    return i;
}

}  // namespace

void DecoderReset() {
    InputCount = 0;
    mouseButtons = 0;
}

bool DecodeInput(InputEvent& event, bool complete) {
    if (!InputCount) return false;
    event = InputEvent{};
    unsigned k = Decode(InputBytes, InputCount, event);
    if (!k) {
        if (!complete && InputCount < InputBufferSize) return false;
        k = InputCount;  // what is left will not be finished: dropped
        if (InputBytes[0] == Esc && k <= 2) {  // a lone ESC, ESC [, ESC O or ESC ESC
            event.key = EscKey;
            if (k == 2 && InputBytes[1] != Esc)
                event.key = AltKey(InputBytes[1]);
            else
                k = 1;
        }
    }
    if (event.key) event.kind = InputEvent::Key;
    InputCount -= k;
    for (unsigned i = 0; i < InputCount; ++i) InputBytes[i] = InputBytes[i + k];
    return true;
}
