// libFuzzer target: arbitrary bytes as a document, with keys taken from the
// input's first bytes, run through the Viewer and compared with the
// reference model (differential_check.h). Any difference aborts.
//
// Input: byte 0 gives the number of keys (0 to 31), byte 1 how often the
// document is repeated (1 to 16 times, so that End and the moves around the
// end meet documents of hundreds of KB, with runs of zero bytes that the
// test file holds as holes), the next bytes one key each (a search takes its
// term from the document where that byte points, a change of height its
// rows from the byte), the rest is the document.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include "tests/viewer/differential_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    size_t count = data[0] % 32;
    if (size < 2 + count) return 0;
    std::string piece((const char*)data + 2 + count, size - 2 - count), document;
    for (int i = data[1] % 16; i >= 0; --i) document += piece;
    std::vector<Step> steps;
    for (size_t i = 0; i < count; ++i) {
        uint8_t code = data[2 + i];
        Step s{(Action)(code % 9), "", 20 + code % 90};
        if (s.action == Action::Search && !document.empty()) {
            size_t at = (size_t)code * 37 % document.size();
            for (size_t j = at; j < document.size() && s.term.size() < (size_t)(code % 5 + 1); ++j)
                if ((uint8_t)document[j] >= 32) s.term += document[j];
        }
        steps.push_back(s);
    }
    std::string failure = CheckRun(document, steps);
    if (!failure.empty()) {
        fprintf(stderr, "Viewer differs from the reference: %s\n", failure.c_str());
        abort();
    }
    return 0;
}
