#include "dialog_test_support.h"

#include "platform/cp437.h"
#include "platform/video_adapter.h"
#include "toolkit/toolkit_startup.h"

// Pause, wrapped at link time: a long pause records the page first.
extern "C" void __real__Z5Pausej(unsigned ms);
extern "C" void __wrap__Z5Pausej(unsigned ms) {
    if (ms >= 1000) dialog_test::RecordPausedPage();
    __real__Z5Pausej(ms);
}

namespace dialog_test {

namespace {
alignas(16) uint8_t Arena[512 * 1024];
uint16_t PausedPage[PageCells];

std::string Glyph(uint8_t code) {
    uint16_t cp = Cp437Glyph[code];
    std::string s;
    if (cp < 0x80) {
        s += (char)cp;
    } else if (cp < 0x800) {
        s += (char)(0xC0 | cp >> 6);
        s += (char)(0x80 | (cp & 0x3F));
    } else {
        s += (char)(0xE0 | cp >> 12);
        s += (char)(0x80 | ((cp >> 6) & 0x3F));
        s += (char)(0x80 | (cp & 0x3F));
    }
    return s;
}
}  // namespace

void RecordPausedPage() {
    for (int i = 0; i < PageCells; ++i) PausedPage[i] = VideoMemory[i];
}

std::string PausedCells(int row, int column, int width) {
    std::string s;
    for (int c = column; c < column + width && c <= ScreenColumns; ++c)
        s += Glyph((uint8_t)PausedPage[(row - 1) * ScreenColumns + c - 1]);
    return s;
}

std::string PausedRowText(int row) { return PausedCells(row, 1, ScreenColumns); }

uint8_t PausedAttributeAt(int column, int row) {
    return (uint8_t)(PausedPage[(row - 1) * ScreenColumns + column - 1] >> 8);
}

void StartProgram() {
    ToolkitStart(Arena, sizeof Arena);
    for (auto& cell : PausedPage) cell = 0;
}

String Counted(const std::string& bytes) {
    String s;
    s.len = 0;
    for (char c : bytes) s.Append((uint8_t)c);
    return s;
}

std::string Bytes(StringRef s) { return std::string((const char*)s.ch, s.len); }

std::string Cells(int row, int column, int width) {
    std::string text = memory::RowText(row);
    // Glyphs are one to three bytes; walk them.
    std::string out;
    int index = 0;
    for (size_t i = 0; i < text.size();) {
        size_t n = 1;
        unsigned char c = (unsigned char)text[i];
        if (c >= 0xF0) n = 4; else if (c >= 0xE0) n = 3; else if (c >= 0xC0) n = 2;
        ++index;
        if (index >= column && index < column + width) out += text.substr(i, n);
        i += n;
    }
    return out;
}

}  // namespace dialog_test
