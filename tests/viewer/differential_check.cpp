#include "differential_check.h"

#include <algorithm>

#include "platform/memory_backend.h"
#include "platform/video_adapter.h"
#include "reference_model.h"
#include "toolkit/string_utils.h"
#include "viewer/block_format.h"
#include "viewer/navigation.h"
#include "viewer_fixture.h"

namespace {

constexpr uint8_t Colour = 0x1E;

std::string Folded(const std::string& s) {
    std::string out;
    for (char c : s) out += (char)UpCaseChar((uint8_t)c);
    return out;
}

// The reference search: a page at a time, five rows less a step, up to the
// last page.
struct ReferenceSearch {
    const std::vector<std::vector<uint16_t>>& rows;
    ReferenceView& view;

    bool PageHasHit(const std::string& term) const {
        std::string cells;
        for (long r = view.ViewRow(); r < view.ViewRow() + view.page; ++r)
            for (int c = 0; c < 80; ++c) cells += r < (long)rows.size() ? (char)UpCaseChar((uint8_t)rows[r][c]) : ' ';
        return cells.find(term) != std::string::npos;
    }
    bool OnLastPage() const { return view.rowsInBuffer < 200 && view.top + view.page >= view.rowsInBuffer; }
    // Whether it found a page with a hit.
    bool Walk(const std::string& term, bool fromCurrentPage) {
        if (!fromCurrentPage) view.ScrollDown(view.page - 5);
        for (;;) {
            if (PageHasHit(term)) return true;
            if (OnLastPage()) return false;
            view.ScrollDown(view.page - 5);
        }
    }
};

std::string Where(long row, int column) { return " (row " + std::to_string(row) + ", column " + std::to_string(column) + ")"; }

}  // namespace

std::string CheckRun(const std::string& document, const std::vector<Step>& steps, int terminalRows) {
    int page = terminalRows - 2;
    std::vector<std::vector<uint16_t>> rows = ReferenceRows(document, Colour);
    ReferenceView view((long)rows.size(), page);
    ReferenceSearch search{rows, view};
    std::string term;
    unsigned alarms = 0;

    PrepareViewer(WriteSelfListingFile(document, Colour));
    memory::SetTerminalRows(terminalRows);
    for (const Step& s : steps) {
        switch (s.action) {
            case Action::Up: Up(); view.ScrollUp(1); break;
            case Action::Down: Down(); view.ScrollDown(1); break;
            case Action::PageUp: PgUp(); view.ScrollUp(page - 3); break;
            case Action::PageDown: PgDn(); view.ScrollDown(page - 3); break;
            case Action::Home: Home(); view.GoHome(); break;
            case Action::End: End(); view.GoEnd(); break;
            case Action::Search:
                F7();
                for (char c : s.term) memory::Key((uint8_t)c);
                memory::Enter();
                term = Folded(s.term.substr(0, 67));
                if (!term.empty()) {
                    view.GoHome();
                    alarms += !search.Walk(term, true);
                }
                break;
            case Action::SearchAgain:
                F8();
                if (!term.empty()) alarms += !search.Walk(term, false);
                break;
        }
        memory::After(1000);  // keys far apart: the alarm and the tones have passed
    }
    memory::ProgramEnd end = RunViewer();
    RemoveViewerFile();
    if (!end.inputExhausted) return "the Viewer ended early with code " + std::to_string(end.code);

    if ((long)CurrentBlock != view.currentBlock || TopRow != view.top || RowsInBuffer != view.rowsInBuffer)
        return "view: block " + std::to_string(CurrentBlock) + " top " + std::to_string(TopRow) + " rows " +
               std::to_string(RowsInBuffer) + ", expected block " + std::to_string(view.currentBlock) + " top " +
               std::to_string(view.top) + " rows " + std::to_string(view.rowsInBuffer);
    if (TopRow < 0 || (RowsInBuffer >= page ? TopRow + page > RowsInBuffer : TopRow != 0)) return "view outside the buffer";

    // The buffer's rows are the document's rows (search marks change only attributes).
    for (int r = 0; r < RowsInBuffer; ++r) {
        long documentRow = (long)CurrentBlock * 100 + r;
        for (int c = 0; c < 80; ++c) {
            uint16_t cell = RowBuffer[r][c], expected = rows[documentRow][c];
            bool marked = (cell >> 8) == 0x70;
            if ((cell & 0xFF) != (expected & 0xFF) || (!marked && cell != expected))
                return "buffer cell" + Where(documentRow, c);
        }
    }
    // The page shows the buffer from TopRow on; rows past the document are blank.
    for (int i = 0; i < page; ++i) {
        long documentRow = view.ViewRow() + i;
        for (int c = 0; c < 80; ++c) {
            uint16_t cell = VideoMemory[(i + 1) * 80 + c];
            uint16_t expected = documentRow < (long)rows.size() ? rows[documentRow][c] : BlankCell;
            if ((cell & 0xFF) != (expected & 0xFF)) return "page cell" + Where(documentRow, c);
        }
    }
    // The table chains the blocks read so far.
    if (Block(0).Offset != DocumentOffset) return "block 0 does not start the document";
    for (unsigned long b = 0; b <= CurrentBlock; ++b)
        if (Block(b + 1).Offset != Block(b).Offset + Block(b).Length) return "block table at " + std::to_string(b);
    // Each search without a hit sounded the three tones of the alarm.
    size_t alarmTones = std::count_if(memory::Tones().begin(), memory::Tones().end(),
                                      [](const memory::ToneRecord& t) { return t.hz == 1760 || t.hz == 880; });
    if (alarmTones != 3 * alarms)
        return "alarm tones " + std::to_string(alarmTones) + ", expected " + std::to_string(3 * alarms);
    return "";
}
