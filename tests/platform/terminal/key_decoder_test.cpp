// The key decoder: terminal bytes of each terminal family in, DOS keys and
// mouse reports out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal/key_decoder.h"

namespace {

// Events as short texts: a key as its four hex digits (scan code, character
// code), a mouse report as "M<column>,<row> b<buttons>[ w<x>,<y>]".
std::string Describe(const InputEvent& e) {
    char text[40];
    if (e.kind == InputEvent::Key) {
        snprintf(text, sizeof text, "%04X", e.key);
    } else if (e.kind == InputEvent::Mouse) {
        int n = snprintf(text, sizeof text, "M%d,%d b%d", e.column, e.row, e.buttons);
        // The wheel part is added only when there is movement, so reports without it keep the
        // short form.
        if (e.wheelX || e.wheelY) snprintf(text + n, sizeof text - n, " w%d,%d", e.wheelX, e.wheelY);
    } else {
        return "-";  // dropped input
    }
    return text;
}

// Feeds bytes as one read and takes every event that is complete.
std::vector<std::string> Feed(const std::string& bytes, bool complete = false) {
    // The bytes go behind those still waiting from an earlier call, which is how a test splits a
    // sequence between reads. Together they must fit into InputBytes.
    for (char c : bytes) InputBytes[InputCount++] = (uint8_t)c;
    std::vector<std::string> events;
    InputEvent e;
    // DecodeInput returns false once nothing more can be decided. An event of kind None means that
    // input was used up without giving a key or report, so the loop goes on after it.
    while (DecodeInput(e, complete))
        if (e.kind != InputEvent::None) events.push_back(Describe(e));
    return events;
}

// One whole input: the bytes, then the escape delay passes.
std::vector<std::string> Decode(const std::string& bytes) {
    // Every case starts from a reset decoder, so that none depends on what the one before it left
    // behind.
    DecoderReset();
    auto events = Feed(bytes);
    // No new bytes, only the word that nothing more is coming. "\x1b[" gives no event in the first
    // call, and Alt+[ (1A00) in this one.
    auto rest = Feed("", true);
    events.insert(events.end(), rest.begin(), rest.end());
    return events;
}

// One row of a table: a label for the failure message, the input, and the full list of events
// expected. An empty list means that the input has to vanish without a trace.
struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> events;
};

void Check(const std::vector<Case>& cases) {
    for (const auto& c : cases) EXPECT_EQ(Decode(c.bytes), c.events) << c.what;
}

// The high byte is the scan code, the low byte the character, so "a" is 1E61. Different bytes can
// mean one key: CR and LF both give 1C0D, 127 and 8 both give 0E08. The NUL row builds its string
// by length, because a literal would end before the zero.
TEST(KeyDecoder, OrdinaryKeysWithTheirScanCodes) {
    Check({
        {"letter", "a", {"1E61"}},
        {"capital", "Q", {"1051"}},
        {"digit", "7", {"0837"}},
        {"space", " ", {"3920"}},
        {"Enter (CR)", "\r", {"1C0D"}},
        {"Enter (LF, from a pipe)", "\n", {"1C0D"}},
        {"Backspace 127", "\x7f", {"0E08"}},
        {"Backspace 8", "\b", {"0E08"}},
        {"Tab", "\t", {"0F09"}},
        {"Ctrl-C is the break key", "\x03", {"0003"}},
        {"Ctrl-A", "\x01", {"1E01"}},
        {"Ctrl-Z", "\x1a", {"2C1A"}},
        {"Ctrl-L (the backend redraws, then hands it on)", "\x0c", {"260C"}},
        {"Ctrl-] ", "\x1d", {"1B1D"}},
        {"Ctrl-@ (NUL) is extended 3", std::string(1, '\0'), {"0300"}},
        {"several in one read", "ab\r", {"1E61", "3062", "1C0D"}},
    });
}

// These characters carry scan code 0 and their code in the low byte, ä being 0084. Rows with
// dropped input end in an ordinary letter, which shows where decoding resumes: after "\xC3q" the q
// still arrives as 1071, so only the lead byte was thrown away.
TEST(KeyDecoder, Utf8CharactersBecomeCodePage437) {
    Check({
        {"ä", "ä", {"0084"}},
        {"ö", "ö", {"0094"}},
        {"ü", "ü", {"0081"}},
        {"ß", "ß", {"00E1"}},
        {"Ä", "Ä", {"008E"}},
        {"é and ñ", "éñ", {"0082", "00A4"}},
        {"box drawing", "╔", {"00C9"}},
        {"character without a code is dropped", "€x", {"2D78"}},
        {"four-byte character dropped", "\xF0\x9F\x98\x80y", {"1579"}},
        {"stray continuation byte dropped", "\x80z", {"2C7A"}},
        {"broken sequence drops only its lead", "\xC3q", {"1071"}},
        {"overlong form dropped", "\xC0\xAFk", {"256B"}},
        {"surrogate dropped", "\xED\xA0\x80k", {"256B"}},
        {"beyond U+10FFFF dropped", "\xF4\x90\x80\x80k", {"256B"}},
    });
}

// These keys have no character, so the low byte is 00. Whatever form a terminal uses, one key must
// give one code: Home comes as CSI H, SS3 H, CSI 1~ and CSI 7~, and is 4700 each time.
TEST(KeyDecoder, CursorAndEditingKeysOfEachTerminalFamily) {
    Check({
        // xterm, VTE, konsole, tmux: CSI letters, and SS3 letters in application mode
        {"xterm Up", "\x1b[A", {"4800"}},
        {"xterm Down", "\x1b[B", {"5000"}},
        {"xterm Right", "\x1b[C", {"4D00"}},
        {"xterm Left", "\x1b[D", {"4B00"}},
        {"xterm Home", "\x1b[H", {"4700"}},
        {"xterm End", "\x1b[F", {"4F00"}},
        {"application Up", "\x1bOA", {"4800"}},
        {"VTE application Home", "\x1bOH", {"4700"}},
        {"VTE application End", "\x1bOF", {"4F00"}},
        {"Insert", "\x1b[2~", {"5200"}},
        {"Delete", "\x1b[3~", {"5300"}},
        {"PgUp", "\x1b[5~", {"4900"}},
        {"PgDn", "\x1b[6~", {"5100"}},
        // Linux console, screen, tmux, PuTTY: Home and End as CSI 1~ and 4~
        {"console Home", "\x1b[1~", {"4700"}},
        {"console End", "\x1b[4~", {"4F00"}},
        // rxvt: Home and End as CSI 7~ and 8~
        {"rxvt Home", "\x1b[7~", {"4700"}},
        {"rxvt End", "\x1b[8~", {"4F00"}},
    });
}

// Neither side counts evenly. The tilde numbers jump from 15 for F5 to 17 for F6 and from 21 for
// F10 to 23 for F11, and the scan codes run from 3B to 44 for F1 to F10 but go on at 85 for F11.
// An unknown letter after "[[" is swallowed along with its sequence.
TEST(KeyDecoder, FunctionKeysOfEachTerminalFamily) {
    Check({
        {"xterm F1", "\x1bOP", {"3B00"}},
        {"xterm F4", "\x1bOS", {"3E00"}},
        {"xterm F5", "\x1b[15~", {"3F00"}},
        {"F6", "\x1b[17~", {"4000"}},
        {"F10", "\x1b[21~", {"4400"}},
        {"F11", "\x1b[23~", {"8500"}},
        {"F12", "\x1b[24~", {"8600"}},
        {"PuTTY and rxvt F1", "\x1b[11~", {"3B00"}},
        {"PuTTY F4", "\x1b[14~", {"3E00"}},
        {"Linux console F1", "\x1b[[A", {"3B00"}},
        {"Linux console F5", "\x1b[[E", {"3F00"}},
        {"Linux console unknown", "\x1b[[Z", {}},
    });
}

// In the xterm form the number after the semicolon is 1 plus a bit for each modifier: Shift 1, Alt
// 2, Ctrl 4, Meta 8. So 5 is Ctrl, 9 is Meta, and 7 is Alt with Ctrl, where Alt wins. rxvt marks
// Ctrl by a final ^ and Shift by a final $, or sends Shift with F3 as F13, number 25.
TEST(KeyDecoder, ModifiedKeysGiveTheirPcScanCodes) {
    Check({
        {"xterm Ctrl-F10", "\x1b[21;5~", {"6700"}},
        {"xterm Ctrl-F1", "\x1b[1;5P", {"5E00"}},
        {"xterm Shift-F1", "\x1b[1;2P", {"5400"}},
        {"xterm Alt-F1", "\x1b[1;3P", {"6800"}},
        {"xterm Shift-F5", "\x1b[15;2~", {"5800"}},
        {"xterm Alt-F10", "\x1b[21;3~", {"7100"}},
        {"xterm Ctrl-F12", "\x1b[24;5~", {"8A00"}},
        {"xterm Shift-F11", "\x1b[23;2~", {"8700"}},
        {"xterm Alt-F12", "\x1b[24;3~", {"8C00"}},
        {"Ctrl-Left", "\x1b[1;5D", {"7300"}},
        {"Ctrl-Right", "\x1b[1;5C", {"7400"}},
        {"Ctrl-Home", "\x1b[1;5H", {"7700"}},
        {"Ctrl-End", "\x1b[1;5F", {"7500"}},
        {"Ctrl-PgUp", "\x1b[5;5~", {"8400"}},
        {"Ctrl-PgDn", "\x1b[6;5~", {"7600"}},
        {"Ctrl-Delete", "\x1b[3;5~", {"9300"}},
        {"Alt-Up", "\x1b[1;3A", {"9800"}},
        {"Meta counts as Alt", "\x1b[1;9A", {"9800"}},
        {"Alt wins over Ctrl", "\x1b[1;7B", {"A000"}},
        {"Shift-Up is Up", "\x1b[1;2A", {"4800"}},
        {"older SS3 form of Ctrl-F1", "\x1bO5P", {"5E00"}},
        {"Shift-Tab", "\x1b[Z", {"0F00"}},
        {"rxvt Ctrl-F10", "\x1b[21^", {"6700"}},
        {"rxvt Ctrl-F1", "\x1b[11^", {"5E00"}},
        {"rxvt Shift-F11", "\x1b[23$", {"8700"}},
        {"rxvt Shift-F3 (F13)", "\x1b[25~", {"5600"}},
        {"rxvt Shift-F10 (F20)", "\x1b[34~", {"5D00"}},
        {"rxvt Ctrl-Shift-F1 (F11 with ^)", "\x1b[23^", {"8900"}},
        {"rxvt Ctrl-Delete", "\x1b[3^", {"9300"}},
        {"rxvt Ctrl-Left", "\x1bOd", {"7300"}},
        {"rxvt Shift-Up", "\x1b[a", {"4800"}},
        {"rxvt Alt-Up (ESC prefix)", "\x1b\x1b[A", {"9800"}},
        {"screen Alt-F1", "\x1b\x1bOP", {"6800"}},
    });
}

// Alt keeps the scan code and clears the character, so a and A both give 1E00; digits have codes
// of their own, 7800 for Alt+1. ESC [ and ESC O also begin sequences and count as Alt keys only
// after the delay. Some literals are split in two because a hex escape would take the following a,
// A or digit as part of itself.
TEST(KeyDecoder, AltWithAKeyIsAnEscPrefix) {
    Check({
        {"Alt+]", "\x1b]", {"1B00"}},
        {"Alt+a", "\x1b" "a", {"1E00"}},
        {"Alt+Shift+A", "\x1b" "A", {"1E00"}},
        {"Alt+x", "\x1bx", {"2D00"}},
        {"Alt+1", "\x1b" "1", {"7800"}},
        {"Alt+0", "\x1b" "0", {"8100"}},
        {"Alt+=", "\x1b=", {"8300"}},
        {"Alt+[ by the delay", "\x1b[", {"1A00"}},
        {"Alt+O by the delay", "\x1bO", {"1800"}},
    });
}

TEST(KeyDecoder, LoneEscIsToldApartByTheDelay) {
    DecoderReset();
    EXPECT_EQ(Feed("\x1b"), std::vector<std::string>{});  // still waiting: could be a sequence
    // The ESC is still in the buffer, not lost and not yet reported.
    EXPECT_EQ(InputCount, 1u);
    EXPECT_EQ(Feed("", true), std::vector<std::string>{"011B"});
    // ESC makes an Alt key only with certain characters. Before a control byte, a second ESC or a
    // UTF-8 letter it is a key press of its own, and both keys arrive in order.
    Check({
        {"ESC then a control byte", "\x1b\r", {"011B", "1C0D"}},
        {"two ESC keys", "\x1b\x1b", {"011B", "011B"}},
        {"ESC then a UTF-8 letter", "\x1bä", {"011B", "0084"}},
    });
}

// What GNU screen (TERM=screen) sends: its own forms of the keys, and an
// ESC that it held back arriving together with the next key.
TEST(KeyDecoder, GnuScreenForms) {
    // The last two rows settle a doubtful case: a held ESC and an Alt prefix are the same bytes,
    // so the reading as Alt is the one that counts.
    Check({
        {"Up in application mode", "\x1bOA", {"4800"}},
        {"Down", "\x1b[B", {"5000"}},
        {"Home", "\x1b[1~", {"4700"}},
        {"End", "\x1b[4~", {"4F00"}},
        {"PgDn", "\x1b[6~", {"5100"}},
        {"F1", "\x1bOP", {"3B00"}},
        {"F7", "\x1b[18~", {"4100"}},
        {"lone ESC after screen's own wait", "\x1b", {"011B"}},
        {"held ESC glued to a letter reads as Alt", "\x1bx", {"2D00"}},
        {"held ESC glued to Down reads as Alt+Down", "\x1b\x1b[B", {"A000"}},
    });
}

TEST(KeyDecoder, SequenceSplitAcrossReadsStaysBuffered) {
    DecoderReset();
    // The x is handed out at once, while the started sequence behind it waits. The next two reads
    // complete it to CSI 21;5~, Ctrl-F10, and the y after it is decoded in the same call.
    EXPECT_EQ(Feed("x\x1b[2"), std::vector<std::string>{"2D78"});
    EXPECT_EQ(Feed("1;"), std::vector<std::string>{});
    EXPECT_EQ(Feed("5~y"), (std::vector<std::string>{"6700", "1579"}));
    EXPECT_EQ(InputCount, 0u);
    // A UTF-8 character split between reads.
    EXPECT_EQ(Feed("\xC3"), std::vector<std::string>{});
    // C3 announces one more byte, so it waited alone. With A4 it makes ä, code 84 in code page
    // 437.
    EXPECT_EQ(Feed("\xA4"), std::vector<std::string>{"0084"});
    // An SGR mouse report split between reads.
    EXPECT_EQ(Feed("\x1b[<0;3"), std::vector<std::string>{});
    EXPECT_EQ(Feed(";4M"), std::vector<std::string>{"M2,3 b1"});
}

// Were a sequence given up in the middle, its remaining bytes would be typed into the program as
// text. "\x1b[99~ok" must therefore give o and k and nothing else. A new ESC or a control byte
// ends an unfinished sequence and is itself decoded as usual.
TEST(KeyDecoder, TruncatedOrUnknownSequencesNeverBecomeCharacters) {
    Check({
        {"truncated CSI at the delay", "\x1b[1;5", {}},
        {"truncated SS3 with modifier", "\x1bO5", {}},
        {"unknown tilde code", "\x1b[99~", {}},
        {"number too large", "\x1b[123456789~", {}},
        {"unknown final letter", "\x1b[1;5X", {}},
        {"device attributes reply", "\x1b[?1;2c", {}},
        {"bracketed paste marker", "\x1b[200~", {}},
        {"cursor position report", "\x1b[12;40R", {}},
        {"CSI with intermediate byte", "\x1b[1 q", {}},
        {"unknown SS3", "\x1bOz", {}},
        {"broken off by a new sequence", "\x1b[1\x1b[B", {"5000"}},
        {"broken off by a control byte", "\x1b[2\x03", {"0003"}},
        {"truncated X10 report", "\x1b[M ", {}},
        {"SGR report without its end", "\x1b[<0;10;5", {}},
        {"followed by ordinary text", "\x1b[99~ok", {"186F", "256B"}},
    });
    // A sequence that overflows the buffer is dropped, not decoded piecemeal.
    DecoderReset();
    // Two bytes longer than the buffer. The loop below copies just as many as fit, so the buffer
    // is exactly full and the sequence has no end in it.
    std::string huge = "\x1b[" + std::string(InputBufferSize, '1');
    for (unsigned i = 0; i < InputBufferSize; ++i) InputBytes[InputCount++] = (uint8_t)huge[i];
    InputEvent e;
    // The decoder must not wait here even though the delay has not passed: a full buffer has no
    // room for the final byte. One event of kind None clears it all.
    EXPECT_TRUE(DecodeInput(e, false));
    EXPECT_EQ(e.kind, InputEvent::None);
    EXPECT_EQ(InputCount, 0u);
}

TEST(KeyDecoder, MouseReports) {
    // Reset only this once, because the held buttons carry over from report to report. The order
    // of the lines below matters.
    DecoderReset();
    auto run = [](const std::string& bytes) { return Feed(bytes); };
    // Terminals count cells from 1, the events from 0, so 10;5 becomes 9,4. The code 35 is 32 for
    // motion plus 3 for no button.
    EXPECT_EQ(run("\x1b[<35;10;5M"), std::vector<std::string>{"M9,4 b0"});   // motion, no button
    EXPECT_EQ(run("\x1b[<0;11;5M"), std::vector<std::string>{"M10,4 b1"});   // left pressed
    // In the result left is 1, right is 2 and middle is 4, whereas the terminal numbers them 0, 2
    // and 1. With left still held, right makes 3.
    EXPECT_EQ(run("\x1b[<2;11;5M"), std::vector<std::string>{"M10,4 b3"});   // right too
    EXPECT_EQ(run("\x1b[<32;12;6M"), std::vector<std::string>{"M11,5 b3"});  // dragging
    // A small m at the end means release, and only the button it names is cleared: 3 becomes 2.
    EXPECT_EQ(run("\x1b[<0;12;6m"), std::vector<std::string>{"M11,5 b2"});   // left released
    EXPECT_EQ(run("\x1b[<2;12;6m"), std::vector<std::string>{"M11,5 b0"});
    EXPECT_EQ(run("\x1b[<1;12;6M"), std::vector<std::string>{"M11,5 b4"});   // middle
    EXPECT_EQ(run("\x1b[<1;12;6m"), std::vector<std::string>{"M11,5 b0"});
    // Codes 64 and 65 are wheel steps, up as -1 and down as 1. They press no button.
    EXPECT_EQ(run("\x1b[<64;12;6M"), std::vector<std::string>{"M11,5 b0 w0,-1"});  // wheel up
    EXPECT_EQ(run("\x1b[<65;12;6M"), std::vector<std::string>{"M11,5 b0 w0,1"});   // wheel down
    // 16 is the bit for Ctrl. Without it the code is 0, the left button.
    EXPECT_EQ(run("\x1b[<16;1;1M"), std::vector<std::string>{"M0,0 b1"});          // Ctrl+left
    EXPECT_EQ(run("\x1b[<3;1;1m"), std::vector<std::string>{"M0,0 b0"});
    // Column 300 would be 299 counted from 0 and is held at 255.
    EXPECT_EQ(run("\x1b[<35;300;2M"), std::vector<std::string>{"M255,1 b0"});  // far right: kept in range
    // X10 form: button + 32, column + 33, row + 33.
    EXPECT_EQ(run(std::string("\x1b[M") + char(32) + char(33 + 9) + char(33 + 4)), std::vector<std::string>{"M9,4 b1"});
    // The X10 form cannot say which button was released: code 3 means that none is down any more.
    EXPECT_EQ(run(std::string("\x1b[M") + char(32 + 3) + char(33 + 9) + char(33 + 4)), std::vector<std::string>{"M9,4 b0"});
    EXPECT_EQ(run(std::string("\x1b[M") + char(32 + 65) + char(33) + char(33)), std::vector<std::string>{"M0,0 b0 w0,1"});
    // An ESC just before a report is the ESC key, not Alt.
    EXPECT_EQ(run("\x1b\x1b[<35;5;5M"), (std::vector<std::string>{"011B", "M4,4 b0"}));
    // The X10 form has to behave in the same way: the first ESC becomes a key, and the second
    // opens the report.
    EXPECT_EQ(run(std::string("\x1b\x1b[M") + char(32 + 3) + char(33) + char(33)), (std::vector<std::string>{"011B", "M0,0 b0"}));
    // Keys and reports mixed in one read.
    EXPECT_EQ(run("a\x1b[<35;2;2M\x1b[A"), (std::vector<std::string>{"1E61", "M1,1 b0", "4800"}));
}

}  // namespace
