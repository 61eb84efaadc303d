// File names the DOS way on a Linux file system. Inside the programs a name is
// a string of code-page-437 characters; on the file system it is UTF-8. Both
// "\" and "/" separate directories, and a leading drive letter with a colon
// ("C:") names the current drive and is dropped. A name is looked up component
// by component: the exact name when it exists, otherwise the first name of the
// directory that matches it case-insensitively (in byte order of the UTF-8
// names, so the choice is stable). A name that matches nothing is used as
// given, so new files get the name the user typed.
#pragma once
#include <stdint.h>
#include <string>
#include "platform/core/counted_string.h"
#include "platform/core/process.h"

// Shown in place of a character of a file-system name that code page 437
// lacks ('¿'). A name shown with it still opens: the lookup compares names as
// they are shown.
inline constexpr uint8_t NameStandIn = MissingCharacter;

// The UTF-8 form of a code-page-437 text (every code through its glyph;
// control codes 1 to 31 and 127 become their glyphs too). The text ends at a
// code 0, as a DOS name does.
std::string Cp437ToUtf8(StringRef text);

// The code-page-437 form of a UTF-8 text, cut to 255 characters: a character
// the code page lacks becomes NameStandIn (Cp437FromUtf8 of process.h).
String Utf8ToCp437(const std::string& utf8);

// The upper-case partner of a code-page-437 character as name matching knows
// it: a to z, and the pairs ä Ä, ö Ö, ü Ü, é É, å Å, æ Æ, ç Ç, ñ Ñ. Other
// characters stay as they are.
uint8_t NameUpCase(uint8_t c);

// True when two names are equal apart from case (NameUpCase).
bool NamesEqual(StringRef a, StringRef b);

// DOS mask matching, case-insensitive: "?" stands for exactly one character,
// "*" for any run of characters (none included). A mask ending in ".*" also
// matches a name without a dot ("*.*" matches every name); a mask ending in a
// single "." (other than "." and "..") matches only names without a dot.
bool MatchesMask(StringRef name, StringRef mask);

// True when the text contains "?" or "*".
bool HasWildcards(StringRef name);

// The real (UTF-8) path that a DOS name stands for: separators made "/", the
// drive dropped, each component looked up as described at the top. A
// relative name stays relative to the current directory; a drive alone ("C:")
// is the current directory ("."). An empty name gives an empty path (which no
// file system call accepts).
std::string ResolveName(StringRef name);

// The same for a name in the bytes of the file system (UTF-8, as the command
// line or the file selector give it), each component tried exactly as given
// first: of two names that differ only in case, the one named is taken.
std::string ResolveRealName(const std::string& name);

// The entry of a real directory ("" for the current one) that a single name
// stands for: the name as given when it exists, else the first entry that
// matches it apart from case, else the name as given (a new file).
std::string ResolveNameIn(const std::string& directory, const std::string& name);

// A file-system name (UTF-8) with the letters that UpCaseChar upper-cases
// upper-cased (a to z, ä ö ü and the other pairs of NameUpCase); every other
// character, also one that code page 437 lacks, keeps its bytes.
std::string UpperCasedName(const std::string& name);

// The number of code-page-437 characters that a file-system name shows as.
size_t ShownLength(const std::string& name);
