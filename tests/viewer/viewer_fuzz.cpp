// libFuzzer target: arbitrary bytes as a document, with keys taken from the
// input's first bytes, run through the Viewer and compared with the
// reference model (differential_check.h). Any difference aborts.
//
// Input: byte 0 gives the number of keys (0 to 31), the next bytes one key
// each (a search takes its term from the document where that byte points),
// the rest is the document.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include "tests/viewer/differential_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    size_t count = data[0] % 32;
    if (size < 1 + count) return 0;
    std::string document((const char*)data + 1 + count, size - 1 - count);
    std::vector<Step> steps;
    for (size_t i = 0; i < count; ++i) {
        uint8_t code = data[1 + i];
        Step s{(Action)(code % 8), ""};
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
