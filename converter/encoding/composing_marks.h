// The combining marks that, right behind a letter, compose with it into a
// letter of code page 437 (u and U+0308 give ü), and those compositions.
// The table generator gives each of these marks its index here; the
// decoders look the composed letter up by that index.
#pragma once
#include <stdint.h>

inline constexpr uint16_t ComposingMarks[] = {0x0300, 0x0301, 0x0302, 0x0303, 0x0308, 0x030A, 0x0327};
inline constexpr unsigned ComposingMarkCount = sizeof ComposingMarks / sizeof *ComposingMarks;

struct Composition {
    char base;
    uint8_t mark;  // index into ComposingMarks
    uint8_t composed;  // the code of the composed letter
};
inline constexpr Composition Compositions[] = {
    {'a', 0, 0x85}, {'e', 0, 0x8A}, {'i', 0, 0x8D}, {'o', 0, 0x95}, {'u', 0, 0x97},
    {'a', 1, 0xA0}, {'e', 1, 0x82}, {'i', 1, 0xA1}, {'o', 1, 0xA2}, {'u', 1, 0xA3}, {'E', 1, 0x90},
    {'a', 2, 0x83}, {'e', 2, 0x88}, {'i', 2, 0x8C}, {'o', 2, 0x93}, {'u', 2, 0x96},
    {'n', 3, 0xA4}, {'N', 3, 0xA5},
    {'a', 4, 0x84}, {'e', 4, 0x89}, {'i', 4, 0x8B}, {'o', 4, 0x94}, {'u', 4, 0x81}, {'y', 4, 0x98},
    {'A', 4, 0x8E}, {'O', 4, 0x99}, {'U', 4, 0x9A},
    {'a', 5, 0x86}, {'A', 5, 0x8F},
    {'c', 6, 0x87}, {'C', 6, 0x80},
};

// No base and mark twice, every mark one of the list, and every composed
// letter a letter of the code page's upper half.
constexpr bool CompositionsAreSound() {
    for (unsigned i = 0; i < sizeof Compositions / sizeof *Compositions; ++i) {
        if (Compositions[i].mark >= ComposingMarkCount || Compositions[i].composed < 0x80) return false;
        for (unsigned j = 0; j < i; ++j)
            if (Compositions[j].base == Compositions[i].base && Compositions[j].mark == Compositions[i].mark)
                return false;
    }
    return true;
}
static_assert(CompositionsAreSound());
