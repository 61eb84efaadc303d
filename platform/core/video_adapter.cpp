#include "platform/core/video_adapter.h"
#include "platform/core/exit_path.h"

uint16_t VideoMemory[AdapterCells];
int ScreenHeight;  // zero, like the mode, until VideoAdapterStart
bool WideBars;

namespace {
uint8_t videoMode;
// The cursor in one record: aarch64 reaches its fields from one address.
// Zero until VideoAdapterStart, which each backend calls first: the record
// lies with the zeroed variables, not in the initialised data beside the
// Viewer's code, where every move of the cursor would make an emulator
// (qemu-user) translate that code again.
struct {
    uint8_t row, column;     // 0-based
    uint8_t first, last;     // the shape's scan lines
} cursor;

void ClearPage() {
    for (int i = 0; i < AdapterCells; ++i) VideoMemory[i] = BlankCell;
    WideBars = false;
    ScreenHeight = ScreenRows;
}
}  // namespace

uint16_t& VideoCell(int index) {
    if (index < 0 || index >= AdapterCells) RangeCheckFault();
    return VideoMemory[index];
}

uint8_t BiosVideoMode() { return videoMode; }

void BiosSetTextMode() {
    ClearPage();
    cursor.row = cursor.column = 0;
}

void BiosSetPageRows(int rows) { ScreenHeight = rows; }

void BiosSetCursorPosition(uint8_t row, uint8_t column) {
    cursor.row = row;
    cursor.column = column;
}
uint8_t BiosCursorRow() { return cursor.row; }
uint8_t BiosCursorColumn() { return cursor.column; }

void BiosSetCursorShape(uint8_t firstLine, uint8_t lastLine) {
    cursor.first = firstLine;
    cursor.last = lastLine;
}
uint8_t BiosCursorFirstLine() { return cursor.first; }
uint8_t BiosCursorLastLine() { return cursor.last; }

void VideoAdapterStart(uint8_t mode) {
    videoMode = mode;
    ClearPage();
    cursor.row = cursor.column = 0;
    if (mode == 7) {
        cursor.first = 12;
        cursor.last = 13;
    } else {
        cursor.first = 6;
        cursor.last = 7;
    }
}
