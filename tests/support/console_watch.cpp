// A helper of the tests that run the Windows Viewer in a console window of
// its own (wine's console window, wineconsole, under Xvfb): a Windows
// program, built with mingw for the tests alone, that runs a program in its
// console and writes what the console shows into files, which the test on
// the Linux side reads.
//
//   console_watch.exe DIRECTORY PROGRAM
//
// First the console's input mode is set as Windows sets it for a console of
// its own (quick-edit on) and written to DIRECTORY\start as "MODE" (hex).
// While PROGRAM runs, DIRECTORY\screen is rewritten whenever the console's
// active screen buffer shows something else: a line "COLUMNS ROWS MODE
// CURSOR" (the window's size, the input mode in hex, the cursor's row and
// column or "hidden"), then a line of text for each row of the window
// (UTF-8), then a line of attributes for each row (two hex digits a cell).
// When PROGRAM has ended, DIRECTORY\end holds "CODE MODE": its exit code
// and the input mode it left. Each file is written whole under another name
// and then renamed, so that the test never reads half of one.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::wstring directory;

void WriteWhole(const wchar_t* name, const std::string& text) {
    std::wstring path = directory + L"\\" + name, part = path + L".part";
    FILE* f = _wfopen(part.c_str(), L"wb");
    if (!f) return;
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
    MoveFileExW(part.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

std::string Hex(unsigned value, int digits) {
    char text[16];
    snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

DWORD InputMode() {
    HANDLE in = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
    DWORD mode = 0;
    GetConsoleMode(in, &mode);
    CloseHandle(in);
    return mode;
}

std::string Utf8(const wchar_t* text, int length) {
    std::string bytes(4 * (size_t)length + 1, '\0');
    int n = WideCharToMultiByte(CP_UTF8, 0, text, length, bytes.data(), (int)bytes.size(), nullptr, nullptr);
    bytes.resize(n > 0 ? (size_t)n : 0);
    return bytes;
}

// What the active screen buffer's window shows, in the form of the file
// "screen"; empty when the buffer cannot be read.
std::string Screen() {
    HANDLE out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO info;
    CONSOLE_CURSOR_INFO cursor;
    std::string text;
    if (GetConsoleScreenBufferInfo(out, &info) && GetConsoleCursorInfo(out, &cursor)) {
        SMALL_RECT area = info.srWindow;
        int columns = area.Right - area.Left + 1, rows = area.Bottom - area.Top + 1;
        std::vector<CHAR_INFO> cells((size_t)(columns * rows));
        if (ReadConsoleOutputW(out, cells.data(), COORD{(SHORT)columns, (SHORT)rows}, COORD{0, 0}, &area)) {
            text = std::to_string(columns) + " " + std::to_string(rows) + " " + Hex(InputMode(), 4) + " " +
                (cursor.bVisible ? std::to_string(info.dwCursorPosition.Y - info.srWindow.Top) + "," +
                         std::to_string(info.dwCursorPosition.X - info.srWindow.Left)
                                 : "hidden") +
                "\n";
            std::wstring row;
            for (int r = 0; r < rows; ++r) {
                row.clear();
                for (int c = 0; c < columns; ++c) row += cells[(size_t)(r * columns + c)].Char.UnicodeChar;
                text += Utf8(row.data(), columns) + "\n";
            }
            for (int r = 0; r < rows; ++r) {
                for (int c = 0; c < columns; ++c) text += Hex(cells[(size_t)(r * columns + c)].Attributes & 0xFF, 2);
                text += "\n";
            }
        }
    }
    CloseHandle(out);
    return text;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) return 2;
    directory = argv[1];
    HANDLE in = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
    // Windows' own console starts with line editing, echo, Ctrl-C, mouse
    // input, insert mode and quick-edit on.
    SetConsoleMode(in,
                   ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_MOUSE_INPUT |
                       ENABLE_INSERT_MODE | ENABLE_QUICK_EDIT_MODE | ENABLE_EXTENDED_FLAGS);
    CloseHandle(in);
    WriteWhole(L"start", Hex(InputMode(), 4) + "\n");

    std::wstring line = L"\"" + std::wstring(argv[2]) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION program;
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &program)) {
        WriteWhole(L"end", "failed " + std::to_string(GetLastError()) + "\n");
        return 1;
    }
    std::string shown;
    while (WaitForSingleObject(program.hProcess, 20) == WAIT_TIMEOUT) {
        std::string now = Screen();
        if (!now.empty() && now != shown) WriteWhole(L"screen", shown = now);
    }
    DWORD code = 0;
    GetExitCodeProcess(program.hProcess, &code);
    WriteWhole(L"end", std::to_string(code) + " " + Hex(InputMode(), 4) + "\n");
    return 0;
}
