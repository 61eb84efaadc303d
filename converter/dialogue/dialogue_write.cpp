#include "converter/dialogue/dialogue_write.h"

#include "converter/dialogue/encoding_progress.h"
#include "converter/writer/self_listing_file.h"
#include "dialogs/operator_error.h"
#include "platform/core/backend.h"
#include "platform/core/control_bytes.h"
#include "platform/core/video_adapter.h"
#include "toolkit/console.h"

namespace {

constexpr int16_t FileNotClosed = 15;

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

// The progress lines of the dialogue, once source and target are open.
const RunFile* shownSource;
const RunFile* shownTarget;
bool writingShown;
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
    writingShown = true;
    BringToTerminal(true);
}

void ShowProgress(uint64_t lines, uint64_t bytes) {
    ShowProgressRow(lines, bytes);
    BringToTerminal(false);
}

}  // namespace

WriteOutcome WriteSelfListingFile(const RunFile& source, const RunFile& target, unsigned margin, uint8_t textColour,
                                  uint8_t helpColour) {
    shownSource = &source;
    shownTarget = &target;
    firstDigitCell = -1;
    writingShown = false;
    // The empty line that ends the current line of the text area stands
    // before the source is opened; a screen that ends the run clears it.
    EndLine();
    WriteOutcome outcome = WriteSelfListingAtPaths(source.path, target.path, {margin, textColour, helpColour, false},
                                                   {ShowWriting, ShowProgress});
    // The encoding line, then an empty one, then the progress row.
    if (writingShown) ShowStandInCount(outcome.reading, 2);
    switch (outcome.failed) {
    case WriteStep::Done:
        return outcome;
    case WriteStep::CreateTarget:
        ShowFileError("Ziel"_cp, source, target);
    case WriteStep::OpenSource:
        ShowFileError("Quell"_cp, source, target);
    default:
        ShowOperatorError(FileNotClosed);
        return outcome;
    }
}
