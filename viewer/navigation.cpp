#include "viewer/navigation.h"

#include "viewer/block_format.h"
#include "viewer/file_layout.h"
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

// While the buffer's rows come from the file's end: where a walk through
// every block would hold its buffer after a move of `step` rows (negative:
// up), for every count of rows its last block may have. Such a walk moves
// its buffer up a block when the page's top passes the buffer's first row,
// and down a block when the page passes the full buffer's last.
void FollowBlocks(int step) {
    if (!Viewer.EndPending) return;
    int64_t fromTop = (int64_t)Viewer.EndRows - Viewer.TopRow - step;  // rows from the page's top to the end
    for (uint64_t& rowsToEnd : BlockRowsToEnd) {
        int64_t top = (int64_t)rowsToEnd - fromTop;
        if (top < 0)
            rowsToEnd += BlockRows;
        else if (rowsToEnd >= BufferRows && top + Viewer.PageRows > BufferRows)
            rowsToEnd -= BlockRows;
    }
}

}  // namespace

void ShowPage() {
    __builtin_memcpy(&VideoMemory[ScreenColumns], RowBuffer[Viewer.TopRow], Viewer.PageRows * sizeof RowBuffer[0]);
    BackendPageTouched();
}

void ScrollUp(int n) {
    // Where the rows before the buffer cannot be laid out back from it
    // (near the document's start, or after a long line or a hole), the
    // blocks are measured before a move from the end passes its first row.
    if (Viewer.EndPending && Viewer.TopRow < n && !RowsBeforeNear(Viewer.HalfStart[0])) SettleEnd();
    FollowBlocks(-n);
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
    FollowBlocks(n);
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
    if (Viewer.CurrentBlock != 0) {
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

// With the rest of the document unmeasured, more than two blocks' bytes of
// it behind the front and its last line near (RowsBeforeNear), the last 100
// rows are laid out from the file's end at once: a walk through the blocks would format its last two afresh
// anyway (the last block lies at least two blocks beyond the buffer), and
// which blocks they are shows only where a search marks rows (SettleEnd).
// The moves then go on from the file's end (FormatBlock). Otherwise the
// blocks up to the last are measured, each once, and the buffer goes where
// the walk holds it (SettleEnd): on to the last block only when it is not
// in the buffer yet.
void GoEnd() {
    bool full = Viewer.RowsInBuffer == BufferRows;
    if (full || Viewer.EndPending) {
        // A walk's buffer that is full moves on to the last block (of `rows`
        // rows) and the one before it; from afar every walk's buffer is full.
        for (unsigned rows = 0; rows < BlockRows; ++rows)
            if (!Viewer.EndPending || BlockRowsToEnd[rows] >= BufferRows) BlockRowsToEnd[rows] = rows + BlockRows;
    }
    if (full) {
        bool fromAfar = Viewer.EndPending ||
            (!Viewer.FrontIsLast && Viewer.FileEnd >= Viewer.FrontOffset + 2 * FileBufferSize &&
             RowsBeforeNear(Viewer.FileEnd));
        Viewer.EndPending = true;
        if (fromAfar) {
            Viewer.CurrentBlock = UnknownBlock - 1;  // no block's number
            // The first half takes the 100 rows before the end, as a move up from it would.
            Viewer.HalfStart[0] = Viewer.HalfStart[1] = Viewer.FileEnd;
            Viewer.EndRows = 0;
            FormatBlock(0);
        } else {
            // The buffer holds blocks, and every walk's buffer is this one:
            // measured, it goes on as theirs (the page: LastPage).
            SettleEnd();
        }
    }
    LastPage();
}

// The document's rows counted, the buffer goes where the walk that the
// moves followed would hold it (BlockRowsToEnd), with the same page on
// screen; the blocks that come into it are formatted afresh (while the rows
// came from the file's end, no row was marked).
void SettleEnd() {
    MeasureToEnd();
    uint64_t rows = (uint64_t)Viewer.FrontBlock * BlockRows + Viewer.LastRows;
    uint64_t rowsToEnd = BlockRowsToEnd[rows % BlockRows];
    int64_t fromTop = (int64_t)Viewer.EndRows - Viewer.TopRow;
    Viewer.EndPending = false;
    MoveBufferTo((rows - rowsToEnd) / BlockRows);
    Viewer.TopRow = (int)((int64_t)rowsToEnd - fromTop);
}
