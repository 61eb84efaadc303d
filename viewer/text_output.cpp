#include "text_output.h"

#include "block_format.h"
#include "platform/exit_path.h"
#include "platform/syscalls.h"
#include "platform/terminal_output.h"

namespace {

constexpr uint8_t Tab = 9, LineFeed = 10, CarriageReturn = 13;
constexpr unsigned ChunkBytes = 1 << 16;
uint8_t Chunk[ChunkBytes];
uint8_t Text[ChunkBytes * 3];  // a byte becomes at most three bytes of UTF-8

long Pread(void* to, unsigned long n, uint64_t offset) { return sys::Pread(OwnFile, to, n, (long)offset); }

// No signal interrupts the writes: the only handler that returns (a new
// terminal size) restarts them.
void WriteAll(const uint8_t* p, const uint8_t* end) {
    while (p < end) {
        long n = sys::Write(1, p, (unsigned long)(end - p));
        if (n < 0) ExitProgram(n != -sys::kEPIPE);  // a closed pipe: the reader has all it wanted
        p += n;
    }
}

}  // namespace

void WriteDocumentText() {
    // A closed pipe is an ordinary end here: the write reports it.
    sys::IgnoreSignal(sys::kSIGPIPE);

    uint64_t offset = DocumentOffset;
    for (long got; (got = Pread(Chunk, ChunkBytes, offset)) > 0;) {
        // A CR that ends a whole chunk waits for the next, which may begin with its LF.
        long used = got == ChunkBytes && Chunk[got - 1] == CarriageReturn ? got - 1 : got;
        uint8_t* p = Text;
        for (long i = 0; i < used; ++i) {
            uint8_t b = Chunk[i];
            if ((uint8_t)(b - ' ') < 0x5F) {  // printable ASCII, the bulk of a text
                *p++ = b;
            } else if (b == Tab) {
                *p++ = Tab;
            } else if (b == CarriageReturn && i + 1 < got && Chunk[i + 1] == LineFeed) {
                *p++ = LineFeed;
                ++i;
            } else {
                p = PutCellGlyph(p, CellGlyph(b), ColourMode::Palette);
            }
        }
        WriteAll(Text, p);
        offset += (uint64_t)used;
    }
    ExitProgram(0);
}
