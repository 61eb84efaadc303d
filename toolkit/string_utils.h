// Formatting and string helpers; pure functions on counted strings.
#pragma once
#include <stdint.h>
#include "platform/core/counted_string.h"

// Sizes of files beyond 2 GiB are grouped as well: the value is 64 bits wide.
String FormatGrouped(int64_t value);
String FormatGroupedShort(int16_t value);
String FormatHex(uint32_t value, uint8_t digits);
// The value of a hexadecimal digit, either case; 16 for any other character.
unsigned HexDigitValue(uint8_t c);
String FormatAddress(uint16_t segment, uint16_t offset);
// A code address shown as segment:offset: the high and the low 16 bits of its
// offset from the program's load address.
String FormatPointer(uintptr_t address);
String PadLeft(StringRef text, uint8_t width);
String UpperCase(StringRef text);
uint8_t UpCaseChar(uint8_t c);
String RemoveSpaces(StringRef text);
void SetBit(uint16_t& word, uint8_t bit);
