/*
 * Classifies characters by one table look-up, its entries checked at compile time so the cast is
 * valid.
 */
#include "converter/encoding/letter_kinds.h"

#include "converter/encoding/letter_kind_data.inc"

static_assert([] {
    for (uint8_t kind : LetterKindData)
        if (kind > (uint8_t)LetterKind::CyrillicUpper) return false;
    return true;
}(), "the generated table holds only letter kinds");

LetterKind LetterKindOf(uint32_t codePoint) {
    // U+20AC lies past the end and gives None, which KindOf turns into Sign.
    return codePoint < LetterKindsEnd ? (LetterKind)LetterKindData[codePoint] : LetterKind::None;
}
