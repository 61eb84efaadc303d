// The self-listing file (its layout in viewer/file_layout.h): the Viewer's
// image, blank filler, the two colour bytes, then the document text, each
// line shifted right by the margin, cleared of the control codes 14 to 31 and
// cut to 80 columns, followed by an empty line and "--Ende--".
#pragma once
#include <stdint.h>
#include <string>
#include "converter/encoding/text_encoding.h"
#include "platform/core/counted_string.h"
#include "viewer/file_layout.h"

inline constexpr unsigned OutputLineWidth = 80;
// The widest left margin, in columns: the limit of the margin answer, of the
// settings record and of the writer.
inline constexpr unsigned MaxMargin = 20;

// What a write is told to do beside the two names.
struct TextLayout {
    unsigned margin;  // blanks in front of every row, at most MaxMargin
    uint8_t textColour;
    uint8_t helpColour;
    bool wrap;  // continue long lines on further rows instead of cutting them
    TextEncoding encoding = TextEncoding::Detect;  // what the source is read in
    bool replaceReadOnly = false;  // an existing target the user may not write is replaced too
};

// The path that stands for standard input as the source and for standard
// output as the target, as in most Unix tools.
inline constexpr char StandardStreamPath[] = "-";

// The step at which a write stopped, with the DOS error code of the failure.
enum class WriteStep : uint8_t {
    Done,
    CreateTarget,  // the new file for the target could not be created
    OpenSource,    // also a source that is no ordinary file (a device, a pipe)
    ReadSource,    // also a source that another program cut short meanwhile
    WriteTarget,   // also a disk that filled up
    ReplaceTarget,  // the finished file could not be closed or take the target's place
};
struct WriteOutcome {
    WriteStep failed;
    uint16_t error;
    TextReading reading = {};  // the encoding read and the stand-ins written, once the source was read
    // The failure came after a target written in place had been emptied: the
    // old target is gone, and what stands there is no complete file.
    bool targetDamaged = false;
};

// Told the lines begun (read, and the one under way) and the source bytes
// read so far, after every stretch of the source and once at the end.
using WriteProgress = void (*)(uint64_t lines, uint64_t sourceBytes);
// What a caller shows while a file is written; either may be null.
struct WriteReports {
    void (*opened)(TextEncoding read);  // source and target are open, the lines follow
    WriteProgress progress;
};

// Writes the target from the source without showing anything itself: the
// one writer of the dialogue (converter/dialogue/dialogue_write.h) and of
// batch mode. The source is opened and its first stretch read before the
// target is touched. The new file is written beside the target and replaces
// it only when everything went well; after a failure nothing of it is left
// and the old target stays (platform/files/dos_files.h: TemporaryFile). A
// target in a directory the user may not write is written in place: a
// failure after the writing began leaves it damaged (targetDamaged), and a
// target that is the source itself is not written there at all.
// The lines follow the rules of converter/writer/line_splitter.h.
// The paths are real ones, used as they stand: of two names that differ only
// in case, the one the user named. StandardStreamPath reads standard input,
// whatever it is (a pipe too), or writes standard output, where a failure
// cannot take back what was written.
WriteOutcome WriteSelfListingAtPaths(const std::string& sourcePath, const std::string& targetPath,
                                     const TextLayout& layout, const WriteReports& reports);
