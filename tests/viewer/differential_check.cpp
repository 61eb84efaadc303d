#include "tests/viewer/differential_check.h"

#include <algorithm>
#include <set>

#include "tests/support/memory_backend.h"
#include "platform/core/video_adapter.h"
#include "tests/viewer/reference_model.h"
#include "toolkit/string_utils.h"
#include "viewer/block_format.h"
#include "viewer/file_layout.h"
#include "viewer/navigation.h"
#include "tests/viewer/viewer_fixture.h"

namespace {

constexpr uint8_t Colour = 0x1E;

std::string Folded(const std::string& s) {
    std::string out;
    for (char c : s) out += (char)UpCaseChar((uint8_t)c);
    return out;
}

// The reference search: a page at a time, five rows less a step, up to the
// last page; the cells it marks (document row * 80 + column) stay marked
// until their block is formatted again.
struct ReferenceSearch {
    const std::vector<std::vector<uint16_t>>& rows;
    ReferenceView& view;
    std::set<long> marked;

    bool PageHasHit(const std::string& term) {
        std::string cells;
        for (long r = view.ViewRow(); r < view.ViewRow() + view.page; ++r)
            for (int c = 0; c < 80; ++c) cells += r < (long)rows.size() ? (char)UpCaseChar((uint8_t)rows[r][c]) : ' ';
        bool found = false;
        for (size_t at = cells.find(term); at != std::string::npos; at = cells.find(term, at + 1)) {
            for (size_t k = 0; k < term.size(); ++k) marked.insert(view.ViewRow() * 80 + (long)(at + k));
            found = true;
        }
        return found;
    }
    static void Formatted(void* context, long block) {
        std::set<long>& marked = static_cast<ReferenceSearch*>(context)->marked;
        marked.erase(marked.lower_bound(block * 8000), marked.lower_bound(block * 8000 + 8000));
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
    std::vector<size_t> starts;
    std::vector<std::vector<uint16_t>> rows = ReferenceRows(document, Colour, &starts);
    ReferenceView view((long)rows.size(), page);
    ReferenceSearch search{rows, view, {}};
    view.formatted = ReferenceSearch::Formatted;
    view.context = &search;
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
            case Action::Resize:
                // The top row stays; a page that would pass the document's end
                // shows its last page. Too few rows keep the page of 25 rows.
                memory::Resize(s.rows);
                page = s.rows < 24 ? 23 : std::min(s.rows, 102) - 2;
                view.page = page;
                view.ScrollDown(0);
                break;
        }
        memory::After(1000);  // keys far apart: the alarm and the tones have passed
    }
    memory::ProgramEnd end = RunViewer();
    RemoveViewerFile();
    if (!end.inputExhausted) return "the Viewer ended early with code " + std::to_string(end.code);

    // The page shows the buffer from TopRow on; rows past the document are blank.
    for (int i = 0; i < page; ++i) {
        long documentRow = view.ViewRow() + i;
        for (int c = 0; c < 80; ++c) {
            uint16_t cell = VideoMemory[(i + 1) * 80 + c];
            uint16_t expected = documentRow < (long)rows.size() ? rows[documentRow][c] : BlankCell;
            if ((cell & 0xFF) != (expected & 0xFF)) return "page cell" + Where(documentRow, c);
        }
    }
    // After an End from afar the Viewer has measured nothing yet: what it
    // holds is compared once the blocks are measured, as the next key up
    // would have them.
    if (Viewer.EndPending) SettleEnd();
    if ((long)Viewer.CurrentBlock != view.currentBlock || Viewer.TopRow != view.top ||
        Viewer.RowsInBuffer != view.rowsInBuffer)
        return "view: block " + std::to_string(Viewer.CurrentBlock) + " top " + std::to_string(Viewer.TopRow) +
            " rows " + std::to_string(Viewer.RowsInBuffer) + ", expected block " + std::to_string(view.currentBlock) +
            " top " + std::to_string(view.top) + " rows " + std::to_string(view.rowsInBuffer);
    if (Viewer.TopRow < 0 ||
        (Viewer.RowsInBuffer >= page ? Viewer.TopRow + page > Viewer.RowsInBuffer : Viewer.TopRow != 0))
        return "view outside the buffer";

    // The buffer's rows are the document's rows (search marks change only attributes).
    for (int r = 0; r < Viewer.RowsInBuffer; ++r) {
        long documentRow = (long)Viewer.CurrentBlock * 100 + r;
        for (int c = 0; c < 80; ++c) {
            uint16_t cell = RowBuffer[r][c], expected = rows[documentRow][c];
            if (search.marked.count(documentRow * 80 + c)) expected = (uint16_t)(0x7000 | (expected & 0xFF));
            if (cell != expected) return "buffer cell" + Where(documentRow, c);
        }
    }
    // Every block up to the buffer's is found where its first row begins.
    for (unsigned long b = 0; b <= Viewer.CurrentBlock + 1 && b * 100 < starts.size(); ++b)
        if (BlockOffset(b) != DocumentOffset + starts[b * 100]) return "start of block " + std::to_string(b);
    // Each search without a hit sounded the three tones of the alarm.
    size_t alarmTones = std::count_if(memory::Tones().begin(), memory::Tones().end(),
                                      [](const memory::ToneRecord& t) { return t.hz == 1760 || t.hz == 880; });
    if (alarmTones != 3 * alarms)
        return "alarm tones " + std::to_string(alarmTones) + ", expected " + std::to_string(3 * alarms);
    return "";
}
