// The renderer: the bytes that bring a terminal up to the page.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/core/cp437.h"
#include "platform/terminal/terminal_output.h"
#include "tests/support/ansi_colour.h"

namespace {

std::string Render(TerminalView& view, const std::vector<uint16_t>& page, CursorState cursor,
                   ColourMode mode = ColourMode::Palette, bool wideBars = false) {
    std::vector<uint8_t> out(RenderBufferSize);
    unsigned n = RenderPage(view, page.data(), cursor, mode, out.data(), wideBars);
    return std::string(out.begin(), out.begin() + n);
}

std::string Attribute(int from, uint8_t to, ColourMode mode) {
    uint8_t out[64];
    return std::string((char*)out, (char*)PutAttribute(out, from, to, mode));
}

constexpr CursorState Home{0, 0, 6, 7};
constexpr CursorState Hidden{26, 1, 6, 7};

// A small terminal that understands what the renderer sends (cursor moves,
// clearing, SGR colours of the 16-colour palette, cursor visibility and
// shape, UTF-8 text) and fails on anything else; 80 × 25 unless told.
struct Screen {
    static constexpr int MaxColumns = 160;
    struct Cell {
        uint32_t glyph = ' ';
        int fg = -1, bg = -1;  // ANSI colour 0..15; -1 the terminal's default
        bool blink = false;
    };
    Cell cells[MaxScreenRows][MaxColumns];
    int rows = 25, columns = 80;
    int row = 0, column = 0, fg = -1, bg = -1;
    bool blink = false, cursorShown = true;
    int cursorShape = 0;
    int regionTop = 0, regionBottom = 24;

    Screen() = default;
    Screen(int rows, int columns) : rows(rows), columns(columns), regionBottom(rows - 1) {}
    std::string error;

    // The rows of the region move by one (up for 1, down for -1); the row
    // coming in is blank in the current background, as terminals do it.
    void Scroll(int top, int bottom, int direction) {
        if (direction > 0) {
            for (int r = top; r < bottom; ++r) std::copy(cells[r + 1], cells[r + 1] + columns, cells[r]);
        } else {
            for (int r = bottom; r > top; --r) std::copy(cells[r - 1], cells[r - 1] + columns, cells[r]);
        }
        for (auto& cell : cells[direction > 0 ? bottom : top]) cell = Cell{'?', fg, 3, false};
    }

    void Sgr(const std::vector<int>& params) {
        for (int p : params) {
            if (p == 0) fg = bg = -1, blink = false;
            else if (p >= 30 && p <= 37) fg = p - 30;
            else if (p >= 90 && p <= 97) fg = p - 90 + 8;
            else if (p >= 40 && p <= 47) bg = p - 40;
            else if (p == 5) blink = true;
            else if (p == 25) blink = false;
            else error = "SGR " + std::to_string(p);
        }
    }

    void Apply(const std::string& bytes) {
        for (size_t i = 0; i < bytes.size() && error.empty();) {
            uint8_t c = (uint8_t)bytes[i];
            if (c == 0x1b && i + 1 < bytes.size() && (bytes[i + 1] == 'D' || bytes[i + 1] == 'M')) {
                // Index and reverse index: at the region's edge the region scrolls.
                if (bytes[i + 1] == 'D' && row == regionBottom) Scroll(regionTop, regionBottom, 1);
                else if (bytes[i + 1] == 'M' && row == regionTop) Scroll(regionTop, regionBottom, -1);
                else row += bytes[i + 1] == 'D' ? 1 : -1;
                i += 2;
                continue;
            }
            if (c == 0x1b) {
                if (i + 1 >= bytes.size() || bytes[i + 1] != '[') { error = "ESC without ["; return; }
                size_t j = i + 2;
                std::string params;
                while (j < bytes.size() && ((bytes[j] >= '0' && bytes[j] <= '?') || bytes[j] == ' ')) params += bytes[j++];
                if (j >= bytes.size()) { error = "unfinished sequence"; return; }
                char final = bytes[j];
                i = j + 1;
                std::vector<int> numbers;
                if (params.empty() || params[0] != '?') {
                    std::string n;
                    for (char ch : params + ";") {
                        if (ch == ';') { numbers.push_back(n.empty() ? 0 : std::stoi(n)); n.clear(); }
                        else if (ch != ' ') n += ch;
                    }
                }
                if (final == 'H') row = numbers[0] - 1, column = numbers[1] - 1;
                else if (final == 'J' && params == "2") for (auto& r : cells) for (auto& cell : r) cell = Cell{};
                else if (final == 'm') Sgr(numbers);
                else if ((final == 'M' || final == 'L') && row == regionTop)  // delete or insert lines
                    for (int k = 0; k < numbers[0]; ++k) Scroll(regionTop, regionBottom, final == 'M' ? 1 : -1);
                else if (final == 'K' && params.empty())  // in the current background, as xterm does
                    for (int c = column; c < 80; ++c) cells[row][c] = Cell{' ', fg, bg, blink};
                else if (final == 'l' && params == "?25") cursorShown = false;
                else if (final == 'h' && params == "?25") cursorShown = true;
                else if (final == 'q') cursorShape = numbers[0];
                else if (final == 'r') {
                    regionTop = params.empty() ? 0 : numbers[0] - 1;
                    regionBottom = params.empty() ? rows - 1 : numbers[1] - 1;
                    if (regionTop >= regionBottom) error = "bad region";
                    row = column = 0;
                }
                else error = std::string("sequence ") + params + final;
                continue;
            }
            if (c < 0x20 || c == 0x7f) { error = "control byte " + std::to_string(c); return; }
            uint32_t cp = c;
            unsigned extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : 2;
            if (extra) cp &= 0x3F >> extra;
            for (unsigned k = 1; k <= extra; ++k) cp = cp << 6 | ((uint8_t)bytes[i + k] & 0x3F);
            i += extra + 1;
            if (row < 0 || row >= rows || column < 0 || column >= columns) { error = "text outside the terminal"; return; }
            cells[row][column] = Cell{cp, fg, bg, blink};
            ++column;
        }
    }
};

// The screen shows the page (its first rows): every glyph in its PC colours.
void ExpectShows(const Screen& screen, const std::vector<uint16_t>& page, int rows = ScreenRows) {
    ASSERT_EQ(screen.error, "");
    for (int i = 0; i < rows * ScreenColumns; ++i) {
        const auto& cell = screen.cells[i / 80][i % 80];
        uint8_t a = (uint8_t)(page[i] >> 8);
        ASSERT_EQ(cell.glyph, Cp437Glyph[page[i] & 0xFF]) << "cell " << i;
        ASSERT_EQ(cell.fg, AnsiOf(a & 15)) << "cell " << i;
        ASSERT_EQ(cell.bg, AnsiOf(a >> 4 & 7)) << "cell " << i;
        ASSERT_EQ(cell.blink, (a & 0x80) != 0) << "cell " << i;
    }
}

TEST(TerminalOutput, EveryCodeIsDrawnAsItsGlyphWithoutControlBytes) {
    std::vector<uint16_t> page(PageCells, BlankCell);
    for (int i = 0; i < 256; ++i) page[i] = (uint16_t)(0x1E00 | i);
    page[300] = 0x071B;  // ESC, BEL, BS, CR, LF
    page[301] = 0x0707;
    page[302] = 0x0708;
    page[303] = 0x070D;
    page[304] = 0x070A;
    TerminalView view{};
    ForgetView(view);
    std::string out = Render(view, page, Home);
    EXPECT_EQ(out.substr(0, 8), "\x1b[0m\x1b[2J");  // a fresh screen is cleared first
    Screen screen;
    screen.Apply(out);
    ExpectShows(screen, page);
    EXPECT_EQ(screen.cells[0][1].glyph, 0x263Au);   // ☺
    EXPECT_EQ(screen.cells[0][0].glyph, (uint32_t)' ');  // code 0 is a blank
    EXPECT_EQ(screen.cells[3][60].glyph, 0x2190u);  // ESC shows as ←
    EXPECT_EQ(screen.cells[3][61].glyph, 0x2022u);  // BEL as •
    EXPECT_EQ(screen.cells[3][64].glyph, 0x25D9u);  // LF as ◙
}

TEST(TerminalOutput, OnlyChangedCellsAreSent) {
    std::vector<uint16_t> page(PageCells, BlankCell);
    TerminalView view{};
    ForgetView(view);
    Render(view, page, Home);
    EXPECT_EQ(Render(view, page, Home), "");  // nothing changed, nothing sent
    page[3 * 80 + 10] = 0x0758;               // 'X', same colours
    EXPECT_EQ(Render(view, page, Home), "\x1b[4;11HX\x1b[1;1H");
    // A run of neighbours needs one cursor move; the cursor ends where the BIOS cursor is.
    page[5 * 80 + 0] = 0x0741;
    page[5 * 80 + 1] = 0x0742;
    page[5 * 80 + 2] = 0x1F43;
    EXPECT_EQ(Render(view, page, CursorState{5, 3, 6, 7}), "\x1b[6;1HAB\x1b[97;44mC");
    // The last column of a row and the first of the next are not neighbours on the terminal.
    page[6 * 80 + 79] = 0x1F44;
    page[7 * 80 + 0] = 0x1F45;
    EXPECT_EQ(Render(view, page, CursorState{5, 3, 6, 7}), "\x1b[7;80HD\x1b[8;1HE\x1b[6;4H");
}

TEST(TerminalOutput, ColourChangesUseTheFewestParameters) {
    using M = ColourMode;
    struct Case {
        int from;
        uint8_t to;
        M mode;
        const char* bytes;
    } cases[] = {
        {-1, 0x07, M::Palette, "\x1b[0;37;40m"},
        {0x07, 0x07, M::Palette, ""},
        {0x07, 0x0F, M::Palette, "\x1b[97m"},
        {0x07, 0x01, M::Palette, "\x1b[34m"},  // PC blue is ANSI 4
        {0x07, 0x04, M::Palette, "\x1b[31m"},  // PC red is ANSI 1
        {0x07, 0x06, M::Palette, "\x1b[33m"},  // brown
        {0x07, 0x03, M::Palette, "\x1b[36m"},  // cyan
        {0x07, 0x0E, M::Palette, "\x1b[93m"},  // yellow
        {0x07, 0x17, M::Palette, "\x1b[44m"},
        {0x07, 0x4E, M::Palette, "\x1b[93;41m"},
        {0x07, 0x87, M::Palette, "\x1b[5m"},  // blink
        {0x87, 0x07, M::Palette, "\x1b[25m"},
        {-1, 0x1E, M::Exact, "\x1b[0;38;2;255;255;85;48;2;0;0;170m"},
        {0x07, 0x06, M::Exact, "\x1b[38;2;170;85;0m"},  // VGA brown
        {0x07, 0x08, M::Exact, "\x1b[38;2;85;85;85m"},
        {0x07, 0x67, M::Exact, "\x1b[48;2;170;85;0m"},
        {-1, 0x07, M::Monochrome, "\x1b[0m"},
        {0x07, 0x0F, M::Monochrome, "\x1b[1m"},   // bright
        {0x07, 0x01, M::Monochrome, "\x1b[4m"},   // underline
        {0x07, 0x09, M::Monochrome, "\x1b[1;4m"},
        {0x07, 0x70, M::Monochrome, "\x1b[7m"},   // reverse
        {0x07, 0x87, M::Monochrome, "\x1b[5m"},   // blink
        {0x0F, 0x07, M::Monochrome, "\x1b[22m"},
        {0x70, 0x07, M::Monochrome, "\x1b[27m"},
        {0x07, 0x00, M::Monochrome, ""},          // hidden: drawn as blanks instead
        {0x07, 0x17, M::Monochrome, ""},          // looks the same
    };
    for (const auto& c : cases) EXPECT_EQ(Attribute(c.from, c.to, c.mode), c.bytes) << c.from << " -> " << (int)c.to;
}

TEST(TerminalOutput, MonochromeHiddenCellsShowAsBlanks) {
    std::vector<uint16_t> page(PageCells, 0x0720);
    page[0] = 0x0041;  // 'A' in 00h: hidden on a monochrome adapter
    page[1] = 0x7042;  // 'B' reverse
    TerminalView view{};
    ForgetView(view);
    std::string out = Render(view, page, Hidden, ColourMode::Monochrome);
    EXPECT_EQ(out.find('A'), std::string::npos);
    EXPECT_NE(out.find("\x1b[7mB"), std::string::npos);
}

TEST(TerminalOutput, CursorShapeAndVisibility) {
    using M = ColourMode;
    struct Case {
        CursorState cursor;
        M mode;
        uint8_t shape;
    } cases[] = {
        {{0, 0, 6, 7}, M::Palette, 3},        // line cursor: underline
        {{0, 0, 0, 7}, M::Palette, 1},        // block
        {{24, 79, 4, 7}, M::Palette, 1},      // half the cell: block
        {{0, 0, 12, 13}, M::Monochrome, 3},
        {{0, 0, 1, 13}, M::Monochrome, 1},
        {{0, 0, 6, 7}, M::Monochrome, 3},
        {{26, 1, 6, 7}, M::Palette, 0},       // below the page: hidden
        {{0, 80, 6, 7}, M::Palette, 0},
        {{0, 0, 0x20, 7}, M::Palette, 0},     // bit 5 of the first line hides it
        {{0, 0, 7, 6}, M::Palette, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CursorShape(c.cursor, c.mode), c.shape) << (int)c.cursor.firstLine << "-" << (int)c.cursor.lastLine;

    std::vector<uint16_t> page(PageCells, BlankCell);
    TerminalView view{};
    ForgetView(view);
    std::string first = Render(view, page, CursorState{2, 5, 6, 7});
    EXPECT_NE(first.find("\x1b[3;6H\x1b[?25h\x1b[3 q"), std::string::npos);
    EXPECT_EQ(Render(view, page, Hidden), "\x1b[?25l");
    EXPECT_EQ(Render(view, page, Hidden), "");
    // Hiding did not move the terminal's cursor, so showing it again needs no move.
    EXPECT_EQ(Render(view, page, CursorState{2, 5, 0, 7}), "\x1b[?25h\x1b[1 q");
    EXPECT_EQ(Render(view, page, CursorState{2, 6, 0, 7}), "\x1b[3;7H");
}

// The Viewer's page (rows 2 to 24 between two bars) scrolled by one row,
// the other way, moved by three rows, and paged by 20 rows either way: only
// the rows that come in are drawn.
TEST(TerminalOutput, BandsThatMoveAreScrolledNotRedrawn) {
    std::vector<uint16_t> document(100 * 80);
    for (size_t i = 0; i < document.size(); ++i) document[i] = (uint16_t)(0x1700 | ('A' + (i / 80 + i) % 26));
    auto pageAt = [&](int top) {
        std::vector<uint16_t> page(PageCells, 0x7020);
        for (int r = 0; r < 23; ++r)
            std::copy(document.begin() + (top + r) * 80, document.begin() + (top + r + 1) * 80, page.begin() + (r + 1) * 80);
        return page;
    };
    TerminalView view{};
    ForgetView(view);
    Screen screen;
    screen.Apply(Render(view, pageAt(10), Hidden));
    struct Step { int top, fresh; } steps[] = {{11, 1}, {10, 1}, {13, 3}, {13, 0}, {33, 20}, {13, 20}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.top);
        auto page = pageAt(step.top);
        std::string out = Render(view, page, Hidden);
        screen.Apply(out);
        ExpectShows(screen, page);
        EXPECT_EQ(out.find("r\x1b[") != std::string::npos, step.fresh > 0);
        // A fresh row takes about 100 bytes (80 letters and the colour
        // changes between them); the moved rows take none.
        EXPECT_LT(out.size(), 60u + 100u * (unsigned)step.fresh);
        EXPECT_EQ(screen.regionTop, 0);  // the region is put back
        EXPECT_EQ(screen.regionBottom, 24);
    }
}

// A row that ends in blanks of one colour is ended by erasing to the end
// of the row where the terminal erases in the current colour.
TEST(TerminalOutput, TrailingBlanksAreErased) {
    for (bool erases : {true, false}) {
        SCOPED_TRACE(erases);
        std::vector<uint16_t> page(PageCells, 0x1E20);
        TerminalView view{};
        ForgetView(view);
        view.erasesInColour = erases;
        Screen screen;
        screen.Apply(Render(view, page, Hidden));
        const char text[] = "Kurze Zeile";
        for (int i = 0; text[i]; ++i) page[5 * 80 + i] = (uint16_t)(0x1E00 | (uint8_t)text[i]);
        std::string out = Render(view, page, Hidden);
        screen.Apply(out);
        ExpectShows(screen, page);
        EXPECT_EQ(out, "\x1b[6;1HKurze\x1b[6;7HZeile");  // the blank between stays
        // The text goes: the row is erased from its first cell.
        std::fill(page.begin() + 5 * 80, page.begin() + 6 * 80, (uint16_t)0x1E20);
        for (int i = 0; i < 70; ++i) page[7 * 80 + i] = 0x1E41;
        page[7 * 80 + 79] = 0x1E42;  // a row that does not end in blanks
        out = Render(view, page, Hidden);
        screen.Apply(out);
        ExpectShows(screen, page);
        EXPECT_EQ(out.find("\x1b[K") != std::string::npos, erases);
        EXPECT_LT(out.size(), erases ? 100u : 180u);
    }
}

TEST(TerminalOutput, RandomChangesKeepTheTerminalEqualToThePage) {
    std::mt19937 random(7);
    std::vector<uint16_t> page(PageCells, BlankCell);
    TerminalView view{};
    ForgetView(view);
    Screen screen;
    size_t fullBytes = 0;
    for (int round = 0; round < 200; ++round) {
        int changes = round % 50 == 0 ? PageCells : (int)(random() % 40);
        view.erasesInColour = round % 4 < 2;
        if (round % 3 == 1) {  // a band of rows moves up or down by one to four rows
            int top = (int)(random() % 17), bottom = top + 7 + (int)(random() % (18 - top)), by = 1 + (int)(random() % 4);
            if (random() % 2)
                std::copy(page.begin() + (top + by) * 80, page.begin() + (bottom + 1) * 80, page.begin() + top * 80);
            else
                std::copy_backward(page.begin() + top * 80, page.begin() + (bottom + 1 - by) * 80,
                                   page.begin() + (bottom + 1) * 80);
        }
        if (round % 5 == 2)  // rows that end in blanks of one colour
            for (int r = 0; r < 25; r += 2)
                std::fill(page.begin() + r * 80 + (int)(random() % 80), page.begin() + r * 80 + 80,
                          (uint16_t)(random() % 2 ? 0x1E20 : 0x0720));
        for (int k = 0; k < changes; ++k) page[random() % PageCells] = (uint16_t)random();
        CursorState cursor{(uint8_t)(random() % 27), (uint8_t)(random() % 80), 6, 7};
        std::string out = Render(view, page, cursor);
        if (round == 0) fullBytes = out.size();
        screen.Apply(out);
        ExpectShows(screen, page);
        bool visible = cursor.row < 25;
        ASSERT_EQ(screen.cursorShown, visible);
        if (visible) {
            ASSERT_EQ(screen.row * 80 + screen.column, cursor.row * 80 + cursor.column);
        }
        if (round == 120) {  // the terminal was resized: drawn anew from a cleared screen
            ForgetView(view);
            screen.Apply(Render(view, page, cursor));
            ExpectShows(screen, page);
        }
    }
    EXPECT_LT(fullBytes, (size_t)RenderBufferSize);
}

// The rows the terminal shows and the bars of a page that fills a wider
// terminal: a 24-row terminal gets the top rows of the 25-row page, a tall
// page all its rows, and the first and last row go on to the right edge in
// the colour of their last cell while the other rows end at column 80.
TEST(TerminalOutput, PageRowsAndBarsFollowTheTerminal) {
    constexpr CursorState Beyond{MaxScreenRows, 1, 6, 7};
    struct Case {
        const char* name;
        int pageRows, terminalRows, columns;
        bool wideBars;
    } cases[] = {
        {"25-row page at 80 x 24", 25, 24, 80, false},
        {"fitted page at 80 x 24", 24, 24, 80, true},
        {"fitted page at 120 x 40", 40, 40, 120, true},
        {"tallest page, 160 columns", MaxScreenRows, MaxScreenRows, 160, true},
        {"page that is not fitted at 120 x 25", 25, 25, 120, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint16_t> page(MaxPageCells, BlankCell);
        for (int i = 0; i < c.pageRows * ScreenColumns; ++i) page[i] = (uint16_t)(0x1E00 | ('A' + i % 26));
        for (int i = 0; i < ScreenColumns; ++i) {
            page[i] = 0x3042;                                    // black on cyan
            page[(c.pageRows - 1) * ScreenColumns + i] = 0x304B;
        }
        TerminalView view;
        ForgetView(view);
        view.rows = (uint8_t)c.terminalRows;
        view.columns = (uint16_t)c.columns;
        Screen screen(c.terminalRows, c.columns);
        screen.Apply(Render(view, page, Beyond, ColourMode::Palette, c.wideBars));
        ExpectShows(screen, page, c.terminalRows);
        for (int row = 0; row < c.terminalRows; ++row) {
            bool bar = c.wideBars && (row == 0 || row == c.terminalRows - 1);
            for (int column = ScreenColumns; column < c.columns; ++column) {
                ASSERT_EQ(screen.cells[row][column].glyph, (uint32_t)' ') << row << " " << column;
                ASSERT_EQ(screen.cells[row][column].bg, bar ? AnsiOf(3) : -1) << row << " " << column;
            }
        }
    }

    // A bar's last cell brings the rest of the row along when it changes;
    // its other cells do not.
    std::vector<uint16_t> page(MaxPageCells, BlankCell);
    for (int i = 0; i < ScreenColumns; ++i) page[i] = 0x3020;
    TerminalView view;
    ForgetView(view);
    view.rows = 30;
    view.columns = 100;
    Screen screen(30, 100);
    screen.Apply(Render(view, page, Beyond, ColourMode::Palette, true));
    page[5] = 0x3041;
    EXPECT_EQ(Render(view, page, Beyond, ColourMode::Palette, true), "\x1b[1;6H\x1b[30;46mA");
    page[ScreenColumns - 1] = 0x4F20;  // the bar turns red at its end, as a prompt would paint it
    screen.Apply(Render(view, page, Beyond, ColourMode::Palette, true));
    EXPECT_EQ(screen.error, "");
    for (int column = ScreenColumns - 1; column < 100; ++column) EXPECT_EQ(screen.cells[0][column].bg, AnsiOf(4)) << column;
}

}  // namespace
