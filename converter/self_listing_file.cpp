#include "converter/self_listing_file.h"

#include <emmintrin.h>
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "converter/converter_screens.h"
#include "converter/encoding_progress.h"
#include "converter/source_text.h"
#include "dialogs/operator_error.h"
#include "platform/backend.h"
#include "platform/dos_files.h"
#include "platform/video_adapter.h"
#include "toolkit/console.h"
#include "viewer/viewer_image.h"

namespace {

constexpr int16_t FileNotClosed = 15;
constexpr uint8_t CarriageReturn = 13;
constexpr uint8_t LineFeed = 10;
constexpr uint8_t CtrlZ = 26;
constexpr unsigned MaxMargin = 20;

// Output goes straight into the target's write buffer, reserved a stretch at
// a time. One line needs at most the margin, 80 characters and CR LF, and its
// 16-byte stores may run 16 bytes past that.
constexpr size_t OutputStretch = 1u << 16;
constexpr size_t LineRoom = 128;

uint8_t viewerArea[ViewerAreaSize];

void BuildViewerArea(uint8_t textColour, uint8_t helpColour) {
    memcpy(viewerArea, ViewerImage, ViewerImageSize);
    memset(viewerArea + ViewerImageSize, ' ', TextColourOffset - ViewerImageSize);
    viewerArea[TextColourOffset] = textColour;
    viewerArea[HelpColourOffset] = helpColour;
}

// The progress row: "Bearbeite Zeile  : " and the 16-bit line counter
// followed by a carriage return, once per source line. The page is only seen
// when the display is told about it, once per stretch of the source, so the
// row is brought up to date just then, to exactly the cells that rewriting it
// for every line would have left: the counter's digits, and once the counter
// has wrapped from 65535 to 0, the rest of "65535" behind a shorter number.
struct ProgressRow {
    uint64_t lines = 0;  // source lines read so far
    int firstDigitCell = -1;

    void NextLine() { ++lines; }

    void Show() {
        if (lines == 0) return;
        uint16_t counter = (uint16_t)lines;
        if (firstDigitCell < 0) {
            WriteText("Bearbeite Zeile  : "_cp);
            firstDigitCell = BiosCursorRow() * ScreenColumns + BiosCursorColumn();
            WriteNumber(counter);
            WriteChar(CarriageReturn);
        }
        uint8_t digits[5] = {'6', '5', '5', '3', '5'};
        unsigned count = 0;
        for (uint16_t v = counter; count == 0 || v; v /= 10) ++count;
        unsigned shown = lines > 0xFFFF ? 5 : count;
        for (uint16_t v = counter, i = (uint16_t)count; i > 0; v /= 10) digits[--i] = (uint8_t)('0' + v % 10);
        uint16_t attribute = (uint16_t)(CurrentAttribute << 8);
        for (unsigned i = 0; i < shown; ++i) VideoCell(firstDigitCell + (int)i) = attribute | digits[i];
        BackendPageTouched();
    }
};

// Sixteen characters with the codes 14 to 31 turned into blanks: adding 114
// maps exactly those codes onto the 18 smallest signed byte values.
inline __m128i Blanked(__m128i v) {
    __m128i control = _mm_cmplt_epi8(_mm_add_epi8(v, _mm_set1_epi8(114)), _mm_set1_epi8(-128 + 18));
    return _mm_or_si128(_mm_and_si128(control, _mm_set1_epi8(' ')), _mm_andnot_si128(control, v));
}

// Bit i set where character i ends a line or the text: CR, LF or Ctrl-Z.
inline unsigned LineEnds(__m128i v) {
    __m128i ends = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(CarriageReturn)),
                                             _mm_cmpeq_epi8(v, _mm_set1_epi8(LineFeed))),
                                _mm_cmpeq_epi8(v, _mm_set1_epi8(CtrlZ)));
    return (unsigned)_mm_movemask_epi8(ends);
}

// The line loop: every source line becomes the margin and the first
// characters of the line, up to 80 in all, then CR LF. A line ends at CR, LF
// or CR LF; Ctrl-Z and the end of the file end the text, and a last line
// without a line end still counts. Characters past the 80th column are only
// scanned for the line end. Gives false when reading or writing failed.
// The text comes in large stretches of code page 437 with room behind them:
// a line feed there stops every line scan at the end of the data, and whole
// 16-byte loads may reach past it.
bool ConvertLines(DosFile& source, TextReading& reading, DosFile& target, StringRef marginString,
                  ProgressRow& progress) {
    unsigned margin = marginString.len < MaxMargin ? marginString.len : MaxMargin;
    unsigned keep = OutputLineWidth - margin;  // characters of a line that reach the output
    alignas(16) uint8_t marginCells[32];
    memset(marginCells, ' ', sizeof marginCells);
    memcpy(marginCells, marginString.ch, margin);
    const __m128i margin0 = Blanked(_mm_load_si128((const __m128i*)marginCells));
    const __m128i margin1 = Blanked(_mm_load_si128((const __m128i*)(marginCells + 16)));

    uint8_t* out = ReserveBuffered(target, OutputStretch);
    if (!out) return false;
    uint8_t* o = out;
    uint8_t* outLimit = out + OutputStretch - LineRoom;

    bool inLine = false;   // a line has begun and not yet ended
    bool afterCr = false;  // the stretch ended with a CR: a LF next belongs to it
    unsigned kept = 0;     // characters of the current line already in the output
    bool textEnded = false;

    while (!textEnded) {
        TextStretch stretch = NextTextStretch(source, reading);
        if (source.error) return false;
        if (stretch.size == 0) break;
        const uint8_t* p = stretch.data;
        const uint8_t* end = p + stretch.size;
        stretch.data[stretch.size] = LineFeed;
        if (afterCr) {
            afterCr = false;
            if (*p == LineFeed) ++p;
        }
        for (;;) {
            if (!inLine) {
                if (p == end) break;
                if (*p == CtrlZ) {
                    textEnded = true;
                    break;
                }
                if (o > outLimit) {
                    CommitBuffered(target, (size_t)(o - out));
                    out = ReserveBuffered(target, OutputStretch);
                    if (!out) return false;
                    o = out;
                    outLimit = out + OutputStretch - LineRoom;
                }
                _mm_storeu_si128((__m128i*)o, margin0);
                _mm_storeu_si128((__m128i*)(o + 16), margin1);
                o += margin;
                inLine = true;
                kept = 0;
            }
            for (;;) {
                __m128i v = _mm_loadu_si128((const __m128i*)p);
                unsigned ends = LineEnds(v);
                unsigned room = keep - kept;
                _mm_storeu_si128((__m128i*)o, Blanked(v));
                unsigned step = ends ? (unsigned)__builtin_ctz(ends) : 16u;
                unsigned taken = step < room ? step : room;
                o += taken;
                kept += taken;
                p += step;
                if (ends) break;
            }
            if (p == end) break;  // the line goes on in the next stretch
            uint8_t c = *p++;
            o[0] = CarriageReturn;
            o[1] = LineFeed;
            o += 2;
            inLine = false;
            progress.NextLine();
            if (c == CtrlZ) {
                textEnded = true;
                break;
            }
            if (c == CarriageReturn) {
                if (p == end)
                    afterCr = true;
                else if (*p == LineFeed)
                    ++p;
            }
        }
        progress.Show();
    }
    if (inLine) {
        o[0] = CarriageReturn;
        o[1] = LineFeed;
        o += 2;
        progress.NextLine();
    }
    static const char endLines[] = "\r\n--Ende--\r\n";
    memcpy(o, endLines, sizeof endLines - 1);
    o += sizeof endLines - 1;
    CommitBuffered(target, (size_t)(o - out));
    progress.Show();
    return target.error == 0;
}

// Room for the text on the disk, asked for at once: the file system then
// need not find it page by page as the text is written. The text takes about
// as much room as its source; what it leaves unused is given back before the
// file is closed. Where the file system cannot do this, nothing happens.
bool ReserveRoomForText(DosFile& target, DosFile& source) {
    struct stat st;
    if (fstat(source.handle, &st) != 0 || st.st_size <= 0) return false;
    return fallocate(target.handle, FALLOC_FL_KEEP_SIZE, ViewerAreaSize, st.st_size) == 0;
}
void GiveBackUnusedRoom(DosFile& target) {
    FlushFile(target);
    struct stat st;
    if (target.error == 0 && fstat(target.handle, &st) == 0 && ftruncate(target.handle, st.st_size) != 0)
        target.error = DosErrorFromErrno(errno, true);
}

}  // namespace

bool WriteSelfListingFile(StringRef sourceName, StringRef targetName, StringRef marginString, uint8_t textColour,
                          uint8_t helpColour, TextEncoding encoding, TextReading* outcome) {
    DosFile target;
    TemporaryFile temporary;
    CreateTemporaryFile(target, targetName, temporary);
    if (target.error) ShowFileError("Ziel"_cp);

    BuildViewerArea(textColour, helpColour);
    WriteBytes(target, viewerArea, ViewerAreaSize);
    // A failed write of the viewer area counts like a failed write of the
    // lines: nothing more is written and the old target stays.
    bool writeFailed = target.error != 0;
    CloseFile(target);
    bool closeFailed = !writeFailed && target.error != 0;
    if (closeFailed) ShowOperatorError(FileNotClosed);

    EndLine();

    DosFile source;
    OpenForReading(source, sourceName);
    if (source.error) {
        DiscardTemporaryFile(temporary);
        ShowFileError("Quell"_cp);
    }
    OpenTemporaryForAppending(target, temporary);
    if (target.error) {
        CloseFile(source);
        DiscardTemporaryFile(temporary);
        ShowFileError("Ziel"_cp);
    }

    TextReading reading;
    BeginSourceText(source, encoding, reading);

    WriteText("Schreibe nun "_cp);
    WriteText(sourceName);
    WriteText(" nach "_cp);
    WriteText(targetName);
    EndLine();
    WriteText("Wandle TABs um und addiere den linken Rand ..."_cp);
    EndLine();
    WriteEncodingLine(reading.encoding);
    EndLine();

    ProgressRow progress;
    bool reserved = !writeFailed && ReserveRoomForText(target, source);
    if (!writeFailed) writeFailed = !ConvertLines(source, reading, target, marginString, progress) && !source.error;
    ShowStandInCount(reading, 2);  // the encoding line, then an empty one, then the progress row
    if (outcome) *outcome = reading;
    if (reserved) {
        GiveBackUnusedRoom(target);
        if (target.error) writeFailed = true;
    }

    // A failure of reading or writing the text shows when the source is closed.
    CloseFile(source);
    if (source.error || writeFailed) ShowOperatorError(FileNotClosed);
    bool pendingWrite = target.error == 0;
    CloseFile(target);
    if (pendingWrite && target.error) {
        ShowOperatorError(FileNotClosed);
        closeFailed = true;
    }

    bool complete = !writeFailed && !closeFailed && source.error == 0 && target.error == 0;
    if (!complete) {
        DiscardTemporaryFile(temporary);
        return false;
    }
    if (CommitTemporaryFile(temporary) != 0) {
        ShowOperatorError(FileNotClosed);
        return false;
    }
    return true;
}
