// What the Viewer asks of the operating system beyond the console (backend.h):
// its own file, opened for reading only and read at any offset, and standard
// output, where the document goes as text when that is no terminal. Declared
// once; each system has its own implementation (platform/linux/system_files.cpp
// on Linux), which the build's source list chooses.
#pragma once
#include <stdint.h>

// The running program's own file as the system names it: the path's bytes
// (UTF-8) into buffer, NUL-terminated; gives its length, 0 when it cannot be
// told or does not fit.
unsigned OwnPathBytes(char* buffer, unsigned size);
// Where the file's own name begins in such a path of length bytes: behind
// its last directory separator ('/' on Linux; '\\', '/' or a drive's ':' on
// Windows and DOS), 0 when it has none.
unsigned long PathNameStart(const char* path, unsigned long length);

// Opens the own file for reading only (a running program's file cannot be
// opened for writing, and the document may lie on read-only media): the file
// at path, or with nullptr the running program's own. Gives whether it is
// open.
bool OpenOwnFile(const char* path);
// Closes the own file (nothing when none is open); a program that opens it
// again (the tests' runs) closes it first.
void CloseOwnFile();
// Up to n bytes of the own file from offset on: gives how many were read, 0
// at its end, a negative value when the read failed.
long ReadOwnFile(void* to, unsigned long n, uint64_t offset);
// The own file's size in bytes, negative when it cannot be told.
int64_t OwnFileSize();
// Where the own file holds data again at or after offset, when it may have
// holes that read as zero bytes: offset itself where the system cannot tell,
// a negative value where no data follows.
int64_t OwnFileDataFrom(uint64_t offset);

// Standard output, for the document as text. Prepares it, so that a reader
// that stops early shows in the result of a write rather than ending the
// program.
void PrepareStandardOutput();
// Writes all n bytes: 0 when they went out, 1 when the reader has gone (a
// closed pipe), a negative system error code when the write failed, which it
// has then said on standard error: "Schreibfehler" and the reason in words.
long WriteStandardOutput(const void* bytes, unsigned long n);
