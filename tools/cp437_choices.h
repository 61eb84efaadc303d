// The forms in code page 437 that Brevikon chooses itself, where the
// Unicode Character Database's decompositions give none or a worse one:
// plain forms of signs, the romanization of Cyrillic and Greek, code page
// 437's pictures of the codes 1 to 11, the light box lines for the heavy,
// rounded and dashed ones. The form generator puts them before everything it
// derives.
#pragma once
#include <stdint.h>

// A form written as the characters it is made of, in UTF-8; each of them must
// be printable ASCII or a glyph of code page 437 from 127 to 254.
struct OwnForm {
    uint32_t codePoint;
    const char* form;
};
extern const OwnForm OwnForms[];
extern const unsigned OwnFormCount;
// Cyrillic letters in Latin (see the source for the scheme).
extern const OwnForm CyrillicLetters[];
extern const unsigned CyrillicLetterCount;

// Characters written as one of the codes 1 to 11, which the Viewer shows as
// that picture (and writes as its UTF-8 into a pipe).
struct Picture {
    uint32_t codePoint;
    uint8_t code;
};
extern const Picture Pictures[];
extern const unsigned PictureCount;

// A Greek letter: its Latin form inside Greek words (ELOT 743, letter by
// letter), and the code page 437 letter that it is written as when it stands
// alone among Latin text (α, β as ß, π, Σ, µ, Ω ...; 0 where the code page
// has none).
struct GreekLetter {
    uint32_t codePoint;
    const char* latin;
    uint8_t glyph;
};
extern const GreekLetter GreekLetters[];
extern const unsigned GreekLetterCount;

// The light line or the block of the code page nearest to a box-drawing or
// block character that it lacks; 0 for the rest.
uint8_t NearestBoxCharacter(uint32_t codePoint);

// Characters that vanish although their category would keep them: the
// skin-tone modifiers of emoji.
bool IsDroppedSymbol(uint32_t codePoint);
