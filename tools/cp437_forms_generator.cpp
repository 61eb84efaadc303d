// Writes the table of what every Unicode character becomes in code page 437
// (converter/encoding/cp437_form_data.inc), from the Unicode Character
// Database's UnicodeData.txt and Brevikon's own choices
// (tools/cp437_choices.cpp), and the table of letters by script and case
// that the encoding detection reads (converter/encoding/letter_kind_data.inc):
//   cp437_forms_generator UnicodeData.txt DerivedAge.txt FORMS LETTER_KINDS
// DerivedAge.txt only names the version of the data. The form of a
// character, first rule that applies:
//   1. the C1 control codes: the stand-in;
//   2. an own choice (a plain form, a Cyrillic or Greek letter, a picture);
//   3. a glyph of the code page from 127 to 254: its code;
//   4. a mark that composes with a letter into one of the code page: marked
//      as such for the decoders; any other mark, the format characters and
//      the skin-tone modifiers vanish (and the code points not yet assigned
//      in their blocks), every space is a blank;
//   5. its decomposition, canonical or compatibility, each part by these
//      rules, its marks dropped (ấ gives â, ǻ å, ﬁ fi, ㎏ kg; a fraction gets
//      a blank before it, so that 1⅛ reads "1 1/8"); a part without a form
//      leaves the whole without one;
//   6. a Latin letter "WITH" something its name tells of: the letter itself
//      (ł l, ħ h, ƀ b);
//   7. a box line or block the code page lacks: the nearest it has;
//   8. else the stand-in.
// The tool fails (and with it the test that regenerates the tables) where a
// form could not be written safely: a choice made twice or for a code point
// the data does not know, a form of a character that is no glyph, a code the
// Viewer would take as a line end, a tab or Ctrl-Z, a blank inside a form
// (where a continued line would break it), a form longer than FormMostCodes,
// or a table larger than its fields can address.
#include <stdio.h>

#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "converter/encoding/composing_marks.h"
#include "converter/encoding/cp437_form_layout.h"
#include "converter/encoding/letter_kinds.h"
#include "platform/core/cp437.h"
#include "tools/cp437_choices.h"
#include "tools/tool_failure.h"
#include "tools/unicode_data.h"

namespace {

std::string Hex(uint32_t cp) {
    char text[16];
    snprintf(text, sizeof text, "U+%04X", cp);
    return text;
}

struct Form {
    std::string codes;
    bool standIn = false;
    int mark = -1;  // index into ComposingMarks
    bool greek = false;
    uint8_t glyph = 0;
};

Form StandIn() {
    Form f;
    f.codes = std::string(1, (char)StandInCode);
    f.standIn = true;
    return f;
}

// The codes a form may hold: printable ASCII, the glyphs from 127 to 254,
// and the pictures the Viewer shows for 1 to 8 and 11.
bool IsSafeCode(uint8_t c) { return (c >= 1 && c <= 8) || c == 11 || (c >= 32 && c <= 254); }

std::string CodesOf(const char* utf8, uint32_t owner) {
    std::string codes;
    for (const uint8_t* p = (const uint8_t*)utf8; *p;) {
        unsigned more = *p < 0x80 ? 0 : *p < 0xE0 ? 1 : *p < 0xF0 ? 2 : 3;
        uint32_t cp = more ? *p & (0x3F >> more) : *p;
        ++p;
        for (unsigned k = 0; k < more; ++k) cp = cp << 6 | (*p++ & 0x3F);
        int code = Cp437FromUnicode(cp);
        if (code < 32 || code == 127 || code == 255)
            Fail("the form chosen for " + Hex(owner) + " holds " + Hex(cp) + ", which is no printable glyph");
        codes += (char)code;
    }
    return codes;
}

// The blocks of combining marks and of invisible format characters: a code
// point not yet assigned there will be one of them, and vanishes as they do.
bool IsInvisibleBlock(uint32_t cp) {
    return (cp >= 0x0300 && cp <= 0x036F) || (cp >= 0x1AB0 && cp <= 0x1AFF) || (cp >= 0x1DC0 && cp <= 0x1DFF) ||
        (cp >= 0x2060 && cp <= 0x206F) || (cp >= 0x20D0 && cp <= 0x20FF) || (cp >= 0xFE20 && cp <= 0xFE2F);
}

class Derivation {
public:
    explicit Derivation(const std::map<uint32_t, UnicodeCharacter>& data) : data_(data) {
        for (unsigned i = 0; i < OwnFormCount; ++i) Choose(OwnForms[i].codePoint, Plain(OwnForms[i]));
        for (unsigned i = 0; i < CyrillicLetterCount; ++i)
            Choose(CyrillicLetters[i].codePoint, Plain(CyrillicLetters[i]));
        for (unsigned i = 0; i < PictureCount; ++i) {
            Form f;
            f.codes = std::string(1, (char)Pictures[i].code);
            Choose(Pictures[i].codePoint, f);
        }
        for (unsigned i = 0; i < GreekLetterCount; ++i) {
            const GreekLetter& g = GreekLetters[i];
            Form f;
            f.codes = CodesOf(g.latin, g.codePoint);
            f.greek = true;
            f.glyph = g.glyph;
            Choose(g.codePoint, f);
        }
    }

    Form Of(uint32_t cp) {
        if (auto known = forms_.find(cp); known != forms_.end()) return known->second;
        Form f = Derive(cp);
        forms_[cp] = f;
        return f;
    }

private:
    static Form Plain(const OwnForm& own) {
        Form f;
        f.codes = CodesOf(own.form, own.codePoint);
        return f;
    }

    void Choose(uint32_t cp, const Form& f) {
        if (!data_.count(cp)) Fail("a form is chosen for " + Hex(cp) + ", which UnicodeData.txt does not list");
        if (!forms_.emplace(cp, f).second) Fail("two forms are chosen for " + Hex(cp));
    }

    Form Derive(uint32_t cp) {
        if (cp < 0x80) {
            Form f;
            f.codes = std::string(1, (char)cp);
            return f;
        }
        if (cp < 0xA0) return StandIn();
        int code = Cp437FromUnicode(cp);
        if (code >= 127 && code <= 254) {
            Form f;
            f.codes = std::string(1, (char)code);
            return f;
        }
        for (unsigned m = 0; m < ComposingMarkCount; ++m)
            if (cp == ComposingMarks[m]) {
                Form f;
                f.mark = (int)m;
                return f;
            }
        auto it = data_.find(cp);
        if (it == data_.end()) return IsInvisibleBlock(cp) ? Form{} : StandIn();
        const UnicodeCharacter& c = it->second;
        if (IsDroppedSymbol(cp) || c.category == "Cf" || c.category == "Mn" || c.category == "Me") return Form{};
        if (c.category[0] == 'Z') {
            Form f;
            f.codes = " ";
            return f;
        }
        if (!c.decomposition.empty()) {
            Form whole;
            if (c.tag == "fraction") whole.codes = " ";
            for (size_t i = 0; i < c.decomposition.size(); ++i) {
                Form part = Of(c.decomposition[i]);
                if (part.standIn) return StandIn();
                if (i == 0) {
                    whole.greek = part.greek;
                    whole.glyph = part.glyph;
                }
                if (part.mark < 0) whole.codes += part.codes;
            }
            return whole;
        }
        static const std::regex withSomething("LATIN (CAPITAL|SMALL) LETTER ([A-Z]) WITH .*");
        std::smatch m;
        if (std::regex_match(c.name, m, withSomething)) {
            Form f;
            f.codes = std::string(1, (char)(m[1] == "SMALL" ? m[2].str()[0] + ('a' - 'A') : m[2].str()[0]));
            return f;
        }
        if (uint8_t box = NearestBoxCharacter(cp)) {
            Form f;
            f.codes = std::string(1, (char)box);
            return f;
        }
        return StandIn();
    }

    const std::map<uint32_t, UnicodeCharacter>& data_;
    std::map<uint32_t, Form> forms_;
};

std::string VersionOf(const std::string& derivedAge) {
    std::ifstream in(derivedAge);
    std::string line;
    std::smatch m;
    static const std::regex named("# DerivedAge-([0-9.]+)\\.txt.*");
    if (!std::getline(in, line) || !std::regex_match(line, m, named)) Fail(derivedAge + " names no version");
    return m[1];
}

// The form as the decoders read it (see converter/encoding/cp437_form_layout.h).
uint32_t Entry(const Form& f, std::string& pool, std::map<std::string, uint32_t>& pooled, uint32_t cp) {
    if (f.mark >= 0) return FormCombining | (uint32_t)f.mark;
    if (f.codes.size() > FormMostCodes)
        Fail("the form of " + Hex(cp) + " is longer than " + std::to_string(FormMostCodes));
    for (char c : f.codes)
        if (!IsSafeCode((uint8_t)c) && !(cp < 0x80 && (uint8_t)c == cp))
            Fail("the form of " + Hex(cp) + " holds code " + std::to_string((uint8_t)c) + ", which a line must not");
    // A continued line breaks at blanks; one inside a form would split it.
    if (f.codes.size() > 1 && f.codes.find(' ', 1) != std::string::npos)
        Fail("the form of " + Hex(cp) + " holds a blank behind its first code");
    uint32_t offset = 0;
    if (f.codes.size() == 1) {
        offset = (uint8_t)f.codes[0];
    } else if (f.codes.size() > 1) {
        auto known = pooled.find(f.codes);
        if (known == pooled.end()) {
            known = pooled.emplace(f.codes, (uint32_t)pool.size()).first;
            pool += f.codes;
        }
        offset = known->second;
    }
    if (offset > FormOffsetMask) Fail("the forms' codes outgrow the offsets of the table");
    uint32_t entry = offset | (uint32_t)f.codes.size() << FormLengthShift;
    if (f.standIn) entry |= FormStandIn;
    if (f.greek) entry |= FormGreek;
    if (f.glyph) entry |= FormGreekGlyph | (uint32_t)f.glyph << FormGlyphShift;
    return entry;
}

// A letter of the Latin, Greek or Cyrillic script and its case, from its
// category and its name.
LetterKind KindOf(const UnicodeCharacter& c) {
    if (c.category.empty() || c.category[0] != 'L' || c.category == "Lm") return LetterKind::None;
    bool upper = c.category == "Lu" || c.category == "Lt";
    if (c.name.rfind("LATIN ", 0) == 0) return upper ? LetterKind::LatinUpper : LetterKind::LatinLower;
    if (c.name.rfind("GREEK ", 0) == 0) return upper ? LetterKind::GreekUpper : LetterKind::GreekLower;
    if (c.name.rfind("CYRILLIC ", 0) == 0) return upper ? LetterKind::CyrillicUpper : LetterKind::CyrillicLower;
    return LetterKind::None;
}

void WriteLetterKinds(const std::map<uint32_t, UnicodeCharacter>& data, const std::string& version, const char* path) {
    FILE* out = fopen(path, "w");
    if (!out) Fail(std::string("cannot write ") + path);
    fprintf(out,
            "// Generated by tools/cp437_forms_generator from UnicodeData.txt of Unicode %s;\n"
            "// do not edit. The LetterKind of each code point below LetterKindsEnd.\n"
            "constexpr uint8_t LetterKindData[LetterKindsEnd] = {",
            version.c_str());
    for (uint32_t cp = 0; cp < LetterKindsEnd; ++cp) {
        auto it = data.find(cp);
        LetterKind kind = it == data.end() ? LetterKind::None : KindOf(it->second);
        fprintf(out, "%s%u,", cp % 32 ? " " : "\n    ", (unsigned)kind);
    }
    fprintf(out, "\n};\n");
    if (fclose(out) != 0) Fail(std::string("cannot write ") + path);
}

void WriteBytes(FILE* out, const std::string& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) fprintf(out, "%s0x%02X,", i % 16 ? " " : "\n    ", (uint8_t)bytes[i]);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) Fail("usage: cp437_forms_generator UnicodeData.txt DerivedAge.txt FORMS LETTER_KINDS");
    std::map<uint32_t, UnicodeCharacter> data = ReadUnicodeData(argv[1]);
    std::string version = VersionOf(argv[2]);
    Derivation derivation(data);

    // The pool of codes begins with every single code, so that a form of one
    // code points at that code itself.
    std::string pool;
    for (unsigned c = 0; c < 256; ++c) pool += (char)c;
    std::map<std::string, uint32_t> pooled;
    std::vector<std::vector<uint32_t>> pages;
    std::map<std::vector<uint32_t>, unsigned> pageNumbers;
    std::vector<unsigned> pageOf(FormPageCount);
    for (uint32_t page = 0; page < FormPageCount; ++page) {
        std::vector<uint32_t> entries(256);
        for (uint32_t low = 0; low < 256; ++low) {
            uint32_t cp = page << 8 | low;
            entries[low] = Entry(derivation.Of(cp), pool, pooled, cp);
        }
        auto known = pageNumbers.find(entries);
        if (known == pageNumbers.end()) {
            known = pageNumbers.emplace(entries, (unsigned)pages.size()).first;
            pages.push_back(entries);
        }
        pageOf[page] = known->second;
    }
    if (pages.size() > 256) Fail("more distinct pages than a page number can name");
    pool += std::string(FormMostCodes, '\0');  // every form is copied whole words at a time

    FILE* out = fopen(argv[3], "w");
    if (!out) Fail(std::string("cannot write ") + argv[3]);
    fprintf(out,
            "// Generated by tools/cp437_forms_generator from UnicodeData.txt of Unicode %s\n"
            "// and tools/cp437_choices.cpp; do not edit. What every code point becomes in\n"
            "// code page 437, in the layout of converter/encoding/cp437_form_layout.h:\n"
            "// FormPageOf gives the page of each 256 code points, FormPages the entries.\n",
            version.c_str());
    fprintf(out, "constexpr char FormDataVersion[] = \"%s\";\n", version.c_str());
    fprintf(out, "constexpr uint8_t FormCodes[%zu] = {", pool.size());
    WriteBytes(out, pool);
    fprintf(out, "\n};\nconstexpr uint8_t FormPageOf[FormPageCount] = {");
    for (size_t i = 0; i < pageOf.size(); ++i) fprintf(out, "%s%u,", i % 24 ? " " : "\n    ", pageOf[i]);
    fprintf(out, "\n};\nconstexpr uint32_t FormPages[%zu][256] = {\n", pages.size());
    for (const auto& page : pages) {
        fprintf(out, "    {");
        for (size_t i = 0; i < page.size(); ++i) fprintf(out, "%s0x%08X,", i % 8 ? " " : "\n        ", page[i]);
        fprintf(out, "\n    },\n");
    }
    fprintf(out, "};\n");
    if (fclose(out) != 0) Fail(std::string("cannot write ") + argv[3]);
    WriteLetterKinds(data, version, argv[4]);
    return 0;
}
