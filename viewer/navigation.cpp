#include "navigation.h"

#include "block_format.h"
#include "platform/backend.h"
#include "platform/video_adapter.h"

int PageRows = ScreenRows - 2;
int TopRow = 0;

namespace {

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
