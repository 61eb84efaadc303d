// The input line editor driven through the memory backend.
#include <gtest/gtest.h>

#include <functional>

#include "tests/dialogs/dialog_test_support.h"
#include "dialogs/edit_keys.h"
#include "dialogs/edit_line.h"
#include "platform/core/video_adapter.h"
#include "toolkit/console.h"

using namespace dialog_test;

namespace {

// Scan codes of extended keys, to be sent with Steer. As plain characters the same numbers would
// be text: 75 is the letter K.
constexpr uint8_t Left = 75, Right = 77, Insert = 82, Delete = 83;

// One EditField run: the start text and field, and what came back.
struct FieldRun {
    std::string start;
    // The width of the field on the screen and the limit for typing. A start text that is already
    // longer keeps its own length as the limit.
    uint8_t maxLength;
    uint8_t column, row;
    // From here on the members are results, filled in after EditField returns. A run that stops
    // while waiting for a key leaves them empty or 0, so such a test looks at the screen instead.
    std::string result;
    uint8_t lastKey;
    int cursorColumn, cursorRow;
};
FieldRun run;

int EditFieldProgram(int, char**) {
    StartProgram();
    // A value that no test expects: a LastKey of 0 afterwards then proves that EditField cleared
    // it and did not just leave it alone.
    LastKey = 99;
    String result = EditField(Counted(run.start), run.maxLength, run.column, run.row);
    run.result = Bytes(result);
    run.lastKey = LastKey;
    run.cursorColumn = CursorColumn();
    run.cursorRow = CursorRow();
    return 0;
}

// Runs EditField over the scripted keys; the field is at column 11 of row 5.
memory::ProgramEnd Edit(const std::string& start, uint8_t maxLength) {
    // Setting the whole record anew keeps results of an earlier run from passing for those of this
    // one. The keys must be scripted before this call, since the program runs to its end or to the
    // first missing key inside it.
    run = FieldRun{start, maxLength, 11, 5, "", 0, 0, 0};
    return memory::Run(EditFieldProgram);
}

void Keys(const std::string& typed) { memory::Text(typed); }
void Steer(uint8_t scan, int times = 1) {
    for (int i = 0; i < times; ++i) memory::Extended(scan);
}

struct FieldCase {
    const char* what;
    const char* start;
    uint8_t maxLength;
    std::function<void()> script;  // the keys, ending the edit
    const char* result;
    uint8_t lastKey;
};

TEST(EditField, KeysActAsTheirSummarySays) {
    // The edit starts in overwrite mode with the cursor behind the text, or on the last character
    // if the text fills the field. With "abcd" in 8 columns the cursor is at 5; three times Left
    // gives 2, and XY replaces b and c. In the full "abcde" Backspace deletes e and leaves the
    // cursor at 5, now behind the text, so a second one moves to 4 and deletes d.
    const FieldCase cases[] = {
        {"empty start, Enter at once", "", 10, [] { memory::Enter(); }, "", 0},
        {"empty start types at the first column", "", 10, [] { Keys("ab"); memory::Enter(); }, "ab", 0},
        {"full field: cursor on the last character, overwritten again and again", "abcde", 5,
         [] { Keys("XYZ"); memory::Enter(); }, "abcdZ", 0},
        {"overwrite mode behind the text appends", "ab", 5, [] { Keys("cd"); memory::Enter(); }, "abcd", 0},
        {"overwrite inside the text replaces", "abcd", 8, [] { Steer(Left, 3); Keys("XY"); memory::Enter(); }, "aXYd", 0},
        {"typing stops growing at the field width", "", 3, [] { Keys("abcdef"); memory::Enter(); }, "abf", 0},
        {"Backspace at position 1 does nothing", "abc", 5,
         [] { Steer(Left, 3); memory::Key(8); memory::Enter(); }, "abc", 0},
        {"Backspace moves left and deletes", "abc", 5, [] { memory::Key(8); memory::Key(8); memory::Enter(); }, "a", 0},
        {"Backspace in a full field deletes under the cursor, which stays", "abcde", 5,
         [] { memory::Key(8); Keys("X"); memory::Enter(); }, "abcdX", 0},
        {"Backspace twice in a full field", "abcde", 5, [] { memory::Key(8); memory::Key(8); memory::Enter(); }, "abc", 0},
        {"Right stops one place behind the text", "ab", 5,
         [] { Steer(Left, 2); Steer(Right, 5); Keys("X"); memory::Enter(); }, "abX", 0},
        {"Right never passes the field width", "abcd", 4, [] { Steer(Right, 3); Keys("X"); memory::Enter(); }, "abcX", 0},
        {"Left stops at position 1", "ab", 5, [] { Steer(Left, 6); Keys("X"); memory::Enter(); }, "Xb", 0},
        {"Ctrl-Y empties the text", "hello", 8, [] { memory::Key(25); Keys("ok"); memory::Enter(); }, "ok", 0},
        {"Ctrl-G deletes under the cursor", "abc", 5, [] { Steer(Left, 2); memory::Key(7); memory::Enter(); }, "ac", 0},
        {"Delete keeps the cursor in place", "abcd", 5,
         [] { Steer(Left, 4); Steer(Delete, 2); Keys("X"); memory::Enter(); }, "Xd", 0},
        {"Delete behind the text does nothing", "abc", 5, [] { Steer(Delete); memory::Enter(); }, "abc", 0},
        {"insert mode inserts at the cursor", "ac", 5,
         [] { Steer(Left); Steer(Insert); Keys("b"); memory::Enter(); }, "abc", 0},
        {"insert mode in a full field drops the character", "abc", 3,
         [] { Steer(Left, 2); Steer(Insert); Keys("X"); memory::Enter(); }, "abc", 0},
        {"insert off again overwrites", "abc", 5,
         [] { Steer(Left, 3); Steer(Insert, 2); Keys("X"); memory::Enter(); }, "Xbc", 0},
        {"other control keys are ignored", "ab", 5, [] { memory::Key(9); memory::Key(1); memory::Enter(); }, "ab", 0},
        {"ESC keeps the edited text", "ab", 5, [] { Keys("c"); memory::Escape(); }, "abc", 27},
        {"umlauts are text", "", 5, [] { Keys("äß"); memory::Enter(); }, "\x84\xE1", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        memory::Reset();
        c.script();
        auto end = Edit(c.start, c.maxLength);
        // Stops at a case whose last key did not end the edit; its result would be the empty one
        // set by Edit.
        ASSERT_FALSE(end.inputExhausted);
        EXPECT_EQ(run.result, c.result);
        EXPECT_EQ(run.lastKey, c.lastKey);
    }
}

TEST(EditField, EverySteeringKeyEndsWithItsCode) {
    // No Enter is scripted, so a normal end shows that the key itself finished the edit. The x
    // typed before it must survive: "ab" becomes "abx".
    const uint8_t keys[] = {59, 71, 79, 72, 80, 73, 81, 103, 60};
    for (uint8_t key : keys) {
        SCOPED_TRACE(key);
        memory::Reset();
        Keys("x");
        Steer(key);
        auto end = Edit("ab", 6);
        ASSERT_FALSE(end.inputExhausted);
        EXPECT_EQ(run.result, "abx");
        EXPECT_EQ(run.lastKey, key);
    }
}

TEST(EditField, ColoursWhileEditingAndAtTheEnd) {
    memory::Reset();
    Keys("c");
    // The field is 6 wide from column 11, so it covers 11 to 16. While editing, the blanks behind
    // the text are coloured too, and column 17 must keep the screen's own attribute.
    auto waiting = Edit("ab", 6);  // stops while the edit waits for a key
    ASSERT_TRUE(waiting.inputExhausted);
    EXPECT_EQ(Cells(5, 11, 6), "abc   ");
    for (int col = 11; col <= 16; ++col) EXPECT_EQ(memory::AttributeAt(col, 5), 0x70) << col;
    EXPECT_EQ(memory::AttributeAt(17, 5), 0x07);

    memory::Reset();
    memory::Enter();
    Edit("ab", 6);
    EXPECT_EQ(Cells(5, 11, 6), "ab    ");
    for (int col = 11; col <= 16; ++col) EXPECT_EQ(memory::AttributeAt(col, 5), 0x1E) << col;
    EXPECT_EQ(run.cursorColumn, 11);  // back on the field's first column
    EXPECT_EQ(run.cursorRow, 5);
    // A difference of 1 means a cursor two scan lines high; the block cursor of insert mode spans
    // 0 to 7.
    EXPECT_EQ(BiosCursorLastLine() - BiosCursorFirstLine(), 1);  // the line cursor
}

TEST(EditField, DeleteWipesTheFreedCell) {
    memory::Reset();
    // From behind "abc" the cursor goes to position 1, where Delete removes the a and the rest
    // moves up. If the cell that c came from were not blanked, the field would read "bcc".
    Steer(Left, 3);
    Steer(Delete);
    auto waiting = Edit("abc", 6);
    ASSERT_TRUE(waiting.inputExhausted);
    EXPECT_EQ(Cells(5, 11, 6), "bc    ");
}

TEST(EditField, CtrlYBlanksTheWholeField) {
    memory::Reset();
    memory::Key(25);
    auto waiting = Edit("hello", 8);
    ASSERT_TRUE(waiting.inputExhausted);
    EXPECT_EQ(Cells(5, 11, 8), "        ");
    // Column 18 is the last of the 8 cells: the emptied field keeps its editing colour over its
    // full width.
    EXPECT_EQ(memory::AttributeAt(18, 5), 0x70);
}

TEST(EditField, InsertModeSoundsAndCursorShapes) {
    memory::Reset();
    Steer(Insert);
    auto waiting = Edit("ab", 6);
    ASSERT_TRUE(waiting.inputExhausted);
    EXPECT_EQ(BiosCursorFirstLine(), 0);  // the block cursor
    EXPECT_EQ(BiosCursorLastLine(), 7);
    // Switching insert mode on gives two tones, rising from 400 to 600 Hz, and switching it off a
    // single one of 100 Hz. The exact counts also show that nothing else made a sound.
    ASSERT_EQ(memory::Tones().size(), 2u);
    EXPECT_EQ(memory::Tones()[0].hz, 400u);
    EXPECT_EQ(memory::Tones()[0].lengthMs, 50u);
    EXPECT_EQ(memory::Tones()[1].hz, 600u);
    EXPECT_EQ(memory::Tones()[1].lengthMs, 50u);

    memory::Reset();
    // The first press gives the two tones again and the second the low one, so the tone to check
    // is the third.
    Steer(Insert, 2);
    waiting = Edit("ab", 6);
    ASSERT_TRUE(waiting.inputExhausted);
    EXPECT_EQ(BiosCursorFirstLine(), 6);  // the line cursor again
    ASSERT_EQ(memory::Tones().size(), 3u);
    EXPECT_EQ(memory::Tones()[2].hz, 100u);
    EXPECT_EQ(memory::Tones()[2].lengthMs, 50u);
}

TEST(EditField, ZeroColumnAndRowMeanTheCursorsPlace) {
    struct Program {
        static int Main(int, char**) {
            StartProgram();
            // The cursor's place becomes the field's first column and row, so the text must appear
            // at column 7 of row 3.
            MoveCursor(7, 3);
            String result = EditField(Counted("ab"), 4, 0, 0);
            run.result = Bytes(result);
            return 0;
        }
    };
    memory::Reset();
    memory::Enter();
    memory::Run(Program::Main);
    EXPECT_EQ(run.result, "ab");
    EXPECT_EQ(Cells(3, 7, 4), "ab  ");
    EXPECT_EQ(memory::AttributeAt(7, 3), 0x1E);
}

TEST(EditField, ResultIsCutToEightyCharacters) {
    memory::Reset();
    memory::Enter();
    // The 90 characters are within the maxLength of 100, so the cut to 80 does not come from the
    // field.
    Edit(std::string(90, 'k'), 100);
    EXPECT_EQ(run.result, std::string(80, 'k'));
}

// A remembered name longer than the field: Enter gives it back whole; the
// field shows its end with a mark that more lies to the left, and the cursor
// on its last character.
TEST(EditField, TextLongerThanTheFieldComesBackUnchanged) {
    std::string name = "/HOME/USER/TEXTE/BRIEFE/2024/EIN-SEHR-LANGER-NAME-FUER-DEN-BERICHT-NOTES.TXT";
    // The name has to overflow the field for this test to mean anything. Its 76 characters also
    // stay below the 80 at which a result is cut, so it can come back whole.
    ASSERT_GT(name.size(), 51u);
    memory::Reset();
    memory::Enter();
    Edit(name, 51);
    EXPECT_EQ(run.result, name);
    EXPECT_EQ(run.lastKey, 0);
    // At the end the field shows the beginning, marked as going on.
    EXPECT_EQ(Cells(5, 11, 51), name.substr(0, 50) + "►");

    memory::Reset();
    auto waiting = Edit(name, 51);
    ASSERT_TRUE(waiting.inputExhausted);
    // The mark takes the first of the 51 cells, which leaves 50 for the end of the name.
    EXPECT_EQ(Cells(5, 11, 51), "◄" + name.substr(name.size() - 50));
    // The BIOS column counts from 0, hence the + 1. Column 61 is the last cell of the field, and
    // 62 the first one beyond it.
    EXPECT_EQ(BiosCursorColumn() + 1, 11 + 50);  // on the last character
    EXPECT_EQ(Cells(5, 62, 1), " ");             // nothing written past the field
}

TEST(EditField, TextLongerThanTheFieldCanBeEditedEverywhere) {
    std::string name(30, 'a');
    name[0] = 'S';
    name[29] = 'E';
    memory::Reset();
    Keys("X");                 // overwrites the last character
    Steer(Left, 40);           // to the start; the view follows
    Keys("Y");                 // overwrites the first character
    Steer(Delete);             // and deletes the second
    memory::Enter();
    Edit(name, 10);
    std::string expected = name;
    // The same edits on a plain string. The erase comes last because it shifts the characters
    // behind it, and index 29 would no longer be the last one meant.
    expected[29] = 'X';
    expected[0] = 'Y';
    expected.erase(1, 1);
    EXPECT_EQ(run.result, expected);

    memory::Reset();
    Steer(Left, 40);
    auto waiting = Edit(name, 10);
    ASSERT_TRUE(waiting.inputExhausted);
    // At the start the mark moves to the right end, so nine characters of the text are visible in
    // the ten cells.
    EXPECT_EQ(Cells(5, 11, 10), "Saaaaaaaa►");
    EXPECT_EQ(BiosCursorColumn() + 1, 11);

    // The text may not grow past its first length, but takes back what was deleted.
    memory::Reset();
    // Delete removes the E under the cursor and leaves 29 characters with the cursor behind them.
    // The 1 brings the text back to its first length of 30, so the 2 finds no room and overwrites
    // the 1.
    Steer(Delete);
    Keys("12");
    memory::Enter();
    Edit(name, 10);
    EXPECT_EQ(run.result, name.substr(0, 29) + "2");
}

TEST(EditField, MouseMovesAndEnds) {
    struct MouseCase {
        const char* what;
        std::function<void()> script;
        const char* result;
        uint8_t lastKey;
    };
    // The cursor starts at position 3, behind "ab". A motion of 8 moves it one place: one step
    // left reaches the b and gives "aX", two reach the a and give "Xb". Vertical motion ends the
    // edit with the scan code of the matching cursor key, 72 or 80, and needs no further input.
    const MouseCase cases[] = {
        {"left motion moves left", [] { memory::MouseMotion(-8, 0); memory::After(300); Keys("X"); memory::Enter(); }, "aX", 0},
        {"two left moves, then typing overwrites", [] {
             memory::MouseMotion(-8, 0);
             memory::After(300);
             memory::MouseMotion(-8, 0);
             memory::After(300);
             Keys("X");
             memory::Enter();
         }, "Xb", 0},
        {"right motion moves right", [] {
             // Three times Left stops at position 1, so the one motion to the right reaches 2 and
             // X replaces the b.
             Steer(Left, 3);
             memory::After(10);
             memory::MouseMotion(8, 0);
             memory::After(300);
             Keys("X");
             memory::Enter();
         }, "aX", 0},
        {"up motion ends", [] { memory::MouseMotion(0, -8); }, "ab", 72},
        {"down motion ends", [] { memory::MouseMotion(0, 8); }, "ab", 80},
        {"left button is Enter", [] { memory::MouseButtons(1); memory::After(50); memory::MouseButtons(0); }, "ab", 0},
        {"right button is ESC", [] { memory::MouseButtons(2); memory::After(50); memory::MouseButtons(0); }, "ab", 27},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        memory::Reset();
        memory::SetMousePresent(true);
        c.script();
        auto end = Edit("ab", 5);
        ASSERT_FALSE(end.inputExhausted);
        EXPECT_EQ(run.result, c.result);
        EXPECT_EQ(run.lastKey, c.lastKey);
    }
}

// EditLine at the cursor left by a prompt.
std::string lineResult;
// These are written after EditLine returns. After a run that stops waiting they hold what an
// earlier run left, so they are read only where the script ends the edit.
uint8_t lineLastKey;
int lineCursorColumn, lineCursorRow;
uint8_t lineAttribute;

int EditLineProgram(int, char**) {
    StartProgram();
    // A colour of its own for the whole window: the hints and the answer must keep its blue
    // background and change only the foreground, from 7 to 15, which turns 17h into 1Fh.
    CurrentAttribute = 0x17;
    ClearWindow();
    MoveCursor(1, 5);
    WriteText("Quelldatei .......:"_cp);  // leaves the cursor at column 20
    String answer = EditLine(Counted(run.start));
    lineResult = Bytes(answer);
    lineLastKey = LastKey;
    lineCursorColumn = CursorColumn();
    lineCursorRow = CursorRow();
    lineAttribute = CurrentAttribute;
    return 0;
}

TEST(EditLine, FieldReachesToColumn69AndShowsTheHints) {
    memory::Reset();
    run.start = "";
    // The field runs from column 20 to 69, 50 cells. Ten of the 60 characters are therefore too
    // many and overwrite the last cell instead of running on into column 70.
    Keys(std::string(60, 'w'));
    auto waiting = memory::Run(EditLineProgram);
    ASSERT_TRUE(waiting.inputExhausted);
    EXPECT_EQ(Cells(13, 1, 66), " Crtl-Y, ◄ ► ,Insert, Delete, Backspace und Enter, F1 : Auswählen ");
    EXPECT_EQ(memory::AttributeAt(2, 13), 0x1F);  // white on the current background
    EXPECT_EQ(Cells(5, 20, 50), std::string(50, 'w'));
    EXPECT_EQ(memory::AttributeAt(69, 5), 0x70);
    EXPECT_EQ(memory::AttributeAt(70, 5), 0x17);

    memory::Reset();
    // The start text is still empty from above; Reset does not touch this file's variables.
    Keys(std::string(60, 'w'));
    memory::Enter();
    memory::Run(EditLineProgram);
    EXPECT_EQ(lineResult, std::string(50, 'w'));
    EXPECT_EQ(lineLastKey, 0);
    // The hints are gone, the answer stands in white, the cursor on the next row.
    EXPECT_EQ(memory::RowText(13), std::string(80, ' '));
    EXPECT_EQ(memory::AttributeAt(20, 5), 0x1F);
    EXPECT_EQ(lineCursorColumn, 1);
    EXPECT_EQ(lineCursorRow, 6);
    // The white of hints and answer must not leak into what the caller writes next.
    EXPECT_EQ(lineAttribute, 0x17);
}

TEST(EditLine, EscapeEndsWithTheEditedText) {
    memory::Reset();
    run.start = "NOTES.TXT";
    // The start text has 9 characters, so X is appended as the tenth. ESC does not bring the old
    // text back; a caller can tell it from Enter only by LastKey, 27 against 0.
    Keys("X");
    memory::Escape();
    memory::Run(EditLineProgram);
    EXPECT_EQ(lineResult, "NOTES.TXTX");
    EXPECT_EQ(lineLastKey, 27);
    EXPECT_EQ(Cells(5, 20, 11), "NOTES.TXTX ");
}

}  // namespace
