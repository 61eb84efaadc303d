#include "dialogs/file_selector.h"

#include <vector>

#include "dialogs/edit_keys.h"
#include "platform/core/backend.h"
#include "platform/core/control_bytes.h"
#include "platform/files/dos_directories.h"
#include "platform/files/dos_names.h"
#include "platform/core/heap.h"
#include "platform/core/key_codes.h"
#include "platform/core/pc_colours.h"
#include "platform/core/timing.h"
#include "platform/core/video_adapter.h"
#include "toolkit/console.h"
#include "toolkit/screen_utils.h"
#include "toolkit/string_utils.h"
#include "toolkit/window_stack.h"

namespace {

constexpr int MaxEntries = 240;
constexpr uint8_t NameColumns = 12;
constexpr uint8_t MarkAttribute = ColourAttribute(Black, LightGrey);  // not adapted
constexpr uint8_t ListColour = Yellow;  // on blue
// The last shown cell of a name too long for its column.
constexpr uint8_t NameGoesOn = 175;  // »

// One line of the list.
struct FileListEntry {
    CountedString<15> Name;  // as the name column shows it
    int64_t Size;
    CountedString<12> DateText;
};

struct FileSelectorState {
    CountedString<12> Mask;
    uint8_t Left, Top, Rows;
    FileListEntry* Entries;
    int16_t EntryCount;
    int16_t Selected;  // 1-based
    uint8_t CursorRow;
    uint8_t Key;
    bool Steering;
    std::string StartDirectory;  // real paths: a name with characters code page
    std::string EndDirectory;    // 437 lacks is found again only by its bytes
    uint8_t DriveLetter;
    ScreenSnapshot* Snapshot;
};

FileSelectorState Selector;
// The whole name of each entry as the file system has it: what a choice
// gives back and what the directory mode changes into. Two names may show
// alike (日本 and 中国 both as ¿¿), so the real bytes decide. Beside the entry table, so that the table keeps the
// size the heap is checked for.
std::vector<std::string> RealNames;

const StringRef MonthNames[12] = {"Jan"_cp, "Feb"_cp, "Mär"_cp, "Apr"_cp, "Mai"_cp, "Jun"_cp,
                            "Jul"_cp, "Aug"_cp, "Sep"_cp, "Okt"_cp, "Nov"_cp, "Dez"_cp};

FileListEntry& Entry(int index) { return Selector.Entries[index - 1]; }
std::string& RealName(int index) { return RealNames[(size_t)index - 1]; }

String PadRight(StringRef text, uint8_t width) {
    String s;
    s.Assign(text);
    while (s.len < width) s.Append(' ');
    return s;
}

// The characters that writing would act on instead of showing them.
bool ActsWhenWritten(uint8_t c) { return c == Bell || c == Backspace || c == LineFeed || c == CarriageReturn; }

CountedString<15> ListedName(StringRef text) {
    CountedString<15> s;
    s.len = 0;
    for (unsigned i = 0; i < text.len && s.len < NameColumns; ++i) s.Append(ActsWhenWritten(text.ch[i]) ? NameStandIn : text.ch[i]);
    if (text.len > NameColumns) s.ch[NameColumns - 1] = NameGoesOn;
    return s;
}

String Slice(StringRef text, unsigned from, unsigned count) {
    String s;
    s.len = 0;
    for (unsigned i = from; i < text.len && i < from + count; ++i) s.Append(text.ch[i]);
    return s;
}

// The file-list form of a name: blanks in front of the last dot so that it
// stands at position 9. A base name longer than eight characters before an
// extension of one to three is cut with a mark and keeps the extension in
// place; every other name that does not fit twelve columns is cut with a mark
// in the twelfth.
CountedString<15> FileListName(StringRef name) {
    int dot = 0;  // 1-based position of the last dot
    for (int i = name.len; i >= 1; --i)
        if (name.ch[i - 1] == '.') {
            dot = i;
            break;
        }
    int extension = dot ? name.len - dot : 0;
    String s;
    if (dot >= 2 && dot <= 9) {
        s = Slice(name, 0, (unsigned)dot - 1);
        s = PadRight(s, 8);
        s.Append(Slice(name, (unsigned)dot - 1, 255));
    } else if (dot > 9 && extension >= 1 && extension <= 3) {
        s = Slice(name, 0, 7);
        s.Append(NameGoesOn);
        s.Append(Slice(name, (unsigned)dot - 1, 255));
    } else {
        s = PadRight(name, NameColumns);
    }
    return ListedName(s);
}

void AppendDigits(String& s, unsigned value, int digits, uint8_t fill) {
    uint8_t text[10];
    for (int i = digits - 1; i >= 0; --i) {
        text[i] = value || i == digits - 1 ? (uint8_t)('0' + value % 10) : fill;
        value /= 10;
    }
    s.Append(StringRef{text, (uint8_t)digits});
}

// "dd. Mon yyyy", the day right-aligned.
CountedString<12> DateText(const FoundFile& f) {
    String s;
    s.len = 0;
    AppendDigits(s, f.day, 2, ' ');
    s.Append(". "_cp);
    s.Append(f.month >= 1 && f.month <= 12 ? MonthNames[f.month - 1] : "???"_cp);
    s.Append(' ');
    AppendDigits(s, f.year, 4, '0');
    CountedString<12> text;
    text.Assign(s);
    return text;
}

// The size column: grouped bytes, or where they would not fit its nine
// places, grouped kilo-, mega-, giga- or terabytes.
String SizeText(int64_t size) {
    static const StringRef Units[] = {""_cp, " KB"_cp, " MB"_cp, " GB"_cp, " TB"_cp};
    String s;
    for (const StringRef& unit : Units) {
        s = FormatGrouped(size);
        s.Append(unit);
        if (s.len <= 9) break;
        size /= 1000;
    }
    return PadLeft(s, 9);
}

void SetEntry(int index, StringRef listed, int64_t size, StringRef dateText, const FoundFile* found) {
    FileListEntry& e = Entry(index);
    e.Name.Assign(listed);
    e.Size = size;
    e.DateText.Assign(dateText);
    RealName(index) = found ? found->realName : std::string();
}

void SetPlaceholder(StringRef text) {
    SetEntry(1, ""_cp, 0, text, nullptr);
    Selector.EntryCount = 1;
}

// The frame, in light cyan on the background the caller set.
void DrawSelectorFrame() {
    uint8_t attribute = CurrentAttribute;
    SetTextColour(LightCyan);
    String line;
    line.Assign("┌──────────────────("_cp);
    line.Append(Selector.DriveLetter);
    line.Append(")──────────────────┐"_cp);
    MoveCursor(Selector.Left, Selector.Top);
    WriteText(line);
    String middle;
    middle.Assign("│"_cp);
    middle.Append(PadRight(""_cp, 39));
    middle.Append("│"_cp);
    for (int row = 1; row <= Selector.Rows; ++row) {
        MoveCursor(Selector.Left, Selector.Top + row);
        WriteText(middle);
    }
    MoveCursor(Selector.Left, Selector.Top + Selector.Rows + 1);
    WriteText("└──────[V]──Ver.wechseln──────[ESC]─────┘"_cp);
    CurrentAttribute = attribute;
}

void ReadFileList() {
    Selector.EntryCount = 0;
    DirectorySearch search;
    uint16_t status = FindFirst(Selector.Mask, ReadOnlyAttribute | HiddenAttribute | SystemAttribute | ArchiveAttribute, search);
    while (status == 0) {
        if (Selector.EntryCount == MaxEntries) {
            WriteText("Überlauf!"_cp);
            WriteChar(7);
            break;
        }
        const FoundFile& f = search.found;
        ++Selector.EntryCount;
        SetEntry(Selector.EntryCount, FileListName(f.name), f.size, DateText(f), &f);
        status = FindNext(search);
    }
    if (Selector.EntryCount == 0) SetPlaceholder("0 Files"_cp);
}

void ReadDirectoryList() {
    ClearWindow();
    Selector.EntryCount = 0;
    DirectorySearch search;
    uint16_t status = FindFirst("*.*"_cp, AnyFileAttribute, search);
    while (status == 0 && Selector.EntryCount < MaxEntries) {
        const FoundFile& f = search.found;
        if (f.attributes & DirectoryAttribute) {
            ++Selector.EntryCount;
            SetEntry(Selector.EntryCount, ListedName(f.name), 0, "Dircetory"_cp, &f);
        }
        status = FindNext(search);
    }
    if (Selector.EntryCount == 0) SetPlaceholder("Kein Dir"_cp);
    FileListEntry& first = Entry(1);
    if (first.Name.len == 1 && first.Name.ch[0] == '.') {
        // "." stands for the root; the mark starts on "..".
        first.Name.Assign("\\"_cp);
        RealName(1).assign(1, '/');
        if (Selector.EntryCount >= 2) {
            Selector.Selected = 2;
            Selector.CursorRow = 2;
        }
    } else {
        Selector.Selected = 1;
    }
    for (int i = 1; i <= Selector.EntryCount; ++i) Entry(i).Name.Assign(PadRight(Entry(i).Name, NameColumns));
}

// Writes the list line of an entry on a list row. A page shows sizes above 0
// only; a line that scrolls in shows 0 as well.
void WriteListLine(int index, int row, bool showZeroSize) {
    const FileListEntry& e = Entry(index);
    String line = PadRight(e.Name, NameColumns);
    line.len = NameColumns;
    line.Append("   "_cp);
    line.Append(e.DateText);
    line.Append(' ');
    if (e.Size > 0 || (showZeroSize && e.Size == 0)) line.Append(SizeText(e.Size));
    MoveCursor(2, row);
    WriteText(line);
}

void DrawListPage() {
    SetTextWindow(Selector.Left + 1, Selector.Top + 1, Selector.Left + 39, Selector.Top + Selector.Rows);
    ClearWindow();
    int last = Selector.EntryCount < Selector.Rows ? Selector.EntryCount : Selector.Rows;
    for (int i = 1; i <= last; ++i) WriteListLine(i, i, false);
}

// Moves the rows of the current text window by one: up (the first row goes,
// a blank row comes in at the bottom) or down (the last row goes, a blank row
// comes in at the top).
void ScrollList(bool up) {
    int left = WindowMin & 0xFF, right = WindowMax & 0xFF;
    int top = WindowMin >> 8, bottom = WindowMax >> 8;
    int width = right - left + 1;
    uint16_t blank = (uint16_t)(CurrentAttribute << 8 | ' ');
    if (up) {
        for (int row = top; row < bottom; ++row)
            for (int i = 0; i < width; ++i) VideoCell(row * ScreenColumns + left + i) = VideoCell((row + 1) * ScreenColumns + left + i);
        for (int i = 0; i < width; ++i) VideoCell(bottom * ScreenColumns + left + i) = blank;
    } else {
        for (int row = bottom; row > top; --row)
            for (int i = 0; i < width; ++i) VideoCell(row * ScreenColumns + left + i) = VideoCell((row - 1) * ScreenColumns + left + i);
        for (int i = 0; i < width; ++i) VideoCell(top * ScreenColumns + left + i) = blank;
    }
    BackendPageTouched();
}

void WriteSelectedName(uint8_t attribute) {
    uint8_t listAttribute = CurrentAttribute;
    CurrentAttribute = attribute;
    MoveCursor(2, Selector.CursorRow);
    WriteText(Entry(Selector.Selected).Name);
    CurrentAttribute = listAttribute;
}

void NavigateList() {
    for (;;) {
        WriteSelectedName(MarkAttribute);
        ReadEditKey(Selector.Key, Selector.Steering);
        Tone(3000);
        WriteSelectedName(CurrentAttribute);
        Silence();
        uint8_t key = Selector.Key;
        if (Selector.Steering) {
            int rows = Selector.Rows;
            switch (key) {
                case KeyDown:
                    if (Selector.Selected < Selector.EntryCount) {
                        ++Selector.Selected;
                        if (++Selector.CursorRow > rows) {
                            Selector.CursorRow = (uint8_t)rows;
                            ScrollList(true);
                            WriteListLine(Selector.Selected, rows, true);
                        }
                    }
                    break;
                case KeyUp:
                    if (Selector.Selected > 1) {
                        --Selector.Selected;
                        if (--Selector.CursorRow < 1) {
                            Selector.CursorRow = 1;
                            ScrollList(false);
                            WriteListLine(Selector.Selected, 1, true);
                        }
                    }
                    break;
                case KeyPgUp:
                    Selector.Selected = (int16_t)(Selector.Selected - Selector.CursorRow + 1);
                    Selector.CursorRow = 1;
                    break;
                case KeyPgDn:
                    Selector.Selected = (int16_t)(Selector.Selected + rows - Selector.CursorRow);
                    Selector.CursorRow = (uint8_t)rows;
                    if (Selector.Selected > Selector.EntryCount) {
                        Selector.CursorRow = (uint8_t)(rows - (Selector.Selected - Selector.EntryCount));
                        Selector.Selected = Selector.EntryCount;
                    }
                    break;
            }
        }
        bool plain = !Selector.Steering;
        if ((plain && (key == KeyEnter || key == 'V' || key == 'v')) || key == KeyEscape || (Selector.Steering && key == KeyCtrlF10)) return;
    }
}

void RunDirectoryMode() {
    do {
        Selector.Selected = 1;
        Selector.CursorRow = 1;
        ReadDirectoryList();
        DrawListPage();
        Tone(440);
        Pause(10);
        Silence();
        NavigateList();
        // The real name, blanks and all; the placeholder's is empty. A
        // refused change lists the same directory again.
        if (Selector.Key != KeyEscape && !RealName(Selector.Selected).empty()) ChangeDirectoryToPath(RealName(Selector.Selected));
    } while (Selector.Key != KeyEscape);
    Selector.Key = 0;
}

// The directory and the name joined with "/", unless the directory already
// ends with one (the root "/").
std::string JoinPath(const std::string& directory, const std::string& name) {
    return !directory.empty() && directory.back() == '/' ? directory + name : directory + "/" + name;
}

void RefusalTone() {
    Tone(440);
    Pause(50);
    Silence();
}

}  // namespace

String SelectFile(StringRef mask, uint8_t left, uint8_t top, uint8_t rows, std::string* realPath) {
    FileSelectorState& s = Selector;
    s.Mask.Assign(mask);
    s.Left = left;
    s.Top = top;
    s.Rows = rows;
    s.Snapshot = (ScreenSnapshot*)HeapGet(sizeof(ScreenSnapshot));
    SaveScreen(*s.Snapshot);
    s.StartDirectory = CurrentDirectoryPath();
    s.DriveLetter = s.StartDirectory.empty() ? '/' : (uint8_t)s.StartDirectory[0];
    String result;
    result.len = 0;
    std::string chosen;

    SetTextColour(White);
    SetBackColour(Blue);
    DrawSelectorFrame();
    SetTextColour(ListColour);

    s.Entries = (FileListEntry*)HeapGet(MaxEntries * sizeof(FileListEntry));
    RealNames.assign(MaxEntries, std::string());

    if (LastKey != KeyEscape) {
        // The drive again in light red; the cursor stays behind it, where a
        // first overflow notice appears. There is no other drive to go to.
        SetTextColour(LightRed);
        MoveCursor(s.Left + 20, s.Top);
        WriteChar(s.DriveLetter);
        SetTextColour(ListColour);

        do {
            ReadFileList();
            s.CursorRow = 1;
            DrawListPage();
            s.Selected = 1;
            s.CursorRow = 1;
            NavigateList();
            if (!s.Steering && (s.Key == 'V' || s.Key == 'v')) RunDirectoryMode();
            SetTextWindow(1, 1, 80, 25);
            s.EndDirectory = CurrentDirectoryPath();
            if (s.Key == KeyEnter) {
                chosen = JoinPath(s.EndDirectory, RealName(s.Selected));
                if (ShownLength(chosen) <= 255) {
                    result = Utf8ToCp437(chosen);
                } else {
                    // The whole name would not fit an answer: no choice.
                    RefusalTone();
                    s.Key = 0;
                }
            }
        } while (s.Key != KeyEnter && s.Key != KeyEscape);

        ChangeDirectoryToPath(s.StartDirectory);
        if (s.Key == KeyEscape) {
            result.len = 0;
            chosen.clear();
        }
    }

    HeapRelease(s.Entries, MaxEntries * sizeof(FileListEntry));
    RealNames.clear();
    RealNames.shrink_to_fit();
    if (realPath) *realPath = chosen;
    RestoreScreen(*s.Snapshot);
    HeapRelease(s.Snapshot, sizeof(ScreenSnapshot));
    return result;
}
