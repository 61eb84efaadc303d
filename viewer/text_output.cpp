#include "text_output.h"

#include "block_format.h"
#include "platform/exit_path.h"
#include "platform/syscalls.h"
#include "platform/terminal_output.h"

namespace {

constexpr long kPread64 = 17, SigPipe = 13, Eintr = -4, Epipe = -32;
constexpr uint8_t Tab = 9, LineFeed = 10, CarriageReturn = 13;
// The Converter's last line and the line end of the empty line before it.
constexpr char Closing[] = "\r\n--Ende--\r\n";
constexpr unsigned ClosingBytes = sizeof Closing - 1;

constexpr unsigned ChunkBytes = 1 << 16;
uint8_t Chunk[ChunkBytes];
uint8_t Text[ChunkBytes * 3];  // a byte becomes at most three bytes of UTF-8

long Pread(void* to, unsigned long n, uint64_t offset) {
    return sys::Call(kPread64, OwnFile, (long)to, (long)n, (long)offset);
}

void WriteAll(const uint8_t* p, const uint8_t* end) {
    while (p < end) {
        long n = sys::Write(1, p, (unsigned long)(end - p));
        if (n == Epipe) ExitProgram(0);  // the reader has all it wanted
        if (n == Eintr) continue;
        if (n < 0) ExitProgram(1);
        p += n;
    }
}

}  // namespace

void WriteDocumentText() {
    // A closed pipe is an ordinary end here: the write reports it.
    sys::SignalAction ignore{(void*)1, 0, nullptr, 0};
    sys::Call(sys::kRtSigaction, SigPipe, (long)&ignore, 0, sizeof ignore.mask);

    uint64_t end = (uint64_t)sys::Lseek(OwnFile, 0, sys::kSEEK_END);
    char tail[ClosingBytes];
    if (end >= DocumentOffset + ClosingBytes && Pread(tail, ClosingBytes, end - ClosingBytes) == ClosingBytes &&
        !__builtin_memcmp(tail, Closing, ClosingBytes))
        end -= ClosingBytes;

    for (uint64_t offset = DocumentOffset; offset < end;) {
        uint64_t want = end - offset < ChunkBytes ? end - offset : ChunkBytes;
        long got = Pread(Chunk, want, offset);
        if (got <= 0) break;
        uint8_t* p = Text;
        long i = 0;
        for (; i < got; ++i) {
            uint8_t b = Chunk[i];
            if ((uint8_t)(b - ' ') < 0x5F) {  // printable ASCII, the bulk of a text
                *p++ = b;
                continue;
            }
            if (b == CarriageReturn) {
                // Its LF may begin the next chunk (a chunk read whole ends before the file does).
                if (i + 1 == got && got == (long)want && offset + want < end) break;
                if (i + 1 < got && Chunk[i + 1] == LineFeed) {
                    *p++ = LineFeed;
                    ++i;
                    continue;
                }
            }
            p = b == Tab ? (*p = Tab, p + 1) : PutCellGlyph(p, CellGlyph(b), ColourMode::Palette);
        }
        WriteAll(Text, p);
        offset += (uint64_t)i;
    }
    ExitProgram(0);
}
