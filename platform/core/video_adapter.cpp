#include "platform/core/video_adapter.h"
#include "platform/core/exit_path.h"

uint16_t VideoMemory[AdapterCells];
int ScreenHeight = ScreenRows;
bool WideBars;

namespace {
uint8_t videoMode = 3;
uint8_t cursorRow = 0, cursorColumn = 0;
uint8_t cursorFirst = 6, cursorLast = 7;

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
    cursorRow = cursorColumn = 0;
}

void BiosSetPageRows(int rows) { ScreenHeight = rows; }

void BiosSetCursorPosition(uint8_t row, uint8_t column) {
    cursorRow = row;
    cursorColumn = column;
}
uint8_t BiosCursorRow() { return cursorRow; }
uint8_t BiosCursorColumn() { return cursorColumn; }

void BiosSetCursorShape(uint8_t firstLine, uint8_t lastLine) {
    cursorFirst = firstLine;
    cursorLast = lastLine;
}
uint8_t BiosCursorFirstLine() { return cursorFirst; }
uint8_t BiosCursorLastLine() { return cursorLast; }

void VideoAdapterStart(uint8_t mode) {
    videoMode = mode;
    ClearPage();
    cursorRow = cursorColumn = 0;
    if (mode == 7) {
        cursorFirst = 12;
        cursorLast = 13;
    } else {
        cursorFirst = 6;
        cursorLast = 7;
    }
}
