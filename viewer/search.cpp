#include "search.h"

#include "block_format.h"
#include "byte_mask.h"
#include "navigation.h"
#include "platform/heap.h"
#include "toolkit/console.h"
#include "toolkit/input_helpers.h"
#include "toolkit/screen_utils.h"
#include "toolkit/string_utils.h"
#include "toolkit/window_stack.h"

CountedString<67> SearchTerm;

namespace {

// The search moves on by the page less five rows (18 rows at 80 × 25), so
// that a hit in the last five rows of a page stays in view.
int SearchStep() { return PageRows - 5; }
constexpr uint16_t HitMark = 0x7000;
constexpr uint8_t CarriageReturn = 13, LineFeed = 10;

// The term's first word: its characters up to the first blank. A hit's
// cells for them are consecutive cells that are no blanks, made by
// consecutive bytes of the document, or by bytes with one CR LF between them
// where a row of 80 columns ended.
unsigned WordLength;
uint8_t Upper[256];   // every character folded
uint8_t Folded[256];  // the character each byte is shown as, folded
// The bytes shown as the word's first and second character, each in all 16
// lanes: a character is shown by at most two bytes (its upper and lower
// case, or a control byte and its glyph); a single one is given twice.
Bytes16 FirstBytes[2], SecondBytes[2];

void CollectBytes(uint8_t c, Bytes16* bytes) {
    unsigned n = 0;
    for (unsigned b = 0; b < 256; ++b)
        if (Folded[b] == c) bytes[n++ & 1] = (Bytes16){} + (char)b;
    if (n == 1) bytes[1] = bytes[0];
}

void PrepareSearch() {
    WordLength = 0;
    while (WordLength < SearchTerm.len && SearchTerm.ch[WordLength] != ' ') ++WordLength;
    for (unsigned c = 0; c < 256; ++c) Upper[c] = UpCaseChar((uint8_t)c);
    for (unsigned c = 0; c < 256; ++c) Folded[c] = Upper[CellGlyph((uint8_t)c)];
    CollectBytes(SearchTerm.ch[0], FirstBytes);
    CollectBytes(SearchTerm.ch[1], SecondBytes);
}

// Marks every hit on the page from TopRow, straight in the RowBuffer, where
// the page's rows stand one after the other as they do on the screen; a hit
// may run on from the end of one row into the next, but not past the page.
// The first character is compared before anything else is looked at.
bool MarkHits() {
    uint16_t* cells = RowBuffer[TopRow];
    unsigned length = SearchTerm.len;
    bool found = false;
    for (unsigned at = 0; at + length <= (unsigned)(PageRows * RowCells); ++at) {
        unsigned k = 0;
        while (k < length && Upper[(uint8_t)cells[at + k]] == SearchTerm.ch[k]) ++k;
        if (k < length) continue;
        for (k = 0; k < length; ++k) cells[at + k] = (uint16_t)(HitMark | (uint8_t)cells[at + k]);
        found = true;
    }
    return found;
}

bool OnLastPage() { return RowsInBuffer < BufferRows && TopRow + PageRows >= RowsInBuffer; }

// Whether the term's first word begins at a byte of the block read last.
bool WordAt(unsigned at) {
    unsigned p = at, k = 0;
    bool rowEnd = false;
    while (k < WordLength) {
        if (p >= BytesRead) return true;  // the document's end or beyond the bytes read: may be
        if (Folded[FileBuffer[p]] == SearchTerm.ch[k]) {
            ++p;
            ++k;
        } else if (!rowEnd && k && p + 1 < BytesRead && FileBuffer[p] == CarriageReturn &&
                   FileBuffer[p + 1] == LineFeed) {
            rowEnd = true;
            p += 2;
        } else {
            return false;
        }
    }
    return true;
}

// Whether a hit may start in the rows of the block just measured, judged
// from its bytes (and the ones after them): the term's first word begins at
// one of them. Without a first word (a term beginning with a blank) any
// block may. The bytes are looked at 16 at a time for the first two
// characters of the word (or the CR of a row's end after the first) before
// a place is looked at closely.
bool MayStartHit(unsigned long block) {
    if (!WordLength) return true;
    unsigned used = Block(block).Length;
    for (unsigned base = 0; base < used; base += 16) {
        Bytes16 a, b;
        __builtin_memcpy(&a, FileBuffer + base, 16);
        __builtin_memcpy(&b, FileBuffer + base + 1, 16);
        Bytes16 m = (a == FirstBytes[0]) | (a == FirstBytes[1]);
        if (WordLength > 1) m &= (b == SecondBytes[0]) | (b == SecondBytes[1]) | (b == CarriageReturn);
        for (unsigned mask = ByteMask(m); mask; mask &= mask - 1) {
            unsigned at = base + (unsigned)__builtin_ctz(mask);
            if (at < used && WordAt(at)) return true;
        }
    }
    return false;
}

// The pages ahead that lie wholly in blocks where no hit can start need no
// look: the view moves on to the last of them at once, as the walk of 18
// rows a step would have left it, and only the blocks that this leaves in
// the buffer are formatted. When no hit can start anywhere up to the end,
// the view goes to the last page.
void PassPagesWithoutHits() {
    long top = (long)CurrentBlock * BlockRows + TopRow;
    unsigned long block = (unsigned long)(top + SearchStep()) / BlockRows;
    int rows;
    while ((rows = MeasureBlock(block)) == BlockRows && !MayStartHit(block)) ++block;
    if (rows < BlockRows && !MayStartHit(block)) {
        GoToLastBlock(block);
        return;
    }
    long steps = ((long)block * BlockRows - PageRows - top) / SearchStep();
    if (steps < 1) return;
    long target = top + steps * SearchStep();
    // The walk moves the buffer on once the page would pass its end.
    long first = (target - (BufferRows - PageRows) + BlockRows - 1) / BlockRows;
    MoveBufferTo(first > (long)CurrentBlock ? (unsigned long)first : CurrentBlock);
    TopRow = (int)(target - (long)CurrentBlock * BlockRows);
}

}  // namespace

void SearchPrompt() {
    ScreenSnapshot* screen = (ScreenSnapshot*)HeapGet(sizeof(ScreenSnapshot));
    SaveScreen(*screen);
    MoveCursor(1, ScreenHeight);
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
    PrepareSearch();
    if (!fromCurrentPage) ScrollDown(SearchStep());
    while (!MarkHits()) {
        if (OnLastPage()) {
            ShowPage();
            AlarmBeep();
            return;
        }
        PassPagesWithoutHits();
        ScrollDown(SearchStep());
    }
}

void SearchAgain() {
    if (SearchTerm.len) SearchOnward(false);
}
