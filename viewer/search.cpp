#include "viewer/search.h"

#include "viewer/block_format.h"
#include "byte_mask.h"
#include "viewer/navigation.h"
#include "platform/core/control_bytes.h"
#include "platform/core/heap.h"
#include "platform/core/system_files.h"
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

// The term's first word: its characters up to the first blank. A hit's
// cells for them are consecutive cells that are no blanks, made by
// consecutive bytes of the document, or by bytes with one CR LF between them
// where a row of 80 columns ended.
unsigned WordLength;
uint8_t Upper[256];   // every character folded
uint8_t Folded[256];  // the character each byte is shown as, folded
// The word's first, second and last character (the first again where the
// word is shorter), each as a test of 16 bytes at a time: a byte shown as the
// character passes when (byte | Mask) == Value, Mask holding the bits in
// which the bytes shown as it differ. A character is shown by at most two
// bytes (its upper and lower case, or a control byte and its glyph): A and a
// are one bit apart, and exactly these two pass; where more bits differ,
// some bytes between pass too. German text has "e" in most words and "ei" in
// most rows; with the last character far fewer places pass.
unsigned Place[3];  // 0, the second character's, the last one's
bool HolesHoldNoHit;  // the word has no character that a zero byte shows as
Bytes16 Test[3][2];   // Mask, Value

void CollectBytes(uint8_t c, Bytes16* test) {
    unsigned any = 0, all = 0xFF;  // the bits set in any of the bytes, and in all
    for (unsigned b = 0; b < 256; ++b)
        if (Folded[b] == c) any |= b, all &= b;
    test[0] = (Bytes16){} + (char)(any ^ all);
    test[1] = (Bytes16){} + (char)any;
}

void PrepareSearch() {
    WordLength = 0;
    HolesHoldNoHit = true;  // a zero byte shows as @
    while (WordLength < SearchTerm.len && SearchTerm.ch[WordLength] != ' ')
        HolesHoldNoHit &= SearchTerm.ch[WordLength++] != '@';
    for (unsigned c = 0; c < 256; ++c) Upper[c] = UpCaseChar((uint8_t)c);
    for (unsigned c = 0; c < 256; ++c) Folded[c] = Upper[CellGlyph((uint8_t)c)];
    Place[1] = WordLength > 1;
    Place[2] = WordLength ? WordLength - 1 : 0;
    for (unsigned t = 0; t < 3; ++t) CollectBytes(SearchTerm.ch[Place[t]], Test[t]);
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

// Whether the term's first word may begin at byte `at` of the chunk.
bool WordAt(unsigned at) {
    unsigned p = at, k = 0;
    bool rowEnd = false;
    while (k < WordLength) {
        if (p >= ChunkBytes) return false;  // the document ends: cut words are no hits
        if (Folded[Chunk[p]] == SearchTerm.ch[k]) {
            ++p;
            ++k;
        } else if (!rowEnd && k && p + 1 < ChunkBytes && Chunk[p] == CarriageReturn && Chunk[p + 1] == LineFeed) {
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
    if (!WordLength) return from;
    constexpr unsigned Step = ChunkSize - ChunkTail;
    for (uint64_t base = from; base < FileEnd; base += Step) {
        ReadChunk(base);
        unsigned starts = ChunkBytes < Step ? ChunkBytes : Step;
        for (unsigned p = 0; p < starts; p += 16) {
            Bytes16 a, b, c, d, e;
            __builtin_memcpy(&a, Chunk + p, 16);
            __builtin_memcpy(&b, Chunk + p + Place[1], 16);
            __builtin_memcpy(&c, Chunk + p + Place[1] + 2, 16);
            __builtin_memcpy(&d, Chunk + p + Place[2], 16);
            __builtin_memcpy(&e, Chunk + p + Place[2] + 2, 16);
            Bytes16 m = ((a | Test[0][0]) == Test[0][1]) &
                        (((b | Test[1][0]) == Test[1][1]) | ((c | Test[1][0]) == Test[1][1])) &
                        (((d | Test[2][0]) == Test[2][1]) | ((e | Test[2][0]) == Test[2][1]));
            for (unsigned mask = ByteMask(m); mask; mask &= mask - 1) {
                unsigned at = p + (unsigned)__builtin_ctz(mask);
                if (at < starts && WordAt(at)) return base + at;
            }
        }
        if (ChunkBytes < ChunkSize) break;
        // A chunk that ends in a zero byte may stand before a hole of a
        // sparse file, which reads as zero bytes, shown as @: a word without
        // @ cannot start in it or run into it, and the search goes on where
        // the file holds data again, if anywhere.
        if (!Chunk[ChunkBytes - 1] && HolesHoldNoHit) {
            int64_t data = OwnFileDataFrom(base + Step);
            if (data < 0) break;
            base = (uint64_t)data - Step;
        }
    }
    return FileEnd;
}

// The pages ahead that lie wholly in blocks where no hit can start need no
// look: the view moves on to the last of them at once, as the walk of 18
// rows a step would have left it, and only the blocks that this leaves in
// the buffer are formatted. When no hit can start anywhere up to the end,
// the view goes to the last page, and no row of the rest is counted.
void PassPagesWithoutHits() {
    long top = (long)CurrentBlock * BlockRows + TopRow;
    unsigned long block = (unsigned long)(top + SearchStep()) / BlockRows;
    uint64_t start = FirstPossibleStart(BlockOffset(block));
    if (start >= FileEnd) {
        GoEnd();
        return;
    }
    block = BlockHolding(start);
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
    for (;;) {
        if (MarkHits()) {
            // Marks last as long as their blocks stay in the buffer: on the
            // last page laid out from the file's end the blocks must be
            // known first, and the page is marked again in its blocks.
            if (!EndPending) return;
            SettleEnd();
            continue;
        }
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
