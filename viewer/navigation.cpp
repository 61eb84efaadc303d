#include "navigation.h"

#include "block_format.h"
#include "help.h"
#include "platform/backend.h"
#include "platform/exit_path.h"
#include "platform/timing.h"
#include "platform/video_adapter.h"
#include "platform/bios_keyboard.h"
#include "search.h"
#include "toolkit/console.h"
#include "toolkit/input_helpers.h"
#include "viewer_start.h"

int PageRows = ScreenRows - 2;
int TopRow = 0;

namespace {

enum : uint8_t {
    KeyF1 = 59, KeyF7 = 65, KeyF8 = 66, KeyHome = 71, KeyUp = 72, KeyPgUp = 73, KeyEnd = 79, KeyDown = 80,
    KeyPgDn = 81, KeyEscape = 27,
};

// One half of the RowBuffer onto the other.
void CopyHalf(int toRow, int fromRow) {
    __builtin_memcpy(RowBuffer[toRow], RowBuffer[fromRow], sizeof RowBuffer / 2);
}

void LastPage() {
    TopRow = RowsInBuffer - PageRows;
    if (TopRow < 0) TopRow = 0;
}

}  // namespace

void ShowPage() {
    __builtin_memcpy(&VideoMemory[ScreenColumns], RowBuffer[TopRow], PageRows * sizeof RowBuffer[0]);
    BackendPageTouched();
}

void ScrollUp(int n) {
    TopRow -= n;
    if (TopRow >= 0) return;
    if (CurrentBlock > 0) {
        CopyHalf(BlockRows, 0);
        --CurrentBlock;
        FormatBlock(0);
        RowsInBuffer = BufferRows;
        TopRow += BlockRows;
    } else {
        TopRow = 0;
    }
}

void ScrollDown(int n) {
    TopRow += n;
    if (TopRow + PageRows <= RowsInBuffer) return;
    if (RowsInBuffer == BufferRows) {
        CopyHalf(0, BlockRows);
        ++CurrentBlock;
        FormatBlock(BlockRows);
        RowsInBuffer += BlockRows;
        TopRow -= BlockRows;
        if (TopRow + PageRows <= RowsInBuffer) return;
    }
    LastPage();
}

void GoHome() {
    Block(0).Offset = DocumentOffset;
    if (CurrentBlock != 0) {
        CurrentBlock = 0;
        FormatBlock(0);
        if (RowsInBuffer == BlockRows) {
            FormatBlock(BlockRows);
            RowsInBuffer += BlockRows;
        }
    }
    TopRow = 0;
}

void MoveBufferTo(unsigned long first) {
    if (first == CurrentBlock) return;
    if (first == CurrentBlock + 1) {
        CopyHalf(0, BlockRows);
    } else {
        CurrentBlock = first;
        FormatBlock(0);
    }
    CurrentBlock = first;
    FormatBlock(BlockRows);
    RowsInBuffer += BlockRows;
}

void GoToLastBlock(unsigned long last) {
    if (RowsInBuffer == BufferRows) MoveBufferTo(last - 1);
    LastPage();
}

// The buffer moves on block by block until the document's last block is in
// its second half. The blocks passed over on the way are only measured, not
// formatted: nobody sees them, and what is left in the buffer is the same.
void GoEnd() {
    unsigned long last = CurrentBlock + 2;
    if (RowsInBuffer == BufferRows)
        while (MeasureBlock(last) == BlockRows) ++last;
    GoToLastBlock(last);
}

uint8_t ReadKeyOrMouseFast() { return ReadKeyOrMouseAfter(1); }

void DisplayLoop() {
    uint8_t key;
    do {
        FitPageToTerminal();
        ShowPage();
        HideCursor();
        key = ReadKeyOrMouseFast();
        if (key != 0 && !MouseArrowKey) {
            // An ordinary key or a mouse button: only the tone (ESC then ends the loop).
            Tone(220);
            Pause(50);
            Silence();
            continue;
        }
        if (key == 0) key = ReadKey();
        switch (key) {
            case KeyF1: ShowHelp(); break;
            case KeyF7: SearchPrompt(); break;
            case KeyF8: SearchAgain(); break;
            case KeyHome: GoHome(); break;
            case KeyUp: ScrollUp(1); break;
            case KeyPgUp: ScrollUp(PageStep()); break;
            case KeyEnd: GoEnd(); break;
            case KeyDown: ScrollDown(1); break;
            case KeyPgDn: ScrollDown(PageStep()); break;
        }
    } while (key != KeyEscape);  // the extended key 27 (Alt+]) ends the run too
}

void EndRun(const ScreenSnapshot& start) {
    SetColourTextMode();
    ShowLineCursor();
    RestoreScreen(start);
    ExitProgram(0);
}
