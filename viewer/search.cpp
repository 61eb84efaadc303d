#include "search.h"

#include "block_format.h"
#include "navigation.h"
#include "platform/heap.h"
#include "toolkit/console.h"
#include "toolkit/input_helpers.h"
#include "toolkit/screen_utils.h"
#include "toolkit/string_utils.h"
#include "toolkit/window_stack.h"

CountedString<67> SearchTerm;

namespace {

constexpr int SearchStep = 18;
constexpr uint16_t HitMark = 0x7000;
constexpr int PageCellCount = PageRows * RowCells;

// Marks every hit on the page from TopRow, straight in the RowBuffer, where
// the page's rows stand one after the other as they do on the screen; a hit
// may run on from the end of one row into the next, but not past the page.
// The first character is compared before anything else is looked at.
bool MarkHits() {
    uint16_t* cells = RowBuffer[TopRow];
    unsigned length = SearchTerm.len;
    uint8_t first = SearchTerm.ch[0], other = first;
    for (unsigned c = 0; c < 256; ++c)
        if (UpCaseChar((uint8_t)c) == first) other = (uint8_t)c;
    bool found = false;
    for (unsigned at = 0; at + length <= PageCellCount; ++at) {
        uint8_t c = (uint8_t)cells[at];
        if (c != first && c != other) continue;
        unsigned k = 1;
        while (k < length && UpCaseChar((uint8_t)cells[at + k]) == SearchTerm.ch[k]) ++k;
        if (k < length) continue;
        for (k = 0; k < length; ++k) cells[at + k] = (uint16_t)(HitMark | (uint8_t)cells[at + k]);
        found = true;
    }
    return found;
}

bool OnLastPage() { return RowsInBuffer < BufferRows && TopRow + PageRows >= RowsInBuffer; }

}  // namespace

void SearchPrompt() {
    ScreenSnapshot* screen = (ScreenSnapshot*)HeapGet(sizeof(ScreenSnapshot));
    SaveScreen(*screen);
    MoveCursor(1, 25);
    ClearToEndOfRow();
    WriteText("Suchen nach : "_cp);
    String line;
    ReadLine(line);
    SearchTerm.Assign(line);
    for (unsigned i = 0; i < SearchTerm.len; ++i) SearchTerm.ch[i] = UpCaseChar(SearchTerm.ch[i]);
    RestoreScreen(*screen);
    HideCursor();
    if (SearchTerm.len) {
        GoHome();
        SearchOnward(true);
    }
    HeapRelease(screen, sizeof(ScreenSnapshot));
}

void SearchOnward(bool fromCurrentPage) {
    if (!fromCurrentPage) ScrollDown(SearchStep);
    while (!MarkHits()) {
        if (OnLastPage()) {
            ShowPage();
            AlarmBeep();
            return;
        }
        ScrollDown(SearchStep);
    }
}

void SearchAgain() {
    if (SearchTerm.len) SearchOnward(false);
}
