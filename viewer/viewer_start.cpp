#include "viewer/viewer_start.h"

#include "viewer/block_format.h"
#include "viewer/display_loop.h"
#include "viewer/file_layout.h"
#include "viewer/help.h"
#include "viewer/navigation.h"
#include "viewer/page_layout.h"
#include "platform/core/backend.h"
#include "platform/core/exit_path.h"
#include "platform/core/heap.h"
#include "platform/core/pc_colours.h"
#include "platform/core/process.h"
#include "platform/core/system_files.h"
#include "platform/core/video_adapter.h"
#include "viewer/search.h"
#include "viewer/viewer_state.h"
#include "viewer/text_output.h"
#include "toolkit/console.h"
#include "toolkit/screen_utils.h"
#include "toolkit/string_utils.h"
#include "toolkit/toolkit_startup.h"
#include "toolkit/window_stack.h"

namespace {

constexpr unsigned MaxBarName = 40;  // room left in the status bar's 80 columns

unsigned long Length(const char* s) {
    unsigned long n = 0;
    while (s[n]) ++n;
    return n;
}

}  // namespace

void LoadDocument() {
    // The own file's path as the kernel names it, whole: a directory may be
    // far deeper than the message (255 characters) or the bar can show.
    char own[OwnPathLimit];
    const char* bytes = Viewer.OwnFile ? Viewer.OwnFile : own;
    unsigned long length = Viewer.OwnFile ? Length(Viewer.OwnFile) : OwnPathBytes(own, sizeof own);
    String path = Cp437FromUtf8(bytes, length);
    if (!length || !OpenOwnFile(Viewer.OwnFile)) {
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
    Viewer.TextColour = ColourAttribute(LightGrey, Black);
    Viewer.HelpLineColour = ColourAttribute(Black, LightGrey);
    if (ReadOwnFile(colours, 2, TextColourOffset) == 2) {
        Viewer.TextColour = colours[0];
        Viewer.HelpLineColour = colours[1];
    }
    // 64 bits where long has 32 (DOS): a file of FAT32 may hold up to 4 GiB.
    int64_t fileSize = OwnFileSize();

    ResetWindows();
    // The name, from the path's last part.
    unsigned long name = PathNameStart(bytes, length);
    Viewer.FileName.Assign(Cp437FromUtf8(bytes + name, length - name));
    if (Viewer.FileName.len > MaxBarName) Viewer.FileName.len = MaxBarName;

    SetColourTextMode();
    CurrentAttribute = BarColour();
    WriteText("Brevikon │ "_cp);
    // The name's characters as glyphs, right after the label's 11: a CR or
    // LF in it moves nothing.
    PutText(11, 0, CurrentAttribute, Viewer.FileName);
    MoveCursor(12 + Viewer.FileName.len, 1);
    WriteText(" │ "_cp);
    WriteText(FormatGrouped(fileSize));
    WriteText(" Bytes"_cp);
    ClearToEndOfRow();
    FitPageToTerminal();
    CurrentAttribute = ColourAttribute(White, Black);
    SetBackColour(Cyan);
    ShowMessageBox("Bitte warten, initialisieren"_cp, 13);

    ResetBlocks((uint64_t)fileSize);
    Viewer.CurrentBlock = 1;  // so that GoHome formats afresh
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
    Viewer.SearchTerm.len = 0;
    LoadDocument();
    DisplayLoop();
    EndRun(*start);
}
