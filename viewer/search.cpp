#include "viewer/search.h"

#include "viewer/block_format.h"
#include "byte_mask.h"
#include "viewer/navigation.h"
#include "viewer/viewer_state.h"
#include "platform/core/control_bytes.h"
#include "platform/core/heap.h"
#include "platform/core/system_files.h"
#include "toolkit/console.h"
#include "toolkit/input_helpers.h"
#include "toolkit/screen_utils.h"
#include "toolkit/string_utils.h"
#include "toolkit/window_stack.h"

namespace {

// The search moves on by the page less five rows (18 rows at 80 × 25), so
// that a hit in the last five rows of a page stays in view.
int SearchStep() { return Viewer.PageRows - 5; }
constexpr uint16_t HitMark = 0x7000;

void CollectBytes(uint8_t c, Bytes16* test) {
    unsigned any = 0, all = 0xFF;  // the bits set in any of the bytes, and in all
    for (unsigned b = 0; b < 256; ++b)
        if (FoldedGlyph[b] == c) any |= b, all &= b;
    test[0] = (Bytes16){} + (char)(any ^ all);
    test[1] = (Bytes16){} + (char)any;
}

void PrepareSearch() {
    Viewer.WordLength = 0;
    Viewer.HolesHoldNoHit = true;  // a zero byte shows as @
    while (Viewer.WordLength < Viewer.SearchTerm.len && Viewer.SearchTerm.ch[Viewer.WordLength] != ' ')
        Viewer.HolesHoldNoHit &= Viewer.SearchTerm.ch[Viewer.WordLength++] != '@';
    for (unsigned c = 0; c < 256; ++c) FoldedCharacter[c] = UpCaseChar((uint8_t)c);
    for (unsigned c = 0; c < 256; ++c) FoldedGlyph[c] = FoldedCharacter[CellGlyph((uint8_t)c)];
    Viewer.Place[1] = Viewer.WordLength > 1;
    Viewer.Place[2] = Viewer.WordLength ? Viewer.WordLength - 1 : 0;
    for (unsigned t = 0; t < 3; ++t) CollectBytes(Viewer.SearchTerm.ch[Viewer.Place[t]], SearchTests[t]);
}

// Marks every hit on the page from TopRow, straight in the RowBuffer, where
// the page's rows stand one after the other as they do on the screen; a hit
// may run on from the end of one row into the next, but not past the page.
// The first character is compared before anything else is looked at.
bool MarkHits() {
    uint16_t* cells = RowBuffer[Viewer.TopRow];
    unsigned length = Viewer.SearchTerm.len;
    bool found = false;
    for (unsigned at = 0; at + length <= (unsigned)(Viewer.PageRows * RowCells); ++at) {
        unsigned k = 0;
        while (k < length && FoldedCharacter[(uint8_t)cells[at + k]] == Viewer.SearchTerm.ch[k]) ++k;
        if (k < length) continue;
        for (k = 0; k < length; ++k) cells[at + k] = (uint16_t)(HitMark | (uint8_t)cells[at + k]);
        found = true;
    }
    return found;
}

bool OnLastPage() { return Viewer.RowsInBuffer < BufferRows && Viewer.TopRow + Viewer.PageRows >= Viewer.RowsInBuffer; }

// Whether the term's first word may begin at byte `at` of the chunk.
bool WordAt(unsigned at) {
    unsigned p = at, k = 0;
    bool rowEnd = false;
    while (k < Viewer.WordLength) {
        if (p >= Viewer.ChunkBytes) return false;  // the document ends: cut words are no hits
        if (FoldedGlyph[Chunk[p]] == Viewer.SearchTerm.ch[k]) {
            ++p;
            ++k;
        } else if (!rowEnd && k && p + 1 < Viewer.ChunkBytes && Chunk[p] == CarriageReturn &&
                   Chunk[p + 1] == LineFeed) {
            rowEnd = true;
            p += 2;
        } else {
            return false;
        }
    }
    return true;
}

// Bytes a chunk holds beyond the starts it looks at: a word's last
// character and the 16 bytes looked at with it lie up to 86 bytes behind
// its start.
constexpr unsigned ChunkTail = 96;

// The first byte from `from` on where the term's first word may begin, or
// FileEnd. Without a first word (a term beginning with a blank) any byte
// may. The file is read in chunks, each byte once, and looked at 16 starts
// at a time for the word's first character, and its second and last one at
// their places (or two bytes further, where a CR LF ends a row before them);
// only where all three stand is a start looked at closely.
uint64_t FirstPossibleStart(uint64_t from) {
    if (!Viewer.WordLength) return from;
    constexpr unsigned Step = ChunkSize - ChunkTail;
    for (uint64_t base = from; base < Viewer.FileEnd; base += Step) {
        ReadChunk(base);
        unsigned starts = Viewer.ChunkBytes < Step ? Viewer.ChunkBytes : Step;
        for (unsigned p = 0; p < starts; p += 16) {
            Bytes16 a, b, c, d, e;
            __builtin_memcpy(&a, Chunk + p, 16);
            __builtin_memcpy(&b, Chunk + p + Viewer.Place[1], 16);
            __builtin_memcpy(&c, Chunk + p + Viewer.Place[1] + 2, 16);
            __builtin_memcpy(&d, Chunk + p + Viewer.Place[2], 16);
            __builtin_memcpy(&e, Chunk + p + Viewer.Place[2] + 2, 16);
            const Bytes16(*test)[2] = SearchTests;
            Bytes16 m = ((a | test[0][0]) == test[0][1]) &
                        (((b | test[1][0]) == test[1][1]) | ((c | test[1][0]) == test[1][1])) &
                        (((d | test[2][0]) == test[2][1]) | ((e | test[2][0]) == test[2][1]));
            for (unsigned mask = ByteMask(m); mask; mask &= mask - 1) {
                unsigned at = p + (unsigned)__builtin_ctz(mask);
                if (at < starts && WordAt(at)) return base + at;
            }
        }
        if (Viewer.ChunkBytes < ChunkSize) break;
        // A chunk that ends in a zero byte may stand before a hole of a
        // sparse file, which reads as zero bytes, shown as @: a word without
        // @ cannot start in it or run into it, and the search goes on where
        // the file holds data again, if anywhere.
        if (!Chunk[Viewer.ChunkBytes - 1] && Viewer.HolesHoldNoHit) {
            int64_t data = OwnFileDataFrom(base + Step);
            if (data < 0) break;
            base = (uint64_t)data - Step;
        }
    }
    return Viewer.FileEnd;
}

// The pages ahead that lie wholly in blocks where no hit can start need no
// look: the view moves on to the last of them at once, as the walk of 18
// rows a step would have left it, and only the blocks that this leaves in
// the buffer are formatted. When no hit can start anywhere up to the end,
// the view goes to the last page, and no row of the rest is counted.
void PassPagesWithoutHits() {
    long top = (long)Viewer.CurrentBlock * BlockRows + Viewer.TopRow;
    unsigned long block = (unsigned long)(top + SearchStep()) / BlockRows;
    uint64_t start = FirstPossibleStart(BlockOffset(block));
    if (start >= Viewer.FileEnd) {
        GoEnd();
        return;
    }
    block = BlockHolding(start);
    long steps = ((long)block * BlockRows - Viewer.PageRows - top) / SearchStep();
    if (steps < 1) return;
    long target = top + steps * SearchStep();
    // The walk moves the buffer on once the page would pass its end.
    long first = (target - (BufferRows - Viewer.PageRows) + BlockRows - 1) / BlockRows;
    MoveBufferTo(first > (long)Viewer.CurrentBlock ? (unsigned long)first : Viewer.CurrentBlock);
    Viewer.TopRow = (int)(target - (long)Viewer.CurrentBlock * BlockRows);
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
    Viewer.SearchTerm.Assign(line);
    for (unsigned i = 0; i < Viewer.SearchTerm.len; ++i) Viewer.SearchTerm.ch[i] = UpCaseChar(Viewer.SearchTerm.ch[i]);
    RestoreScreen(*screen);
    HideCursor();
    if (Viewer.SearchTerm.len) {
        GoHome();
        SearchOnward(true);
    }
    HeapRelease(screen, sizeof(ScreenSnapshot));
}

void SearchOnward(bool fromCurrentPage) {
    PrepareSearch();
    if (!fromCurrentPage) ScrollDown(SearchStep());
    for (;;) {
        if (MarkHits()) {
            // Marks last as long as their blocks stay in the buffer: on the
            // last page laid out from the file's end the blocks must be
            // known first, and the page is marked again in its blocks.
            if (!Viewer.EndPending) return;
            SettleEnd();
            continue;
        }
        if (OnLastPage()) {
            ShowPage();
            AlarmBeep();
            return;
        }
        // The pages ahead are passed over by block.
        if (Viewer.EndPending) SettleEnd();
        PassPagesWithoutHits();
        ScrollDown(SearchStep());
    }
}

void SearchAgain() {
    if (Viewer.SearchTerm.len) SearchOnward(false);
}
