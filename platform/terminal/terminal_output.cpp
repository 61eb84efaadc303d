#include "platform/terminal/terminal_output.h"
#include "platform/core/cp437.h"

namespace {

// Mode-7 attributes as the monochrome adapter shows them; the bits stand
// where SgrOn has their SGR parameters.
enum : unsigned { Bright = 1, Underline = 2, Blink = 4, Reverse = 8, Hidden = 16 };
constexpr uint8_t SgrOn[] = {1, 4, 5, 7};  // off: 22, 24, 25, 27
unsigned MonoStyle(uint8_t a) {
    unsigned fg = a & 7, bg = a >> 4 & 7;
    if (fg == 0 && bg == 0) return Hidden;  // 00h, 08h, 80h, 88h
    unsigned s = (a >> 3 & 1) | (a >> 5 & Blink);
    if (fg == 0 && bg == 7) return s | Reverse;  // 70h, 78h, F0h
    return fg == 1 ? s | Underline : s;
}

uint8_t* PutParameter(uint8_t* out, unsigned value) {
    out = PutNumber(out, value);
    *out++ = ';';
    return out;
}

// A PC colour (0 to 15) as foreground (base 30) or background (base 40).
uint8_t* PutColour(uint8_t* out, unsigned c, unsigned base, ColourMode mode) {
    if (mode == ColourMode::Exact) {
        out = PutParameter(out, base + 8);
        out = PutParameter(out, 2);
        for (unsigned bit = 4; bit; bit >>= 1) {  // red, green, blue
            unsigned level = (c & bit ? 0xAA : 0) + (c & 8 ? 0x55 : 0);
            if (c == 6 && bit == 2) level = 0x55;  // brown, not dark yellow
            out = PutParameter(out, level);
        }
        return out;
    }
    unsigned ansi = (c & 2) | (c & 1) << 2 | (c & 4) >> 2;  // PC order has blue and red swapped
    return PutParameter(out, base + ansi + (c & 8 ? 60 : 0));
}

uint8_t* PutCursorMove(uint8_t* out, int row, int column) {
    out = PutString(out, "\x1b[");
    out = PutParameter(out, (unsigned)row + 1);
    out = PutNumber(out, (unsigned)column + 1);
    *out++ = 'H';
    return out;
}

__attribute__((noinline)) bool SameRow(const uint16_t* a, const uint16_t* b) {
    for (int i = 0; i < ScreenColumns; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// A band of rows that moved up or down since the terminal was drawn (the
// Viewer scrolling a row or paging, text scrolling in a window) is moved on
// the terminal too, inside a scrolling region, so that only the rows coming
// in are drawn afresh. Worth it when at least three rows of the band
// changed.
uint8_t* MoveBand(TerminalView& view, const uint16_t* page, uint8_t* p) {
    int rows = view.rows;
    int bestTop = 0, bestLength = 0, bestGain = 2, bestShift = 0;
    for (int shift = 1 - rows; shift < rows; ++shift) {
        if (!shift) continue;
        // A run of rows r that show what row r + shift showed.
        for (int r = 0, top = 0, gain = 0; r <= rows; ++r) {
            int old = r + shift;
            bool moved = r < rows && old >= 0 && old < rows &&
                         SameRow(page + r * ScreenColumns, view.cells + old * ScreenColumns);
            if (moved) {
                gain += !SameRow(page + r * ScreenColumns, view.cells + r * ScreenColumns);
                continue;
            }
            if (gain > bestGain) bestGain = gain, bestTop = top, bestLength = r - top, bestShift = shift;
            top = r + 1;
            gain = 0;
        }
    }
    if (!bestShift) return p;
    // The region holds the band and the rows it moves into or out of; the
    // rows that come in, at its bottom (moving up) or top, are blank in a
    // colour the terminal chose: they are drawn.
    int up = bestShift > 0, distance = up ? bestShift : -bestShift;
    int first = up ? bestTop : bestTop - distance;
    int last = first + bestLength + distance - 1;
    p = PutString(p, "\x1b[");
    p = PutParameter(p, (unsigned)first + 1);
    p = PutNumber(p, (unsigned)last + 1);
    *p++ = 'r';
    // Deleting lines at the region's top moves the rows below up, inserting
    // moves them down (the Linux console has no scrolling by a count).
    p = PutCursorMove(p, first, 0);
    p = PutString(p, "\x1b[");
    p = PutNumber(p, (unsigned)distance);
    *p++ = up ? 'M' : 'L';
    p = PutString(p, "\x1b[r");
    uint16_t* cells = view.cells;
    int shiftCells = bestShift * ScreenColumns, from = first * ScreenColumns, to = (last + 1) * ScreenColumns;
    if (up)
        for (int i = from; i < to - shiftCells; ++i) cells[i] = cells[i + shiftCells];
    else
        for (int i = to - 1; i >= from - shiftCells; --i) cells[i] = cells[i + shiftCells];
    int fresh = up ? to - shiftCells : from;
    for (int i = fresh; i < fresh + distance * ScreenColumns; ++i) cells[i] = (uint16_t)~page[i];
    view.row = -1;  // the region's reset moved the cursor
    return p;
}

}  // namespace

uint8_t* PutString(uint8_t* out, const char* text) {
    while (*text) *out++ = (uint8_t)*text++;
    return out;
}

uint8_t* PutNumber(uint8_t* out, unsigned value) {
    if (value >= 10) out = PutNumber(out, value / 10);
    *out++ = (uint8_t)('0' + value % 10);
    return out;
}

uint8_t* PutCellGlyph(uint8_t* out, uint16_t cell, ColourMode mode) {
    uint8_t code = (uint8_t)cell;
    if (mode == ColourMode::Monochrome && MonoStyle((uint8_t)(cell >> 8)) == Hidden) code = ' ';
    unsigned cp = Cp437GlyphOf(code);
    if (cp < 0x80) {
        *out++ = (uint8_t)cp;
    } else {
        if (cp < 0x800) {
            *out++ = (uint8_t)(0xC0 | cp >> 6);
        } else {
            *out++ = (uint8_t)(0xE0 | cp >> 12);
            *out++ = (uint8_t)(0x80 | (cp >> 6 & 0x3F));
        }
        *out++ = (uint8_t)(0x80 | (cp & 0x3F));
    }
    return out;
}

uint8_t* PutAttribute(uint8_t* out, int from, uint8_t to, ColourMode mode) {
    uint8_t* p = PutString(out, "\x1b[");
    if (from < 0) p = PutParameter(p, 0);
    if (mode == ColourMode::Monochrome) {
        unsigned now = MonoStyle(to), changed = (from < 0 ? 0 : MonoStyle((uint8_t)from)) ^ now;
        for (unsigned k = 0; k < 4; ++k)
            if (changed >> k & 1) p = PutParameter(p, now >> k & 1 ? SgrOn[k] : SgrOn[k] + 20 + !k);
    } else {
        unsigned changed = from < 0 ? 0x7F | to : (unsigned)from ^ to;
        if (changed & 0x0F) p = PutColour(p, to & 15, 30, mode);
        if (changed & 0x70) p = PutColour(p, to >> 4 & 7, 40, mode);
        if (changed & 0x80) p = PutParameter(p, to & 0x80 ? 5 : 25);
    }
    if (p == out + 2) return out;
    p[-1] = 'm';
    return p;
}

void ForgetView(TerminalView& view) {
    view.stale = true;
    view.rows = ScreenRows;
    view.columns = ScreenColumns;
    view.attribute = -1;
    view.row = -1;
    view.cursor = 255;
}

uint8_t CursorShape(CursorState cursor, ColourMode mode, int rows) {
    unsigned first = cursor.firstLine, last = cursor.lastLine & 0x1F;
    if (cursor.row >= rows || cursor.column >= ScreenColumns || first > last) return 0;
    return (last - first + 1) * 2 >= (mode == ColourMode::Monochrome ? 14u : 8u) ? 1 : 3;
}

unsigned RenderPage(TerminalView& view, const uint16_t* page, CursorState cursor, ColourMode mode, uint8_t* out,
                    bool wideBars) {
    uint8_t* p = out;
    bool all = view.stale;
    if (all)
        p = PutString(p, "\x1b[0m\x1b[2J");
    else
        p = MoveBand(view, page, p);
    view.stale = false;
    // Erasing to the end of the row fills it with the current background
    // colour, as the terminals that say so do: only on a terminal of the
    // page's width, where the erase stays within the page, and never in
    // mode 7, where a blank's look is not its background alone.
    bool erase = view.erasesInColour && view.columns <= ScreenColumns && mode != ColourMode::Monochrome;
    for (int row = 0, i = 0; row < view.rows; ++row) {
        const uint16_t* cells = page + row * ScreenColumns;
        // The row ends in blanks of one attribute from column tail on.
        int tail = ScreenColumns;
        while (erase && tail > 0 && cells[tail - 1] == cells[ScreenColumns - 1] && (uint8_t)cells[tail - 1] == ' ')
            --tail;
        for (int column = 0; column < ScreenColumns; ++column, ++i) {
            uint16_t cell = page[i];
            if (!all && view.cells[i] == cell) continue;
            if (view.row != row || view.column != column) p = PutCursorMove(p, row, column);
            p = PutAttribute(p, view.attribute, (uint8_t)(cell >> 8), mode);
            view.attribute = (int16_t)(cell >> 8);
            view.row = (int8_t)row;
            view.column = (int8_t)column;
            if (column >= tail) {
                p = PutString(p, "\x1b[K");  // the cursor stays
                for (; column < ScreenColumns; ++column, ++i) view.cells[i] = page[i];
                break;
            }
            view.cells[i] = cell;
            p = PutCellGlyph(p, cell, mode);
            // A bar goes on to the right edge in its last cell's colour. A
            // band that moves never holds a bar (a bar is unlike every page
            // row), so what stands right of it changes only with that cell.
            if (wideBars && column == ScreenColumns - 1 && (row == 0 || row == view.rows - 1))
                for (int c = ScreenColumns; c < view.columns; ++c) *p++ = ' ';
            view.column = (int8_t)(column + 1);  // 80 after the last column: the next cell moves
        }
    }
    uint8_t shape = CursorShape(cursor, mode, view.rows);
    if (shape && (view.row != cursor.row || view.column != cursor.column)) {
        p = PutCursorMove(p, cursor.row, cursor.column);
        view.row = (int8_t)cursor.row;
        view.column = (int8_t)cursor.column;
    }
    if (view.cursor != shape) {
        if (shape) {
            p = PutString(p, "\x1b[?25h\x1b[");
            *p++ = (uint8_t)('0' + shape);
            p = PutString(p, " q");
        } else {
            p = PutString(p, "\x1b[?25l");
        }
        view.cursor = shape;
    }
    return (unsigned)(p - out);
}
