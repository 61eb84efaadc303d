#include "viewer/navigation.h"

#include "viewer/block_format.h"
#include "platform/core/backend.h"
#include "platform/core/video_adapter.h"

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
    if (EndPending) SettleEnd();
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
    if (CurrentBlock != 0 || EndPending) {
        EndPending = false;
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


// With the rest of the document unmeasured and more than two blocks' bytes
// of it behind the front, the last page is laid out from the file's end at once:
// the buffer would take two fresh blocks anyway (the last block lies at
// least two blocks beyond the buffer), and which blocks they are only shows
// once the view moves up or a search marks the page (SettleEnd). Otherwise
// the blocks up to the last are measured, each once; the buffer moves on to
// the last block only when it is not in the buffer yet.
void GoEnd() {
    if (RowsInBuffer == BufferRows) {
        if (!FrontIsLast && FileEnd >= FrontOffset + 2 * FileBufferSize) {
            RowsInBuffer = LayOutEnd(PageRows);
            EndPending = true;
        } else {
            MeasureToEnd();
            MoveBufferTo(FrontBlock - 1);
        }
    }
    LastPage();
}

void SettleEnd() {
    // The rows from the top of the page to the document's end: the page's,
    // or more when the terminal became shorter since (its top row stays).
    int fromEnd = RowsInBuffer - TopRow;
    MeasureToEnd();
    EndPending = false;
    RowsInBuffer = BufferRows;
    GoEnd();
    TopRow = RowsInBuffer - fromEnd;
}
