/*
 * Turns numeric error codes into English texts. FaultDescription sorts an end code by its range
 * and asks the table for that range, while DosErrorText goes straight to the DOS table. The tables
 * hand out borrowed views of literals, and Text copies the chosen one into a String that the
 * caller owns. No state is kept, so the calls may come in any order.
 */
#include "faults/dos_error_text.h"

#include "platform/files/dos_files.h"

namespace {

// A view's length is one byte, so it is at most 255 and fits a String uncut. The view {nullptr, 0}
// is fine here: Assign copies no characters and the result is an empty String.
String Text(StringRef t) {
    String s;
    s.len = 0;
    s.Assign(t);
    return s;
}

StringRef DosText(uint8_t code) {
    switch (code) {
        case DosError::FileNotFound: return "File not found."_cp;
        case DosError::PathNotFound: return "Path not found."_cp;
        case DosError::TooManyOpenFiles: return "Too many open files (no handles left)."_cp;
        case DosError::AccessDenied: return "File Access denied."_cp;
        case DosError::InvalidHandle: return "Invalid handle."_cp;
        case DosError::MemoryBlocksDestroyed: return "Memory control blocks destroyed"_cp;
        case DosError::InsufficientMemory: return "Insufficient memory"_cp;
        case DosError::InvalidMemoryBlockAddress: return "Invalid memory block address."_cp;
        case DosError::InvalidEnvironment: return "Invalid environment."_cp;
        case DosError::InvalidFormat: return "Invalid format."_cp;
        case DosError::InvalidAccessCode: return "Invalid access code mode."_cp;
        case DosError::InvalidData: return "Invalid data."_cp;
        case DosError::InvalidDrive: return "Invalid drive was specified."_cp;
        case DosError::CurrentDirectoryRemoval: return "Attempt to remove current directory."_cp;
        case DosError::NotSameDevice: return "Not same device, can not rename."_cp;
        case DosError::NoMoreFiles: return "No more files."_cp;
        // Also the answer for code 0 and for every low byte without a case above.
        default: return "Error !"_cp;
    }
}

// File errors (100 to 149); the first two are the DOS file services' own.
StringRef FileErrorText(int code) {
    switch (code) {
        case DosError::DiskReadError: return "Disk read error!"_cp;
        case DosError::DiskWriteError: return "Disk write error!"_cp;
        case 102: return "File is not assigned!"_cp;
        case 103: return "File is not open!"_cp;
        case 104: return "File is not open for input!"_cp;
        case 105: return "File is not open for output!"_cp;
        case 106: return "Invalid numeric format!"_cp;
        // Within the file range this covers 107 to 149.
        default: return "Unknown File error!"_cp;
    }
}

// Critical hardware errors (150 to 199).
StringRef CriticalErrorText(int code) {
    switch (code) {
        case 150: return "Disk is write protected!!!"_cp;
        case 151: return "Unknown Unit!"_cp;
        case 152: return "Drive is not ready!"_cp;
        case 153: return "Unknown Dos-Command!"_cp;
        case 154: return "Crosscheck error in data!"_cp;
        // An empty view of its own keeps 155 away from the default text. The fault report then
        // leaves the rest of its "Typ of error: " line blank.
        case 155: return StringRef{nullptr, 0};
        case 156: return "Disk seek error!"_cp;
        case 157: return "Unknown media type!"_cp;
        case 158: return "Can`t find sector"_cp;
        case 159: return "Printer is out of paper!"_cp;
        case 160: return "Disk write fault"_cp;
        case 161: return "Disk read fault!"_cp;
        case 162: return "Undefinded Hardware failure!"_cp;
        default: return "Unknown Critical Error!"_cp;
    }
}

// Fatal faults (200 to 254).
StringRef FatalErrorText(int code) {
    switch (code) {
        case 200: return "Division by zero!"_cp;
        case 201: return "Range check error!"_cp;
        case 202: return "Stack overflow error!"_cp;
        case 203: return "Heap overflow error! Not enough memory!"_cp;
        // Empty for the same reason as 155: without these cases the four codes would be reported
        // as an unknown fatal error.
        case 204: case 205: case 206: case 207: return StringRef{nullptr, 0};
        case 208: return "Overlay manager is not installed!"_cp;
        case 209: return "Overlay file read error - File is damaged!"_cp;
        // Signal faults land here, since their codes are 210 plus the signal number: SIGSEGV, 11
        // on Linux, gives 221, which has no case of its own.
        default: return "Unknown Fatal error!"_cp;
    }
}

}  // namespace

// The mask drops the high byte before the lookup, so 0x0105 is looked up as 5.
String DosErrorText(uint16_t code) { return Text(DosText((uint8_t)(code & 0xFF))); }

// The ranges do not overlap, and each table is entered only with codes of its own range. Codes 0
// to 3 match none of them and come out empty, although DosErrorText would give a text for them.
// Code 4 is included because it reaches the report when it comes with a fault address.
String FaultDescription(int code) {
    if (code >= 4 && code <= 18) return DosErrorText((uint16_t)code);
    if (code >= 19 && code <= 99) return Text("Unknown DOS error!"_cp);
    if (code >= 100 && code <= 149) return Text(FileErrorText(code));
    if (code >= 150 && code <= 199) return Text(CriticalErrorText(code));
    if (code >= 200 && code <= 254) return Text(FatalErrorText(code));
    // Left for codes below 4 and above 254; callers test the length to see that there is no
    // description.
    return Text(StringRef{nullptr, 0});
}
