// Terminal input turned into DOS keys and mouse reports.
//
// Bytes read from the terminal collect in InputBytes; DecodeInput takes one
// event at a time from the front. A sequence that has only begun stays
// buffered until the rest arrives, so nothing of it is ever handed on as
// typed characters. Understood:
// - ordinary characters, with their PC scan codes; Enter (13 or 10) gives
//   13, Backspace (127 or 8) gives 8, Tab 9, byte 3 (Ctrl-C) the break key;
//   other control bytes are Ctrl+letter with the letter's scan code;
// - UTF-8 characters as their code-page-437 code (scan code 0); a character
//   that the code page lacks is dropped;
// - cursor and editing keys and F1 to F12 in the forms of xterm, VTE, rxvt,
//   tmux/screen, PuTTY and the Linux console (CSI n ~, CSI letter, SS3 letter,
//   ESC [ [ A to E), with modifiers as CSI 1;m X and CSI n;m ~ (m − 1: 1
//   Shift, 2 Alt, 4 Ctrl, 8 Meta = Alt) or rxvt's ~ ^ $ @ endings; they give
//   the extended keys of the PC keyboard (Ctrl-F10 0/103, Ctrl-Left 0/115 …);
// - Alt+key as ESC followed by the key: 0 and the key's scan code (Alt+]
//   0/27, Alt+1 0/120 …);
// - mouse reports, SGR (ESC [ < b ; x ; y M/m) and X10 (ESC [ M b x y).
// Anything else that starts like a sequence is dropped whole.
#pragma once
#include <stdint.h>

struct InputEvent {
    enum Kind : uint8_t { None, Key, Mouse };
    Kind kind;
    uint16_t key;           // Key: scan code << 8 | character code
    uint8_t column, row;    // Mouse: the pointer's cell, 0-based
    uint8_t buttons;        // Mouse: buttons down, bit 0 left, bit 1 right, bit 2 middle
    int8_t wheelX, wheelY;  // Mouse: wheel notches, negative to the left and up
};

inline constexpr unsigned InputBufferSize = 256;
// Bytes read and not yet decoded: InputBytes[0 .. InputCount).
extern uint8_t InputBytes[InputBufferSize];
extern unsigned InputCount;

// Empty buffer, no mouse button down.
void DecoderReset();

// Takes the next event from the front of the buffer into `event` and gives
// true; an event of kind None is input that was dropped. Gives false when the
// buffer is empty or holds only the start of a sequence. With `complete` no
// more bytes are coming for what is buffered (the escape delay has passed or
// the input ended): a lone ESC is then the ESC key, ESC [ and ESC O are Alt+[
// and Alt+O, and any other unfinished sequence is dropped. A full buffer
// counts as complete.
bool DecodeInput(InputEvent& event, bool complete);
