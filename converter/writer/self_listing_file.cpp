#include "converter/writer/self_listing_file.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "converter/encoding/source_text.h"
#include "converter/writer/line_splitter.h"
#include "converter/writer/viewer_machine.h"
#include "platform/core/byte_vectors.h"
#include "platform/core/control_bytes.h"
#include "platform/files/dos_files.h"

namespace {

// Behind the last line: an empty one and the end line.
constexpr char DocumentEnd[] = "\r\n--Ende--\r\n";

uint8_t viewerArea[ViewerAreaSize];

void BuildViewerArea(uint8_t textColour, uint8_t helpColour) {
    const ViewerImage& image = WrittenViewerImage();
    memcpy(viewerArea, image.bytes, image.size);
    memset(viewerArea + image.size, ' ', TextColourOffset - image.size);
    viewerArea[TextColourOffset] = textColour;
    viewerArea[HelpColourOffset] = helpColour;
}

// The lines and source bytes read so far, told to the caller's progress
// report after every stretch of the source.
struct Progress {
    WriteProgress report;
    uint64_t bytes = 0;
    bool reachedEnd = false;  // the source was read to its physical end

    // The line under way, if any, counts as begun.
    void Show(const LineSplitter& lines) {
        if (report) report(lines.lines + (lines.inLine ? 1 : 0), bytes);
    }
};

// The layout of cut lines: every source line becomes the margin and the
// first characters of the line, up to 80 in all, then CR LF; the characters
// past the 80th column are dropped. Output goes straight into the target's
// write buffer, reserved a stretch at a time.
struct CutLayout {
    CutLayout(DosFile& target, unsigned margin) : target(target), margin(margin), keep(OutputLineWidth - margin) {}

    bool Start() { return Reserve(); }
    bool BeginLine() {
        if (o > outLimit) {
            CommitBuffered(target, (size_t)(o - out));
            if (!Reserve()) return false;
        }
        Store16(o, Splat16(' '));
        Store16(o + 16, Splat16(' '));
        o += margin;
        kept = 0;
        return true;
    }
    void Characters(const uint8_t* data, size_t size) {
        size_t take = size < keep - kept ? size : keep - kept;
        for (size_t i = 0; i < take; i += 16) Store16(o + i, Blanked(Load16(data + i)));
        o += take;
        kept += (unsigned)take;
    }
    // A form that would cross the 80th column is left out, with the rest.
    void Form(const uint8_t* codes, unsigned count) {
        if (kept + count > keep) {
            kept = keep;
            return;
        }
        memcpy(o, codes, count);
        o += count;
        kept += count;
    }
    void EndLine() {
        o[0] = CarriageReturn;
        o[1] = LineFeed;
        o += 2;
    }
    void EndDocument() {
        memcpy(o, DocumentEnd, sizeof DocumentEnd - 1);
        o += sizeof DocumentEnd - 1;
        CommitBuffered(target, (size_t)(o - out));
    }

    // One line needs at most the margin, 80 characters and CR LF, and its
    // 16-byte stores may run 16 bytes past that.
    static constexpr size_t OutputStretch = 1u << 16;
    static constexpr size_t LineRoom = 128;

    bool Reserve() {
        out = o = ReserveBuffered(target, OutputStretch);
        outLimit = out + OutputStretch - LineRoom;
        return out != nullptr;
    }

    DosFile& target;
    unsigned margin;
    unsigned keep;           // characters of a line that reach the output
    unsigned kept = 0;       // characters of the current line already in the output
    uint8_t* out = nullptr;  // the reserved stretch, o the next byte in it
    uint8_t* o = nullptr;
    uint8_t* outLimit = nullptr;
};

// The layout of continued lines: a line longer than the row has room for
// goes on in the next rows, each with the margin again. A row that fills up
// is broken behind its last blank, and that blank is dropped; a row without
// a blank is broken at its end. Nothing of a line is lost.
struct WrappedLayout {
    WrappedLayout(DosFile& target, unsigned margin) : target(target), margin(margin), keep(OutputLineWidth - margin) {
        memset(marginCells, ' ', sizeof marginCells);
    }

    bool Start() { return true; }
    bool BeginLine() {
        filled = 0;
        return true;
    }
    void Characters(const uint8_t* data, size_t size) {
        for (size_t i = 0; i < size; ++i) {
            uint8_t c = Blanked(data[i]);
            if (filled == keep && (c == ' ' || !BreakBehindBlank())) {
                // The row breaks at its end; a blank right behind it is the break.
                WriteRow(filled);
                filled = 0;
                if (c == ' ') continue;
            }
            row[filled++] = c;
        }
    }
    // A form goes whole onto the next row when it does not fit this one:
    // the row breaks behind its last blank, or else at its end.
    void Form(const uint8_t* codes, unsigned count) {
        if (filled + count > keep) BreakBehindBlank();
        if (filled + count > keep) {
            WriteRow(filled);
            filled = 0;
        }
        memcpy(row + filled, codes, count);
        filled += count;
    }
    // Breaks the row behind its last blank, which is dropped, and carries
    // what follows it into the next row; false when the row has no blank but
    // at its start to break at.
    bool BreakBehindBlank() {
        unsigned blank = filled;
        while (blank > 0 && row[blank - 1] != ' ') --blank;
        if (blank <= 1) return false;
        WriteRow(blank - 1);
        filled -= blank;
        memmove(row, row + blank, filled);
        return true;
    }
    void EndLine() { WriteRow(filled); }
    void EndDocument() { WriteBuffered(target, DocumentEnd, sizeof DocumentEnd - 1); }

    void WriteRow(unsigned count) {
        WriteBuffered(target, marginCells, margin);
        WriteBuffered(target, row, count);
        WriteBuffered(target, "\r\n", 2);
    }

    DosFile& target;
    unsigned margin;
    unsigned keep;  // characters of a row behind the margin
    uint8_t marginCells[MaxMargin];
    uint8_t row[OutputLineWidth];
    unsigned filled = 0;
};

// The text of the source in the layout, then the empty line and the end
// line; stops at the first failure of reading or writing.
template <class Layout>
void ConvertText(DosFile& source, TextReading& reading, Layout& layout, Progress& progress) {
    if (!layout.Start()) return;
    LineSplitter lines;
    lines.forms = reading.encoding != TextEncoding::Cp437;
    while (!lines.textEnded) {
        TextStretch stretch = NextTextStretch(source, reading);
        if (source.error) return;
        // Also at the end: a byte-order mark alone gives no text, but it was read.
        progress.bytes = stretch.sourceBytes;
        progress.reachedEnd = stretch.size == 0;
        if (stretch.size == 0) break;
        if (!SplitLines(lines, stretch.data, stretch.size, layout)) return;
        progress.Show(lines);
    }
    EndLines(lines, layout);
    layout.EndDocument();
    progress.Show(lines);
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
bool SameFile(DosFile& a, DosFile& b) {
    struct stat sa, sb;
    return fstat(a.handle, &sa) == 0 && fstat(b.handle, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// A source whose reading ended before the size it had at the opening: cut
// short by another program meanwhile when it is smaller now, which gives a
// document without its end and so no conversion. A file that reports more
// bytes than it holds (the files of /sys say 4096) still has that size, and
// what it held is its text.
bool Shrank(DosFile& source, int64_t sizeAtOpening) {
    struct stat st;
    return fstat(source.handle, &st) != 0 || (int64_t)st.st_size < sizeAtOpening;
}

// Once every byte is written out: the room beyond the file's size goes.
void GiveBackUnusedRoom(DosFile& target) {
    struct stat st;
    if (target.error == 0 && fstat(target.handle, &st) == 0 && ftruncate(target.handle, st.st_size) != 0)
        target.error = DosErrorFromErrno(errno, true);
}

// Standard input or output as the file: a copy of its descriptor, so that
// closing the file leaves the stream itself open.
void OpenStandardStream(DosFile& f, int stream) {
    f.handle = fcntl(stream, F_DUPFD_CLOEXEC, 0);
    if (f.handle < 0) f.error = DosErrorFromErrno(errno, stream == STDOUT_FILENO);
}

}  // namespace

WriteOutcome WriteSelfListingAtPaths(const std::string& sourcePath, const std::string& targetPath,
                                     const TextLayout& layout, const WriteReports& reports) {
    // Standard output is taken first: were it closed, the source would be
    // opened on its number.
    DosFile target;
    bool toOutput = targetPath == StandardStreamPath;
    if (toOutput) OpenStandardStream(target, STDOUT_FILENO);
    if (target.error) return {WriteStep::CreateTarget, target.error};

    DosFile source;
    bool fromInput = sourcePath == StandardStreamPath;
    if (fromInput) {
        OpenStandardStream(source, STDIN_FILENO);
    } else {
        OpenForReadingAtPath(source, sourcePath);
        RequireOrdinaryFile(source);
    }
    // Standard input may stand anywhere in a file: no size to hold it to.
    int64_t sourceSize = fromInput ? -1 : FileSize(source);
    if (source.error) return {WriteStep::OpenSource, source.error};
    TextReading reading;
    BeginSourceText(source, layout.encoding, reading);
    if (source.error) return {WriteStep::ReadSource, source.error, reading};

    TemporaryFile temporary;
    if (!toOutput) CreateTemporaryFileAtPath(target, targetPath, temporary, layout.replaceReadOnly);
    if (target.error) return {WriteStep::CreateTarget, target.error, reading};
    // Emptied in place, the target would take the text it is being written from.
    if (temporary.inPlace && SameFile(source, target)) {
        DiscardTemporaryFile(target, temporary);
        return {WriteStep::CreateTarget, DosError::AccessDenied, reading};
    }
    StartReplacement(target, temporary);
    bool damagedByFailure = temporary.inPlace;

    BuildViewerArea(layout.textColour, layout.helpColour);
    WriteBytes(target, viewerArea, ViewerAreaSize);
    // A failed write of the viewer area counts like a failed write of the
    // lines: nothing more is written and the old target stays.
    if (target.error) {
        WriteOutcome outcome{WriteStep::WriteTarget, target.error, reading, damagedByFailure};
        DiscardTemporaryFile(target, temporary);
        return outcome;
    }
    if (reports.opened) reports.opened(reading.encoding);

    Progress progress{reports.progress};
    bool reserved = !toOutput && ReserveRoomForText(target, source);
    unsigned margin = layout.margin < MaxMargin ? layout.margin : MaxMargin;
    if (layout.wrap) {
        WrappedLayout wrapped(target, margin);
        ConvertText(source, reading, wrapped, progress);
    } else {
        CutLayout cut(target, margin);
        ConvertText(source, reading, cut, progress);
    }
    // The last bytes are written here, so that a failure to write them is
    // told as a failed write, not as a failed replacement.
    FlushFile(target);
    if (reserved && target.error == 0) GiveBackUnusedRoom(target);
    if (source.error == 0 && progress.reachedEnd && (int64_t)progress.bytes < sourceSize && Shrank(source, sourceSize))
        source.error = DosError::DiskReadError;

    CloseFile(source);
    WriteOutcome outcome{WriteStep::Done, 0, reading};
    if (source.error) outcome = {WriteStep::ReadSource, source.error, reading, damagedByFailure};
    else if (target.error) outcome = {WriteStep::WriteTarget, target.error, reading, damagedByFailure};
    if (outcome.failed != WriteStep::Done) {
        DiscardTemporaryFile(target, temporary);
        return outcome;
    }
    if (toOutput) {
        CloseFile(target);
        if (target.error) return {WriteStep::WriteTarget, target.error, reading};
    } else if (uint16_t error = CommitTemporaryFile(target, temporary)) {
        return {WriteStep::ReplaceTarget, error, reading, damagedByFailure};
    }
    return outcome;
}
