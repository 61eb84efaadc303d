#include "converter/encoding/cp437_forms.h"

#include "converter/encoding/composing_marks.h"

#include "converter/encoding/cp437_form_data.inc"

const char* const Cp437FormsVersion = FormDataVersion;

namespace {

constexpr unsigned PageTotal = sizeof FormPages / sizeof *FormPages;

// What the decoders take for granted of the generated table: every page
// number names a page, every form's codes lie in FormCodes with room for a
// whole copy of FormMostCodes behind them, no form is longer than that, a
// mark's index names a composing mark, a form of one code points at that
// code, and a lone Greek letter's code is a letter of the code page's upper
// half.
constexpr bool TableIsSound() {
    for (uint32_t page = 0; page < FormPageCount; ++page)
        if (FormPageOf[page] >= PageTotal) return false;
    for (unsigned page = 0; page < PageTotal; ++page)
        for (uint32_t form : FormPages[page]) {
            if (form & FormCombining) {
                if ((form & FormOffsetMask) >= ComposingMarkCount || FormLength(form) != 0) return false;
                continue;
            }
            if (FormLength(form) > FormMostCodes) return false;
            if (FormLength(form) == 1 && (form & FormOffsetMask) > 0xFF) return false;
            if ((form & FormOffsetMask) + FormMostCodes > sizeof FormCodes) return false;
            if ((form & FormGreekGlyph) && (!(form & FormGreek) || (form >> FormGlyphShift) < 0x80)) return false;
        }
    return true;
}
static_assert(TableIsSound(), "the generated table of forms holds what the decoders cannot read");

// A form of one code points at the code itself, which the decoders write
// without looking into FormCodes.
constexpr bool SingleCodesAreTheirOffsets() {
    for (unsigned c = 0; c < 256; ++c)
        if (FormCodes[c] != c) return false;
    return true;
}
static_assert(SingleCodesAreTheirOffsets());

constexpr std::array<uint32_t, ShortFormsEnd> MakeShortForms() {
    std::array<uint32_t, ShortFormsEnd> forms{};
    for (uint32_t cp = 0; cp < ShortFormsEnd; ++cp) forms[cp] = FormPages[FormPageOf[cp >> 8]][cp & 0xFF];
    return forms;
}

}  // namespace

constexpr std::array<uint32_t, ShortFormsEnd> ShortForms = MakeShortForms();

uint8_t Cp437Composed(uint8_t base, uint32_t combiningForm) {
    uint8_t mark = (uint8_t)combiningForm;
    for (const Composition& c : Compositions)
        if (c.base == (char)base && c.mark == mark) return c.composed;
    return 0;
}
