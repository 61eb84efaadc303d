// The operator-error box driven through the memory backend.
#include <gtest/gtest.h>

#include "tests/dialogs/dialog_test_support.h"
#include "dialogs/edit_line.h"
#include "dialogs/operator_error.h"
#include "platform/core/timing.h"
#include "toolkit/console.h"

using namespace dialog_test;

namespace {

// Input and results of the program functions below, which have no other way to exchange values
// with the tests.
int16_t errorCode;
uint64_t elapsedMs;
uint8_t attributeAfter;
std::string nextAnswer;

int ShowProgram(int, char**) {
    StartProgram();
    // A known colour set beforehand, so that attributeAfter shows whether the box puts the
    // caller's colour back.
    CurrentAttribute = 0x1E;
    uint64_t start = NowMs();
    ShowOperatorError(errorCode);
    elapsedMs = NowMs() - start;
    attributeAfter = CurrentAttribute;
    return 0;
}

// Shows the box; what it showed is read from the page captured during its
// 3.5 s pause (the alarm before it takes about a second).
void ShowBox(int16_t code) {
    memory::Reset();
    // The alarm lasts 390 + 290 + 390 = 1070 ms and the pause runs until 4570 ms, so the box
    // stands complete at 2000 ms. The request has to follow the Reset.
    memory::CaptureAt(2000);
    errorCode = code;
    auto end = memory::Run(ShowProgram);
    ASSERT_EQ(end.code, 0);
}

TEST(OperatorError, MessageCentredOverTheWholeScreen) {
    struct Case {
        int16_t code;
        const char* message;
    };
    // Codes 1 to 15 have their own text; 0 and 16 are the neighbours just outside, and the
    // negative codes down to the int16_t minimum get the general text too.
    const Case cases[] = {
        {1, "Falsche Zahleneingabe!"},
        {2, "Datei existiert nicht!"},
        {3, "Dateizugriff wurde verweigert!"},
        {4, "Ungültige Taste!"},
        {5, "Datei konnte nicht geöffnet werden!"},
        {6, "Drucker ist nicht bereit!"},
        {7, "Falscher/ungültiger Dateiname !"},
        {8, "Zugriff auf Bootsektor wurde verweigert!"},
        {9, "Laufwerk hat zuwenig Speicherplatz!"},
        {10, "Ungültiges Verzeichnis ausgewählt!"},
        {11, "Zuwenig Speicherplatz um Anwendung auszuführen!"},
        {12, "Kann ausgewähltes Laufwerk nicht ansprechen!"},
        {13, "Ungültiges Passwort!"},
        {14, "Speichermedium ist schreibgeschützt!"},
        {15, "Datei konnte nicht geschlossen werden!"},
        {0, "Unbekannter Bedienerfehler"},
        {-1, "Unbekannter Bedienerfehler"},
        {16, "Unbekannter Bedienerfehler"},
        {-32768, "Unbekannter Bedienerfehler"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        ShowBox(c.code);
        std::string message = c.message;
        int glyphs = 0;
        // Counts characters, not bytes, by skipping UTF-8 continuation bytes: "Ungültige Taste!"
        // has 17 bytes but 16 glyphs, which gives column (80 - 16) / 2 + 1 = 33.
        for (unsigned char ch : message) glyphs += (ch & 0xC0) != 0x80;
        int column = (80 - glyphs) / 2 + 1;
        EXPECT_EQ(memory::CapturedCells(14, column, glyphs), message);
        EXPECT_EQ(memory::CapturedCells(14, column - 1, 1), " ");
        EXPECT_EQ(memory::CapturedCells(14, column + glyphs, 1), " ");
        EXPECT_EQ(memory::CapturedAttributeAt(column, 14), 0x5E);  // yellow on magenta
    }
}

TEST(OperatorError, LongestMessageStartsAtColumn17InItsWindow) {
    ShowBox(11);
    // 47 glyphs leave 33 columns over; the division drops the half, so the odd column goes to the
    // right and the text starts at 17.
    EXPECT_EQ(memory::CapturedCells(14, 17, 47), "Zuwenig Speicherplatz um Anwendung auszuführen!");
    EXPECT_EQ(memory::CapturedCells(13, 27, 28), " Programm-/Bedienerfehler ! ");
    EXPECT_EQ(memory::CapturedCells(13, 5, 1), "╔");
    EXPECT_EQ(memory::CapturedCells(15, 75, 1), "╝");
    EXPECT_EQ(memory::CapturedAttributeAt(6, 14), 0x5E);  // the whole inside
    EXPECT_EQ(memory::CapturedAttributeAt(74, 14), 0x5E);
}

TEST(OperatorError, AlarmPauseAndScreenPutBack) {
    memory::Reset();
    std::vector<uint16_t> cells(2000, 0x1741);  // 'A' grey on blue
    memory::SetStartScreen(cells, 3, 3);
    errorCode = 5;
    auto end = memory::Run(ShowProgram);
    ASSERT_EQ(end.code, 0);
    // Rounds to tenths of a second: 1070 ms of alarm and 3500 ms of pause are 4570 ms, which gives
    // 46.
    EXPECT_EQ((elapsedMs + 50) / 100, 46u) << elapsedMs;  // about 4.6 seconds
    EXPECT_EQ(attributeAfter, 0x1E);
    // The frame covers rows 13 to 15; the rows around it are checked as well.
    for (int row = 12; row <= 18; ++row) EXPECT_EQ(memory::RowText(row), std::string(80, 'A')) << row;

    // The alarm: 800, 500, 800 Hz one after the other, then 3.5 s of silence.
    const auto& tones = memory::Tones();
    size_t i = 0;
    while (i < tones.size() && tones[i].hz != 800) ++i;
    // Other sounds may come before the alarm, so i stands on the first 800 Hz tone; three tones
    // must exist from there before they are indexed.
    ASSERT_LE(i + 3, tones.size());
    EXPECT_EQ(tones[i].lengthMs, 390u);
    EXPECT_EQ(tones[i + 1].hz, 500u);
    EXPECT_EQ(tones[i + 1].lengthMs, 290u);
    EXPECT_EQ(tones[i + 2].hz, 800u);
    EXPECT_EQ(tones[i + 2].lengthMs, 390u);
    EXPECT_EQ(tones[i + 1].startMs, tones[i].startMs + 390);
    EXPECT_EQ(tones[i + 2].startMs, tones[i + 1].startMs + 290);
    ASSERT_LT(i + 3, tones.size());  // the close sound follows the pause
    EXPECT_EQ(tones[i + 3].startMs, tones[i + 2].startMs + 390 + 3500);
}

// Opens a field right after the box, so that keys left over from the box would show up in its
// answer.
int BoxThenFieldProgram(int, char**) {
    StartProgram();
    ShowOperatorError(5);
    nextAnswer = Bytes(EditField(""_cp, 10, 1, 1));
    return 0;
}

TEST(OperatorError, KeysTypedDuringTheBoxAreThrownAway) {
    memory::Reset();
    // The box lasts about 4.6 seconds: 500 ms falls into the alarm, 4000 ms into the pause, and
    // 6000 ms comes when the field is already waiting. Kept keys would give "xy" instead of "ok".
    memory::At(500);
    memory::Text("xy");
    memory::At(4000);
    memory::Extended(72);  // would end the field at once
    memory::At(6000);
    memory::Text("ok");
    memory::Enter();
    auto end = memory::Run(BoxThenFieldProgram);
    ASSERT_FALSE(end.inputExhausted);
    EXPECT_EQ(nextAnswer, "ok");
}

}  // namespace
