// File services in the DOS manner. A DosFile records the outcome of what was
// done with it: the operations of a group (open, read or write, close) are
// checked once after the group's last step by looking at `error`. The first
// failure is kept, and every later step of the group does nothing (a close
// still gives the handle back). Opening starts a new group.
//
// Names are code-page-437 DOS names (platform/files/dos_names.h); they only
// ever reach the file system calls. Error codes are DOS codes (DosError), 0
// when there is none.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <memory>
#include <string>
#include "platform/core/counted_string.h"

// The DOS error codes, named after their texts in the run-time fault report
// (faults/dos_error_text.cpp).
enum DosError : uint16_t {
    FileNotFound = 2,
    PathNotFound = 3,
    TooManyOpenFiles = 4,
    AccessDenied = 5,   // also a directory, a read-only file or file system
    InvalidHandle = 6,  // the file is not open
    MemoryBlocksDestroyed = 7,
    InsufficientMemory = 8,
    InvalidMemoryBlockAddress = 9,
    InvalidEnvironment = 10,
    InvalidFormat = 11,
    InvalidAccessCode = 12,
    InvalidData = 13,
    InvalidDrive = 15,
    CurrentDirectoryRemoval = 16,
    NotSameDevice = 17,
    NoMoreFiles = 18,      // a directory search found nothing (more)
    SeekError = 25,        // DOS's seek error, which the report has no text for
    DiskReadError = 100,   // also a record read short
    DiskWriteError = 101,  // also a full disk, a file size limit, an I/O error
};

// Size of the buffers of buffered writing and block reading.
inline constexpr size_t FileBufferSize = 1u << 20;

struct DosFile {
    int handle = -1;     // the file descriptor while open
    uint16_t error = 0;  // 0 while every step of the group went well
    // Buffered writing: bytes not yet written, buffer[0 .. bufferFill).
    // Block reading uses the same buffer.
    std::unique_ptr<uint8_t[]> buffer;
    size_t bufferFill = 0;

    DosFile() = default;
    DosFile(const DosFile&) = delete;
    DosFile& operator=(const DosFile&) = delete;
    ~DosFile();  // gives the handle back; does not write buffered bytes
};

// Create the file, or truncate it when it exists, for writing.
void CreateFile(DosFile& f, StringRef name);
// Open an existing file for reading.
void OpenForReading(DosFile& f, StringRef name);
// Open an existing file for reading and writing (fails on a read-only file).
void OpenForReadWrite(DosFile& f, StringRef name);
// Open an existing file for writing at its end.
void OpenForAppending(DosFile& f, StringRef name);

// The same for real (UTF-8) paths, used as they stand: no lookup of names.
void CreateFileAtPath(DosFile& f, const std::string& path);
void OpenForReadingAtPath(DosFile& f, const std::string& path);
void OpenForReadWriteAtPath(DosFile& f, const std::string& path);

// Fails the group with AccessDenied unless the open file is an ordinary file: a device
// (/dev/zero never ends), a pipe or a socket is no document and no record.
// Opening such a file never waits for a partner.
void RequireOrdinaryFile(DosFile& f);

// Read up to count bytes at the file position; gives the number read (fewer
// at the end of the file, 0 after a failure). A short read is no failure.
size_t ReadBytes(DosFile& f, void* data, size_t count);
// Read exactly count bytes; fewer is DiskReadError (the bytes there were are
// in data).
void ReadRecord(DosFile& f, void* data, size_t count);
// Write count bytes at once (unbuffered; buffered bytes are written first).
// Anything short of all of them is a failure.
void WriteBytes(DosFile& f, const void* data, size_t count);

// Block reader: reads the next stretch of the file (up to FileBufferSize
// bytes) into the file's buffer and gives it. size 0 means the end of the
// file, or a failure (see error). Not to be mixed with buffered writing.
struct ByteBlock {
    const uint8_t* data;
    size_t size;
};
ByteBlock ReadBlock(DosFile& f);

// Buffered writer: bytes collect in the file's buffer and go to the file in
// large writes (when the buffer is full, at FlushFile, Seek and CloseFile).
void WriteBufferedSlow(DosFile& f, const void* data, size_t count);
inline void WriteBuffered(DosFile& f, const void* data, size_t count) {
    if (f.buffer && count <= FileBufferSize - f.bufferFill) {
        __builtin_memcpy(f.buffer.get() + f.bufferFill, data, count);
        f.bufferFill += count;
    } else {
        WriteBufferedSlow(f, data, count);
    }
}
// Room for at least count (at most FileBufferSize) bytes at the end of the
// buffer, to be filled by the caller and taken with CommitBuffered; writes
// the buffer out first when it lacks the room. Gives nullptr after a failure.
uint8_t* ReserveBuffered(DosFile& f, size_t count);
inline void CommitBuffered(DosFile& f, size_t used) { f.bufferFill += used; }
// Write what the buffer holds.
void FlushFile(DosFile& f);

// Move the file position (buffered bytes are written first).
void Seek(DosFile& f, int64_t position);
// The size of the open file in bytes (buffered bytes included); -1 after a
// failure.
int64_t FileSize(DosFile& f);
// Write buffered bytes and give the handle back. A file that is not open is
// InvalidHandle, unless the group already failed.
void CloseFile(DosFile& f);

// Writing a file without losing the old one. The new contents go into a
// fresh file in the target's directory; only after everything went well does
// it take the target's place, in one step, and after a failure it goes and
// the target stays as it was. Where the file system allows, the fresh file
// has no name until then (O_TMPFILE), so that not even SIGKILL or a power cut
// leaves anything behind. Otherwise it is created exclusively under a
// temporary name (never through an existing name or link), and removed on
// every way out: the exit path, and every signal whose default action ends
// the process (only async-signal-safe calls on that path). Where no file can
// be created beside the target (a directory the user may not write) but the
// target itself may be written, the target is written in place: it is
// opened as it stands and only emptied by StartReplacement, so that the
// caller can first make sure of everything else; a failure after that
// leaves it damaged, which the caller must report.
struct TemporaryFile {
    std::string target;  // the real full path it is to replace
    std::string path;    // the named temporary file; empty when unnamed or in place
    bool open = false;   // a replacement is under way
    bool inPlace = false;
};
// Turned off by tests to try the named temporary file of file systems that
// have no unnamed files.
extern bool UnnamedTemporaryFiles;

// Create the new file for the target (a DOS name, looked up as ResolveName
// does) and open f on it for writing. An existing target that the user may
// not write is AccessDenied (nothing is created), unless `replaceReadOnly`
// says to replace it all the same, as `cp -f` does where the directory
// allows; a directory or any other file that is not an ordinary one is
// AccessDenied always, and so is a symbolic link that points nowhere. A
// target that is a symbolic link is replaced where the link points.
void CreateTemporaryFile(DosFile& f, StringRef target, TemporaryFile& temp);
// The same for a real (UTF-8) path, used as it stands.
void CreateTemporaryFileAtPath(DosFile& f, const std::string& target, TemporaryFile& temp,
                               bool replaceReadOnly = false);
// The writing begins: a target written in place is emptied now (nothing
// happens to any other). Called once, before the first byte is written.
void StartReplacement(DosFile& f, const TemporaryFile& temp);
// Write what f holds, give the file its permissions, put it in the target's
// place and close f. Permissions: a new target gets 0777 less the umask (so
// it can be run at once); an existing one keeps its own (0777 bits) and gains
// the execute bit wherever it has the read bit, less the umask. Gives 0 or a
// DOS error code; on failure the new file is removed (a target written in
// place stays as far as it got).
uint16_t CommitTemporaryFile(DosFile& f, TemporaryFile& temp);
// Close f and remove the new file (nothing when there is none).
void DiscardTemporaryFile(DosFile& f, TemporaryFile& temp);

// The DOS error code for an errno value of an operation.
DosError DosErrorFromErrno(int errnoValue, bool writing);
