#include "converter/writer/self_listing_file.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "converter/dialogue/converter_screens.h"
#include "converter/dialogue/encoding_progress.h"
#include "converter/encoding/form_marks.h"
#include "converter/encoding/source_text.h"
#include "converter/writer/viewer_machine.h"
#include "dialogs/operator_error.h"
#include "platform/core/backend.h"
#include "platform/core/byte_vectors.h"
#include "platform/core/control_bytes.h"
#include "platform/files/dos_files.h"
#include "platform/core/video_adapter.h"
#include "toolkit/console.h"

namespace {

constexpr int16_t FileNotClosed = 15;

// Output goes straight into the target's write buffer, reserved a stretch at
// a time. One line needs at most the margin, 80 characters and CR LF, and its
// 16-byte stores may run 16 bytes past that.
constexpr size_t OutputStretch = 1u << 16;
constexpr size_t LineRoom = 128;

uint8_t viewerArea[ViewerAreaSize];

void BuildViewerArea(uint8_t textColour, uint8_t helpColour) {
    const ViewerImage& image = WrittenViewerImage();
    memcpy(viewerArea, image.bytes, image.size);
    memset(viewerArea + image.size, ' ', TextColourOffset - image.size);
    viewerArea[TextColourOffset] = textColour;
    viewerArea[HelpColourOffset] = helpColour;
}

// The progress row: "Bearbeite Zeile  : " and the 16-bit line counter
// followed by a carriage return, once per source line. The page is only seen
// when the display is told about it, once per stretch of the source, so the
// row is brought up to date just then, to exactly the cells that rewriting it
// for every line would have left: the counter's digits, and once the counter
// has wrapped from 65535 to 0, the rest of "65535" behind a shorter number.
int firstDigitCell = -1;

void ShowProgressRow(uint64_t lines, uint64_t) {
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

// The lines and source bytes read so far, told to the caller's progress
// report after every stretch of the source.
struct Progress {
    WriteProgress report;
    uint64_t lines = 0;
    uint64_t bytes = 0;

    bool reachedEnd = false;  // the source was read to its physical end

    void NextLine() { ++lines; }
    // The line under way, if any, counts as begun.
    void Show(bool lineUnderWay) {
        if (report) report(lines + (lineUnderWay ? 1 : 0), bytes);
    }
};

// Sixteen characters with the codes 14 to 31 turned into blanks: adding 114
// maps exactly those codes onto the 18 smallest signed byte values.
inline Bytes16 Blanked(Bytes16 v) {
    Bytes16 control = (Bytes16)((SignedBytes16)((UnsignedBytes16)v + 114) < -128 + 18);
    return (control & ' ') | (~control & v);
}

// Bit i set where character i ends a line or the text: CR, LF or Ctrl-Z.
inline unsigned LineEnds(Bytes16 v) { return ByteMask((v == CarriageReturn) | (v == LineFeed) | (v == CtrlZ)); }


// The line loop for continued lines: a line longer than the row has room
// for goes on in the next rows, each with the margin again. A row that fills
// up is broken behind its last blank, and that blank is dropped; a row
// without a blank is broken at its end. Lines are not cut at 255 characters
// here, since nothing of them is to be lost.
bool ConvertLinesWrapped(DosFile& source, TextReading& reading, DosFile& target, unsigned margin,
                         Progress& progress) {
    if (margin > MaxMargin) margin = MaxMargin;
    unsigned keep = OutputLineWidth - margin;
    uint8_t marginCells[MaxMargin];
    memset(marginCells, ' ', sizeof marginCells);
    uint8_t row[OutputLineWidth];
    unsigned filled = 0;
    auto writeRow = [&](unsigned count) {
        WriteBuffered(target, marginCells, margin);
        WriteBuffered(target, row, count);
        WriteBuffered(target, "\r\n", 2);
    };

    bool marks = reading.encoding != TextEncoding::Cp437;
    bool inLine = false, afterCr = false;
    for (;;) {
        TextStretch stretch = NextTextStretch(source, reading);
        if (source.error) return false;
        size_t n = stretch.size;
        progress.reachedEnd = n == 0;
        if (n == 0) break;
        progress.bytes = stretch.sourceBytes;
        bool textEnded = false;
        for (size_t i = 0; i < n && !textEnded; ++i) {
            uint8_t c = stretch.data[i];
            if (afterCr) {
                afterCr = false;
                if (c == LineFeed) continue;
            }
            bool form = marks && c == FormMark && i + 1 < n && IsFormLength(stretch.data[i + 1]);
            if (!inLine) {
                if (c == CtrlZ && !form) {
                    textEnded = true;
                    break;
                }
                inLine = true;
                filled = 0;
            }
            if (form) {
                // A form of several codes goes whole onto the next row when
                // it does not fit this one.
                unsigned codes = stretch.data[++i];
                if (filled + codes > keep) {
                    unsigned blank = filled;
                    while (blank > 0 && row[blank - 1] != ' ') --blank;
                    if (blank > 1) {
                        writeRow(blank - 1);
                        filled -= blank;
                        memmove(row, row + blank, filled);
                    }
                    if (filled + codes > keep) {
                        writeRow(filled);
                        filled = 0;
                    }
                }
                continue;
            }
            if (c == CarriageReturn || c == LineFeed || c == CtrlZ) {
                writeRow(filled);
                inLine = false;
                progress.NextLine();
                textEnded = c == CtrlZ;
                afterCr = c == CarriageReturn;
                continue;
            }
            if (c >= 14 && c <= 31) c = ' ';
            if (filled == keep) {
                unsigned blank = filled;
                while (blank > 0 && row[blank - 1] != ' ') --blank;
                if (c == ' ' || blank <= 1) {
                    // The row breaks at its end; a blank right behind it is the break.
                    writeRow(filled);
                    filled = 0;
                    if (c == ' ') continue;
                } else {
                    writeRow(blank - 1);
                    filled -= blank;
                    memmove(row, row + blank, filled);
                }
            }
            row[filled++] = c;
        }
        progress.Show(inLine);
        if (textEnded) break;
    }
    if (inLine) {
        writeRow(filled);
        progress.NextLine();
    }
    WriteBuffered(target, "\r\n--Ende--\r\n", 12);
    progress.Show(false);
    return target.error == 0;
}

// The line loop: every source line becomes the margin and the first
// characters of the line, up to 80 in all, then CR LF. A line ends at CR, LF
// or CR LF; Ctrl-Z and the end of the file end the text, and a last line
// without a line end still counts. Characters past the 80th column are only
// scanned for the line end. Gives false when reading or writing failed.
// The text comes in large stretches of code page 437 with room behind them:
// a line feed there stops every line scan at the end of the data, and whole
// 16-byte loads may reach past it.
bool ConvertLines(DosFile& source, TextReading& reading, DosFile& target, unsigned margin, Progress& progress) {
    if (margin > MaxMargin) margin = MaxMargin;
    bool marks = reading.encoding != TextEncoding::Cp437;
    unsigned keep = OutputLineWidth - margin;  // characters of a line that reach the output
    const Bytes16 blanks = Splat16(' ');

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
        size_t n = stretch.size;
        progress.reachedEnd = n == 0;
        if (n == 0) break;
        progress.bytes = stretch.sourceBytes;
        const uint8_t* p = stretch.data;
        const uint8_t* end = p + n;
        stretch.data[n] = LineFeed;
        if (afterCr) {
            afterCr = false;
            if (*p == LineFeed) ++p;
        }
        for (;;) {
            if (!inLine) {
                if (p == end) break;
                if (*p == CtrlZ && !(marks && IsFormLength(p[1]))) {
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
                Store16(o, blanks);
                Store16(o + 16, blanks);
                o += margin;
                inLine = true;
                kept = 0;
            }
            for (;;) {
                Bytes16 v = Load16(p);
                unsigned ends = LineEnds(v);
                unsigned room = keep - kept;
                Store16(o, Blanked(v));
                unsigned step = ends ? (unsigned)__builtin_ctz(ends) : 16u;
                unsigned taken = step < room ? step : room;
                o += taken;
                kept += taken;
                p += step;
                if (!ends) continue;
                // A form of several codes is written whole or, where it
                // would cross the 80th column, left out with the rest.
                if (!marks || *p != FormMark || !IsFormLength(p[1])) break;
                unsigned codes = p[1];
                if (kept + codes <= keep) {
                    memcpy(o, p + 2, codes);
                    o += codes;
                    kept += codes;
                } else {
                    kept = keep;
                }
                p += 2 + codes;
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
        progress.Show(inLine);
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
    progress.Show(false);
    return target.error == 0;
}

// Room for the text on the disk, asked for at once: the file system then
// need not find it page by page as the text is written. The text takes about
// as much room as its source; what it leaves unused is given back before the
// file is closed. Where the file system cannot do this, nothing happens.
// A sparse source (a disk image, a file of holes) takes no more than the
// room its blocks hold: reserving its whole size could fill the disk for
// text that never comes.
bool ReserveRoomForText(DosFile& target, DosFile& source) {
    struct stat st;
    if (fstat(source.handle, &st) != 0 || st.st_size <= 0) return false;
    off_t room = st.st_size < (off_t)st.st_blocks * 512 ? st.st_size : (off_t)st.st_blocks * 512;
    return room > 0 && fallocate(target.handle, FALLOC_FL_KEEP_SIZE, ViewerAreaSize, room) == 0;
}
void GiveBackUnusedRoom(DosFile& target) {
    FlushFile(target);
    struct stat st;
    if (target.error == 0 && fstat(target.handle, &st) == 0 && ftruncate(target.handle, st.st_size) != 0)
        target.error = DosErrorFromErrno(errno, true);
}

}  // namespace

WriteOutcome WriteSelfListingAtPaths(const std::string& sourcePath, const std::string& targetPath,
                                     const TextLayout& layout, const WriteReports& reports) {
    DosFile target;
    TemporaryFile temporary;
    CreateTemporaryFileAtPath(target, targetPath, temporary);
    if (target.error) return {WriteStep::CreateTarget, target.error};

    BuildViewerArea(layout.textColour, layout.helpColour);
    WriteBytes(target, viewerArea, ViewerAreaSize);
    // A failed write of the viewer area counts like a failed write of the
    // lines: nothing more is written and the old target stays.
    if (target.error) {
        uint16_t error = target.error;
        DiscardTemporaryFile(target, temporary);
        return {WriteStep::WriteTarget, error};
    }

    DosFile source;
    OpenForReadingAtPath(source, sourcePath);
    RequireOrdinaryFile(source);
    int64_t sourceSize = FileSize(source);
    if (source.error) {
        DiscardTemporaryFile(target, temporary);
        return {WriteStep::OpenSource, source.error};
    }
    TextReading reading;
    BeginSourceText(source, layout.encoding, reading);
    if (reports.opened) reports.opened(reading.encoding);

    Progress progress{reports.progress};
    bool reserved = ReserveRoomForText(target, source);
    if (layout.wrap)
        ConvertLinesWrapped(source, reading, target, layout.margin, progress);
    else
        ConvertLines(source, reading, target, layout.margin, progress);
    if (reserved && target.error == 0) GiveBackUnusedRoom(target);
    // A source that another program cut short while it was read gives a
    // document without its end, which is no conversion.
    if (source.error == 0 && progress.reachedEnd && (int64_t)progress.bytes < sourceSize) source.error = 100;

    CloseFile(source);
    WriteOutcome outcome{WriteStep::Done, 0, reading};
    if (source.error) outcome = {WriteStep::ReadSource, source.error, reading};
    else if (target.error) outcome = {WriteStep::WriteTarget, target.error, reading};
    if (outcome.failed != WriteStep::Done) {
        DiscardTemporaryFile(target, temporary);
        return outcome;
    }
    if (uint16_t error = CommitTemporaryFile(target, temporary)) return {WriteStep::ReplaceTarget, error, reading};
    return outcome;
}

namespace {

// The progress lines of the dialogue, once source and target are open.
const RunFile* shownSource;
const RunFile* shownTarget;
// When the terminal was last brought up to date while writing.
uint64_t lastDrawnMs;

// The terminal shows the page only when it is told to (coalesced, about
// every 30 ms, after a number of changes); the writer changes it once per
// stretch of the source, and a source of one endless line changes nothing
// at all for a long time. So the page is brought to the terminal at once
// when the lines begin, and then as the clock says.
constexpr uint64_t ProgressIntervalMs = 100;
void BringToTerminal(bool now) {
    uint64_t t = BackendNowMs();
    if (!now && t - lastDrawnMs < ProgressIntervalMs) return;
    lastDrawnMs = t;
    BackendWait(0);
}

void ShowWriting(TextEncoding read) {
    WriteText("Schreibe nun "_cp);
    WriteName(shownSource->shown);
    WriteText(" nach "_cp);
    WriteName(shownTarget->shown);
    EndLine();
    WriteText("Wandle TABs um und addiere den linken Rand ..."_cp);
    EndLine();
    WriteEncodingLine(read);
    EndLine();
    BringToTerminal(true);
}

void ShowProgress(uint64_t lines, uint64_t bytes) {
    ShowProgressRow(lines, bytes);
    BringToTerminal(false);
}

}  // namespace

bool WriteSelfListingFile(const RunFile& source, const RunFile& target, unsigned margin, uint8_t textColour,
                          uint8_t helpColour, TextReading* reading) {
    shownSource = &source;
    shownTarget = &target;
    firstDigitCell = -1;
    // The empty line that ends the current line of the text area stands
    // before the source is opened; a screen that ends the run clears it.
    EndLine();
    WriteOutcome outcome = WriteSelfListingAtPaths(source.path, target.path, {margin, textColour, helpColour, false},
                                                   {ShowWriting, ShowProgress});
    if (reading) *reading = outcome.reading;
    // The encoding line, then an empty one, then the progress row.
    if (outcome.failed != WriteStep::CreateTarget && outcome.failed != WriteStep::OpenSource)
        ShowStandInCount(outcome.reading, 2);
    switch (outcome.failed) {
    case WriteStep::Done:
        return true;
    case WriteStep::CreateTarget:
        ShowFileError("Ziel"_cp, source, target);
    case WriteStep::OpenSource:
        ShowFileError("Quell"_cp, source, target);
    default:
        ShowOperatorError(FileNotClosed);
        return false;
    }
}
