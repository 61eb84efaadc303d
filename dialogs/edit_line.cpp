#include "dialogs/edit_line.h"

#include "dialogs/edit_keys.h"
#include "dialogs/file_selector.h"
#include "platform/core/key_codes.h"
#include "platform/core/pc_colours.h"
#include "platform/core/timing.h"
#include "toolkit/console.h"
#include "toolkit/input_helpers.h"
#include "toolkit/screen_utils.h"

namespace {

constexpr uint8_t MaxResult = 80;
// Shown in the first or last cell of the field while text lies beyond it.
constexpr uint8_t MoreLeftMark = 17;   // ◄
constexpr uint8_t MoreRightMark = 16;  // ►

// One edit. The field shows `width` cells of the text, starting with
// character number first + 1. The text may grow to `limit` characters: the
// field width, or the length of a remembered text that was already longer;
// only such a text makes the field show a part of it.
struct EditState {
    String text;
    uint8_t width;
    uint8_t limit;
    uint8_t column, row;
    uint8_t position;  // 1-based; length + 1 stands behind the text
    bool insert;
    uint8_t first;
};

bool HasMoreLeft(const EditState& f, int first) { return f.width >= 3 && first > 0; }
bool HasMoreRight(const EditState& f, int first) { return f.width >= 3 && first + f.width < f.text.len; }

// Rewrites the field cells of characters from..from+count-1 (0-based), as far
// as they are in view; places behind the text show blanks.
void ShowCells(const EditState& f, int from, int count) {
    int end = from + count;
    if (from < f.first) from = f.first;
    if (end > f.first + f.width) end = f.first + f.width;
    if (from >= end) return;
    String cells;
    cells.len = 0;
    for (int i = from; i < end; ++i) {
        uint8_t c = i < f.text.len ? f.text.ch[i] : ' ';
        if (i == f.first && HasMoreLeft(f, f.first)) c = MoreLeftMark;
        if (i == f.first + f.width - 1 && HasMoreRight(f, f.first)) c = MoreRightMark;
        cells.Append(c);
    }
    MoveCursor(f.column + from - f.first, f.row);
    WriteName(cells);
}

// Chooses the part of the text in view so that the cursor stands on a cell
// of the field and not on a mark. A text that fits is always shown whole.
uint8_t FirstInView(const EditState& f) {
    int p = f.position - 1;
    int first = f.first;
    int last = f.text.len + 1 - f.width;  // view as far right as the cell behind the text
    if (first > last) first = last > 0 ? last : 0;
    if (p < first + (HasMoreLeft(f, first) ? 1 : 0)) {
        first = p > 0 ? p - 1 : 0;
        if (first > 0 && !HasMoreLeft(f, first)) first = p;
    } else if (p > first + f.width - 1 - (HasMoreRight(f, first) ? 1 : 0)) {
        first = p - f.width + 1;
        if (HasMoreRight(f, first)) ++first;
    }
    return (uint8_t)(first > 0 ? first : 0);
}

void KeepCursorInView(EditState& f) {
    uint8_t first = FirstInView(f);
    if (first == f.first) return;
    f.first = first;
    ShowCells(f, first, f.width);
}

void InsertModeOn() {
    Tone(400);
    Pause(50);
    Tone(600);
    Pause(50);
    Silence();
    ShowBlockCursor();
}

void InsertModeOff() {
    Tone(100);
    Pause(50);
    Silence();
    ShowLineCursor();
}

void TypeCharacter(EditState& f, uint8_t c, uint8_t lengthBefore) {
    if (!f.insert && f.position <= f.text.len) {
        f.text.ch[f.position - 1] = c;
        ShowCells(f, f.position - 1, 1);
    } else if (lengthBefore < f.limit) {
        for (int i = f.text.len; i >= f.position; --i) f.text.ch[i] = f.text.ch[i - 1];
        f.text.ch[f.position - 1] = c;
        ++f.text.len;
        int rest = f.text.len - f.position + 1;
        ShowCells(f, f.position - 1, rest < MaxResult ? rest : MaxResult);
    }
    if (f.position < f.limit) ++f.position;
}

void DeleteUnderCursor(EditState& f) {
    if (f.position > f.text.len) return;
    for (int i = f.position; i < f.text.len; ++i) f.text.ch[i - 1] = f.text.ch[i];
    --f.text.len;
    int rest = f.text.len - f.position + 1;
    // The text from the cursor on, and one blank over the cell it left.
    ShowCells(f, f.position - 1, (rest < MaxResult ? rest : MaxResult) + 1);
}

void ClearField(EditState& f) {
    f.position = 1;
    f.first = 0;
    f.text.len = 0;
    ShowCells(f, 0, f.width);
}

}  // namespace

String EditField(StringRef text, uint8_t maxLength, uint8_t column, uint8_t row) {
    EditState f;
    f.text.Assign(text);
    // A remembered text longer than the field is kept as it is (as far as an
    // answer can hold it) and shown in part.
    if (f.text.len > maxLength && f.text.len > MaxResult) f.text.len = maxLength > MaxResult ? maxLength : MaxResult;
    f.width = maxLength;
    f.limit = f.text.len > maxLength ? f.text.len : maxLength;
    f.column = column ? column : (uint8_t)CursorColumn();
    f.row = row ? row : (uint8_t)CursorRow();
    f.insert = false;
    f.position = (uint8_t)(f.text.len + (f.text.len < f.limit ? 1 : 0));
    if (f.position < 1) f.position = 1;
    f.first = 0;
    f.first = FirstInView(f);

    SetTextColour(Black);
    SetBackColour(LightGrey);
    ShowCells(f, f.first, f.width);

    uint8_t code;
    do {
        uint8_t lengthBefore = f.text.len;
        KeepCursorInView(f);
        MoveCursor(f.column + f.position - 1 - f.first, f.row);
        bool steering;
        ReadEditKey(code, steering);

        if (!steering && code < KeyBlank) {
            if (code == KeyCtrlG) {
                code = KeyDelete;
                steering = true;
            } else if (code == KeyBackspace) {
                if (f.position > 1) {
                    // In a full field the cursor stays and the character under it goes.
                    if (f.text.len < f.limit) --f.position;
                    code = KeyDelete;
                    steering = true;
                }
            } else if (code == KeyCtrlY) {
                ClearField(f);
            }
        } else if (!steering) {
            TypeCharacter(f, code, lengthBefore);
        }

        if (steering) {
            LastKey = code;
            switch (code) {
                case KeyLeft:
                    if (f.position > 1) --f.position;
                    break;
                case KeyRight:
                    if (f.position < f.limit && f.position <= lengthBefore) ++f.position;
                    break;
                case KeyInsert:
                    f.insert = !f.insert;
                    if (f.insert)
                        InsertModeOn();
                    else
                        InsertModeOff();
                    break;
                case KeyDelete:
                    DeleteUnderCursor(f);
                    break;
                default:
                    code = KeyEnter;
            }
        }
    } while (code != KeyEnter);

    ShowLineCursor();
    SetTextColour(Yellow);
    SetBackColour(Blue);
    f.first = 0;
    ShowCells(f, 0, f.width);
    MoveCursor(f.column, f.row);

    String result;
    result.Assign(StringRef{f.text.ch, (uint8_t)(f.text.len < MaxResult ? f.text.len : MaxResult)});
    return result;
}

String EditLine(StringRef text, std::string* chosenPath) {
    uint8_t attribute = CurrentAttribute;
    int column = CursorColumn();
    int row = CursorRow();

    SetTextColour(White);
    MoveCursor(2, 13);
    WriteText("Crtl-Y, "_cp);
    WriteChar(17);
    WriteChar(32);
    WriteChar(16);
    WriteText(" ,Insert, Delete, Backspace und Enter, F1 : Auswählen"_cp);

    if (chosenPath) chosenPath->clear();
    // A prompt that leaves the cursor at column 70 or beyond still gets one cell.
    int width = 70 - column;
    if (width < 1) width = 1;
    String answer = EditField(text, (uint8_t)width, (uint8_t)column, (uint8_t)row);

    CurrentAttribute = attribute;
    MoveCursor(1, 13);
    ClearToEndOfRow();
    MoveCursor(column, row);
    ClearToEndOfRow();

    if (LastKey == KeyF1) {
        uint16_t windowMin = WindowMin, windowMax = WindowMax;
        SetTextWindow(1, 1, 80, 25);
        answer = SelectFile("*.*"_cp, 30, 7, 12, chosenPath);
        WindowMin = windowMin;
        WindowMax = windowMax;
    }

    SetTextColour(White);
    MoveCursor(column, row);
    ClearToEndOfRow();
    WriteName(answer);
    EndLine();
    CurrentAttribute = attribute;
    return answer;
}
