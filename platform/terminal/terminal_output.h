// The bytes that bring a terminal from what it shows to the page of the
// emulated adapter: only changed cells are sent, colour changes as the fewest
// SGR parameters, every character code as its code-page-437 glyph in UTF-8
// (no byte of a cell ever reaches the terminal as a control character), then
// the cursor's position, visibility and shape.
#pragma once
#include <stdint.h>
#include "platform/core/video_adapter.h"

enum class ColourMode : uint8_t {
    Palette,     // the PC colours as the terminal's 16 ANSI colours
    Exact,       // the VGA palette in 24-bit colour
    Monochrome,  // mode 7: plain, bright, underlined, reverse and hidden text
};

// What the terminal shows, as far as it is known.
// The cells last: the single values lie near the record's start, where an
// offset from its address is short.
struct TerminalView {
    uint8_t rows;                   // the page rows the terminal shows
    uint16_t columns;               // the terminal's width
    int16_t attribute;    // the terminal's current SGR state as an attribute; -1 unknown
    int8_t row, column;   // where the terminal's cursor is; -1 unknown
    uint8_t cursor;       // the cursor's CursorShape; 255 unknown
    bool stale;           // the screen's contents are unknown: clear it and draw every cell
    // Erasing to the end of a row fills it in the current background colour
    // (not in GNU screen or tmux, which erase to the terminal's own).
    bool erasesInColour;
    uint16_t cells[MaxPageCells];
};

// The cursor as the BIOS services hold it.
struct CursorState {
    uint8_t row, column;  // 0-based; a position beyond the page hides the cursor
    uint8_t firstLine, lastLine;
};

// Room enough for RenderPage's bytes in every case, the bars of the widest
// terminal (65535 columns) included.
inline constexpr unsigned RenderBufferSize = MaxPageCells * 56 + 2 * 65536 + 64;

// Nothing is known of the terminal (it has just been taken over, or resized).
// The view is then one of 80 × 25; a larger terminal sets rows and columns.
void ForgetView(TerminalView& view);

// Writes into out what brings the terminal from view to the page (its first
// view.rows rows) and the cursor, updates view, and gives the byte count. On
// a terminal wider than 80 columns, with wideBars, the first and the last
// row are carried on to its right edge in the attribute of their last cell,
// written whenever that cell is.
unsigned RenderPage(TerminalView& view, const uint16_t* page, CursorState cursor, ColourMode mode, uint8_t* out,
                    bool wideBars = false);

// The DECSCUSR shape of a cursor, 0 when it is hidden: a cursor beyond the
// page of this many rows, or one whose first line (bit 5 set: hidden) lies
// below its last one. A cursor that covers at least half the cell (8 lines
// in colour, 14 in mode 7) is a block, a lower one an underline; both
// blink, as on the PC.
uint8_t CursorShape(CursorState cursor, ColourMode mode, int rows = ScreenRows);

// The SGR sequence that changes the terminal's state from attribute `from`
// (-1: unknown) to `to`; nothing when they look the same.
uint8_t* PutAttribute(uint8_t* out, int from, uint8_t to, ColourMode mode);
// The glyph of a cell's character in UTF-8 (a blank where its mode-7
// attribute hides it).
uint8_t* PutCellGlyph(uint8_t* out, uint16_t cell, ColourMode mode);
// The characters of a NUL-terminated text.
uint8_t* PutString(uint8_t* out, const char* text);
// A number in decimal.
uint8_t* PutNumber(uint8_t* out, unsigned value);
