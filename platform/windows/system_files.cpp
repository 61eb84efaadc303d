// The Viewer's files on Windows: the own file's name from
// GetModuleFileNameW, opened with CreateFileW for reading only (and shared
// with every other reader and writer, so that a file that another program
// holds open still shows); reads at an offset through the OVERLAPPED offset
// of a synchronous handle. Standard output is written in text mode, as
// Windows programs write text: each LF goes out as CR LF. Names are UTF-8
// inside the program and UTF-16 at the system, converted by kernel32.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "platform/core/process.h"
#include "platform/core/system_files.h"

namespace {

HANDLE ownFile = INVALID_HANDLE_VALUE;
// The longest path the Viewer takes, in UTF-16: as long as the longest in
// UTF-8 (a directory may lie far deeper than the 260 characters of MAX_PATH).
constexpr unsigned WidePathLimit = OwnPathLimit;
// Standard output gets the text in pieces of this many bytes, CR LF made.
constexpr unsigned OutputPiece = 16 * 1024;
uint8_t outputPiece[2 * OutputPiece];

}  // namespace

unsigned OwnPathBytes(char* buffer, unsigned size) {
    wchar_t wide[WidePathLimit];
    DWORD n = GetModuleFileNameW(nullptr, wide, WidePathLimit);
    int length = n && n < WidePathLimit ? WideCharToMultiByte(CP_UTF8, 0, wide, (int)n, buffer, (int)size - 1, nullptr, nullptr) : 0;
    if (size) buffer[length > 0 ? length : 0] = 0;
    return length > 0 ? (unsigned)length : 0;
}

unsigned long PathNameStart(const char* path, unsigned long length) {
    while (length > 0 && path[length - 1] != '\\' && path[length - 1] != '/' && path[length - 1] != ':') --length;
    return length;
}

bool OpenOwnFile(const char* path) {
    wchar_t wide[WidePathLimit];
    int n = path ? MultiByteToWideChar(CP_UTF8, 0, path, -1, wide, WidePathLimit)
                 : (int)GetModuleFileNameW(nullptr, wide, WidePathLimit);
    ownFile = n > 0 && n < (int)WidePathLimit
                  ? CreateFileW(wide, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)
                  : INVALID_HANDLE_VALUE;
    return ownFile != INVALID_HANDLE_VALUE;
}

void CloseOwnFile() {
    if (ownFile != INVALID_HANDLE_VALUE) CloseHandle(ownFile);
    ownFile = INVALID_HANDLE_VALUE;
}

long ReadOwnFile(void* to, unsigned long n, uint64_t offset) {
    OVERLAPPED at{};
    at.Offset = (DWORD)offset;
    at.OffsetHigh = (DWORD)(offset >> 32);
    DWORD got = 0;
    if (ReadFile(ownFile, to, (DWORD)n, &got, &at)) return (long)got;
    return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
}

int64_t OwnFileSize() {
    LARGE_INTEGER size;
    return GetFileSizeEx(ownFile, &size) ? size.QuadPart : -1;
}

// The allocated ranges of a sparse file are a question for each file
// system; the search reads the whole file instead.
int64_t OwnFileDataFrom(uint64_t offset) { return (int64_t)offset; }

void PrepareStandardOutput() {}

long WriteStandardOutput(const void* bytes, unsigned long n) {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    const uint8_t* p = (const uint8_t*)bytes;
    while (n) {
        unsigned take = n < OutputPiece ? (unsigned)n : OutputPiece, made = 0;
        for (unsigned i = 0; i < take; ++i) {
            if (p[i] == '\n') outputPiece[made++] = '\r';
            outputPiece[made++] = p[i];
        }
        for (unsigned done = 0; done < made;) {
            DWORD written = 0;
            if (!WriteFile(out, outputPiece + done, made - done, &written, nullptr)) {
                DWORD error = GetLastError();
                // A pipe whose reader has gone (wine says that it is no longer
                // connected).
                return error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA || error == ERROR_PIPE_NOT_CONNECTED ? 1 : -(long)error;
            }
            done += written;
        }
        p += take;
        n -= take;
    }
    return 0;
}
