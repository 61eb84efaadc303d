// The emulated text adapter: cell memory and the BIOS video services
// (video mode, cursor position and shape). A cell is 16 bits, the character
// (code page 437) in the low byte and its attribute in the high byte; the
// visible page is 80 × 25 cells, row after row, and the memory goes on past it
// for the rows that window saving reaches. A program that fits its page to
// the terminal switches to a text mode of as many rows as the terminal has
// (up to MaxScreenRows), as DOS programs switched to 43 or 50 rows.
#pragma once
#include <stdint.h>

inline constexpr int ScreenColumns = 80;
inline constexpr int ScreenRows = 25;
inline constexpr int PageCells = ScreenColumns * ScreenRows;
// The tallest page: two blocks of the Viewer's 100 rows hold a page of up
// to 100 rows between its two bars.
inline constexpr int MaxScreenRows = 102;
inline constexpr int MaxPageCells = ScreenColumns * MaxScreenRows;
// Window saving reaches four rows past the page and a run may spill past
// column 80 into the row after those; two more rows leave room for that.
inline constexpr int AdapterRows = MaxScreenRows + 6;
inline constexpr int AdapterCells = ScreenColumns * AdapterRows;
inline constexpr uint16_t BlankCell = 0x0720;  // blank, light grey on black

extern uint16_t VideoMemory[AdapterCells];
// Rows of the visible page: 25, or what BiosSetPageRows set.
extern int ScreenHeight;
// The page's first and last rows are bars: a terminal wider than 80 columns
// carries them on to its right edge, blank in the attribute of their last
// cell. The text mode switch clears it.
extern bool WideBars;

// The cell at a linear index (row × 80 + column, 0-based). An index outside
// the adapter memory is a programming error and ends the program with the
// range-check fault.
uint16_t& VideoCell(int index);

// Video service 0Fh: the current mode, 3 (colour) or 7 (monochrome).
uint8_t BiosVideoMode();
// Video service 00h with the adapter's 80 × 25 text mode (3 on a colour
// adapter, 7 on a monochrome one): clears the page, cursor top left.
void BiosSetTextMode();
// Video service 11h, the font load that gives more rows: the page gets this
// many rows (24 to MaxScreenRows); its cells stay.
void BiosSetPageRows(int rows);
// Video services 02h and 03h: the hardware cursor, 0-based. A row beyond the
// page (26) hides the cursor.
void BiosSetCursorPosition(uint8_t row, uint8_t column);
uint8_t BiosCursorRow();
uint8_t BiosCursorColumn();
// Video service 01h: the cursor's first and last scan line.
void BiosSetCursorShape(uint8_t firstLine, uint8_t lastLine);
uint8_t BiosCursorFirstLine();
uint8_t BiosCursorLastLine();

// Start-up: the adapter as the program finds it (blank page, cursor top left,
// line cursor) in the mode that the backend reports.
void VideoAdapterStart(uint8_t mode);
