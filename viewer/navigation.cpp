#include "viewer/navigation.h"

#include "viewer/block_format.h"
#include "viewer/viewer_state.h"
#include "platform/core/backend.h"
#include "platform/core/video_adapter.h"

namespace {

// One half of the RowBuffer onto the other.
void CopyHalf(int toRow, int fromRow) {
    __builtin_memcpy(RowBuffer[toRow], RowBuffer[fromRow], sizeof RowBuffer / 2);
}

void LastPage() {
    Viewer.TopRow = Viewer.RowsInBuffer - Viewer.PageRows;
    if (Viewer.TopRow < 0) Viewer.TopRow = 0;
}

}  // namespace

void ShowPage() {
    __builtin_memcpy(&VideoMemory[ScreenColumns], RowBuffer[Viewer.TopRow], Viewer.PageRows * sizeof RowBuffer[0]);
    BackendPageTouched();
}

void ScrollUp(int n) {
    if (Viewer.EndPending) SettleEnd();
    Viewer.TopRow -= n;
    if (Viewer.TopRow >= 0) return;
    if (Viewer.CurrentBlock > 0) {
        CopyHalf(BlockRows, 0);
        --Viewer.CurrentBlock;
        FormatBlock(0);
        Viewer.RowsInBuffer = BufferRows;
        Viewer.TopRow += BlockRows;
    } else {
        Viewer.TopRow = 0;
    }
}

void ScrollDown(int n) {
    Viewer.TopRow += n;
    if (Viewer.TopRow + Viewer.PageRows <= Viewer.RowsInBuffer) return;
    if (Viewer.RowsInBuffer == BufferRows) {
        CopyHalf(0, BlockRows);
        ++Viewer.CurrentBlock;
        FormatBlock(BlockRows);
        Viewer.RowsInBuffer += BlockRows;
        Viewer.TopRow -= BlockRows;
        if (Viewer.TopRow + Viewer.PageRows <= Viewer.RowsInBuffer) return;
    }
    LastPage();
}

void GoHome() {
    if (Viewer.CurrentBlock != 0 || Viewer.EndPending) {
        Viewer.EndPending = false;
        Viewer.CurrentBlock = 0;
        FormatBlock(0);
        if (Viewer.RowsInBuffer == BlockRows) {
            FormatBlock(BlockRows);
            Viewer.RowsInBuffer += BlockRows;
        }
    }
    Viewer.TopRow = 0;
}

void MoveBufferTo(unsigned long first) {
    if (first == Viewer.CurrentBlock) return;
    if (first == Viewer.CurrentBlock + 1) {
        CopyHalf(0, BlockRows);
    } else {
        Viewer.CurrentBlock = first;
        FormatBlock(0);
    }
    Viewer.CurrentBlock = first;
    FormatBlock(BlockRows);
    Viewer.RowsInBuffer += BlockRows;
}


// With the rest of the document unmeasured and more than two blocks' bytes
// of it behind the front, the last page is laid out from the file's end at once:
// the buffer would take two fresh blocks anyway (the last block lies at
// least two blocks beyond the buffer), and which blocks they are only shows
// once the view moves up or a search marks the page (SettleEnd). Otherwise
// the blocks up to the last are measured, each once; the buffer moves on to
// the last block only when it is not in the buffer yet.
void GoEnd() {
    if (Viewer.RowsInBuffer == BufferRows) {
        if (!Viewer.FrontIsLast && Viewer.FileEnd >= Viewer.FrontOffset + 2 * FileBufferSize) {
            Viewer.RowsInBuffer = LayOutEnd(Viewer.PageRows);
            Viewer.EndPending = true;
        } else {
            MeasureToEnd();
            MoveBufferTo(Viewer.FrontBlock - 1);
        }
    }
    LastPage();
}

void SettleEnd() {
    // The rows from the top of the page to the document's end: the page's,
    // or more when the terminal became shorter since (its top row stays).
    int fromEnd = Viewer.RowsInBuffer - Viewer.TopRow;
    MeasureToEnd();
    Viewer.EndPending = false;
    Viewer.RowsInBuffer = BufferRows;
    GoEnd();
    Viewer.TopRow = Viewer.RowsInBuffer - fromEnd;
}
