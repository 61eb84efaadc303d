#include "viewer/viewer_start.h"

#include "viewer/block_format.h"
#include "viewer/display_loop.h"
#include "viewer/file_layout.h"
#include "viewer/help.h"
#include "viewer/navigation.h"
#include "platform/core/backend.h"
#include "platform/core/exit_path.h"
#include "platform/core/heap.h"
#include "platform/core/pc_colours.h"
#include "platform/core/process.h"
#include "platform/core/system_files.h"
#include "platform/core/video_adapter.h"
#include "viewer/search.h"
#include "viewer/text_output.h"
#include "toolkit/console.h"
#include "toolkit/screen_utils.h"
#include "toolkit/string_utils.h"
#include "toolkit/toolkit_startup.h"
#include "toolkit/window_stack.h"

const char* ViewerOwnFile = nullptr;
CountedString<79> FileName;
uint8_t HelpLineColour = ColourAttribute(Black, LightGrey);

namespace {

constexpr unsigned MaxBarName = 40;  // room left in the status bar's 80 columns
constexpr int MinTerminalRows = 24;

// The heap: the window stack's buffers, the start-up screen and the search
// prompt's snapshot.
alignas(16) uint8_t HeapArena[48 * 1024];

unsigned long Length(const char* s) {
    unsigned long n = 0;
    while (s[n]) ++n;
    return n;
}

// The colour of both bars.
uint8_t BarColour() { return VideoSegment == 0xB800 ? HelpLineColour : ColourAttribute(Black, LightGrey); }

// The page's height in rows: the terminal's, within what the page can have.
int FittedRows() {
    int rows = BackendFitRows();
    return rows < MinTerminalRows ? ScreenRows : rows > MaxScreenRows ? MaxScreenRows : rows;
}

}  // namespace

// Drawing the key line again costs nothing when it stands: only changed
// cells reach the terminal.
void FitPageToTerminal() {
    int rows = FittedRows();
    BiosSetPageRows(rows);
    PageRows = rows - 2;
    // An End laid out from the file's end holds only the last rows its page
    // needed: a taller page at the end lays them out afresh.
    if (EndPending && TopRow + PageRows > RowsInBuffer) {
        RowsInBuffer = LayOutEnd(PageRows);
        TopRow = RowsInBuffer - PageRows;
    }
    WideBars = true;
    WindowMin = 0;  // the whole page is the text window
    WindowMax = (uint16_t)((rows - 1) << 8 | (ScreenColumns - 1));
    // The key line, its 76 characters and the rest of the row in the bar colour.
    PutText(0, rows - 1, BarColour(),
            "  F1 = Hilfe │ HOME = Anfang │ END = Ende │ BILD ↓↑ = Seite ↓↑ │ ESC = Quit.    "_cp);
    ScrollDown(0);
}

void DrawLineBox(int x1, int y1, int x2, int y2) {
    if (y2 <= y1 || x2 < x1) return;
    // Left corner or side, edge, right corner or side of each row.
    static constexpr uint8_t Top[] = {0xDA, 0xC4, 0xBF}, Side[] = {0xB3, 0, 0xB3}, Bottom[] = {0xC0, 0xC4, 0xD9};
    for (int row = y1; row <= y2; ++row) {
        const uint8_t* c = row == y1 ? Top : row == y2 ? Bottom : Side;
        MoveCursor(x1, row);
        WriteChar(c[0]);
        if (c[1])
            for (int x = x1 + 1; x < x2; ++x) WriteChar(c[1]);
        MoveCursor(x2, row);
        WriteChar(c[2]);
    }
}

void ShowMessageBox(StringRef text, int row) {
    if (text.len > 70) text.len = 70;
    int length = text.len;
    uint8_t kept = CurrentAttribute;
    int left = (78 - length) / 2, right = length / 2 + 42;
    CurrentAttribute = (uint8_t)((CurrentAttribute & 0x70) | 0x0F);
    uint16_t windowMin = WindowMin, windowMax = WindowMax;
    SetTextWindow(left, row - 1, right, row + 1);
    ClearWindow();
    WindowMin = windowMin;
    WindowMax = windowMax;
    WriteCentred(row, text);
    CurrentAttribute = (uint8_t)((CurrentAttribute & 0x70) | LightCyan);
    DrawLineBox(left, row - 1, right, row + 1);
    CurrentAttribute = kept;
}


void LoadDocument() {
    // The own file's path as the kernel names it, whole: a directory may be
    // far deeper than the message (255 characters) or the bar can show.
    char own[OwnPathLimit];
    const char* bytes = ViewerOwnFile ? ViewerOwnFile : own;
    unsigned long length = ViewerOwnFile ? Length(ViewerOwnFile) : OwnPathBytes(own, sizeof own);
    String path = Cp437FromUtf8(bytes, length);
    if (!length || !OpenOwnFile(ViewerOwnFile)) {
        WriteText("#### Fehler! \r\nDatei \""_cp);
        WriteText(path);
        WriteText("\" konnte nicht geöffnet werden oder\r\nfalsche Dosversion. (3.xx oder höher)\r\n"_cp);
        AlarmBeep();
        ExitProgram(1);
    }
    // Into a pipe or a file the document goes as text, and the run ends.
    if (!BackendOutputIsTerminal()) WriteDocumentText();

    // A file too short to hold the colour bytes shows its (empty) document
    // grey on black, with black on grey bars.
    uint8_t colours[2];
    TextColour = ColourAttribute(LightGrey, Black);
    HelpLineColour = ColourAttribute(Black, LightGrey);
    if (ReadOwnFile(colours, 2, TextColourOffset) == 2) {
        TextColour = colours[0];
        HelpLineColour = colours[1];
    }
    long fileSize = (long)OwnFileSize();

    ResetWindows();
    // The name, from the path's last part.
    unsigned long name = PathNameStart(bytes, length);
    FileName.Assign(Cp437FromUtf8(bytes + name, length - name));
    if (FileName.len > MaxBarName) FileName.len = MaxBarName;

    SetColourTextMode();
    CurrentAttribute = BarColour();
    WriteText("Brevikon │ "_cp);
    // The name's characters as glyphs, right after the label's 11: a CR or
    // LF in it moves nothing.
    PutText(11, 0, CurrentAttribute, FileName);
    MoveCursor(12 + FileName.len, 1);
    WriteText(" │ "_cp);
    WriteText(FormatGrouped(fileSize));
    WriteText(" Bytes"_cp);
    ClearToEndOfRow();
    FitPageToTerminal();
    CurrentAttribute = ColourAttribute(White, Black);
    SetBackColour(Cyan);
    ShowMessageBox("Bitte warten, initialisieren"_cp, 13);

    ResetBlocks((uint64_t)fileSize);
    CurrentBlock = 1;  // so that GoHome formats afresh
    CurrentAttribute = ColourAttribute(White, Black);
    GoHome();
}

int ViewerMain(int argc, char**) {
    ToolkitStart(HeapArena, sizeof HeapArena);
    if (argc > 1) {
        ShowParameterNotice();
        ExitProgram(0);
    }
    ScreenSnapshot* start = (ScreenSnapshot*)HeapGet(sizeof(ScreenSnapshot));
    SaveScreen(*start);
    SearchTerm.len = 0;
    LoadDocument();
    DisplayLoop();
    EndRun(*start);
}
