// Random documents and key sequences, compared with the reference model;
// bounded, with a fixed seed (the fuzz target explores further).
#include <gtest/gtest.h>

#include <random>

#include "tests/viewer/differential_check.h"

namespace {

std::string RandomDocument(std::mt19937& rng) {
    static const char Pieces[][4] = {"\r\n", "\r", "\n", "\t", "\x00", "\x1a", "\xff", "\x07", " "};
    std::uniform_int_distribution<int> size(0, 40000), kind(0, 99), byte(0, 255), printable(33, 126);
    int length = size(rng) < 4000 ? size(rng) % 300 : size(rng);
    int lineStyle = kind(rng) % 5;  // short lines, long lines, tab-heavy, any bytes, lines of 80 columns
    std::string doc;
    while ((int)doc.size() < length) {
        int k = kind(rng);
        if (lineStyle == 4) {
            for (int i = 0; i < 80; ++i) doc += (char)printable(rng);
            doc += k < 90 ? "\r\n" : "";
            continue;
        }
        if (lineStyle == 3 && k < 50) {
            doc += (char)byte(rng);
        } else if (k < (lineStyle == 1 ? 2 : 12)) {
            doc += "\r\n";
        } else if (k < 16) {
            doc += Pieces[k % 9][0] ? std::string(Pieces[k % 9]) : std::string(1, '\0');
        } else if (lineStyle == 2 && k < 40) {
            doc += '\t';
        } else {
            doc += (char)printable(rng);
        }
    }
    return doc;
}

std::vector<Step> RandomSteps(std::mt19937& rng, const std::string& doc) {
    std::uniform_int_distribution<int> count(1, 30), action(0, 99), length(1, 6);
    std::vector<Step> steps;
    int n = count(rng);
    for (int i = 0; i < n; ++i) {
        int a = action(rng);
        Step s{a < 15 ? Action::Up : a < 30 ? Action::Down : a < 45 ? Action::PageUp : a < 65 ? Action::PageDown
               : a < 72 ? Action::Home : a < 80 ? Action::End : a < 92 ? Action::Search : Action::SearchAgain, ""};
        if (s.action == Action::Search) {
            // Mostly a piece of the document (its bytes of 32 and above), sometimes one that is not there.
            if (!doc.empty() && a % 3) {
                size_t at = std::uniform_int_distribution<size_t>(0, doc.size() - 1)(rng);
                for (size_t j = at; j < doc.size() && (int)s.term.size() < length(rng); ++j)
                    if ((uint8_t)doc[j] >= 32) s.term += doc[j];
            } else {
                s.term = "Qx~Zw";
            }
        }
        // Now and then the terminal changes its height before the key.
        if (action(rng) < 8) steps.push_back({Action::Resize, "", std::uniform_int_distribution<int>(20, 110)(rng)});
        steps.push_back(s);
    }
    return steps;
}

TEST(ViewerRandom, FormattingNavigationAndSearchMatchTheReference) {
    std::mt19937 rng(20240517);
    for (int round = 0; round < 150; ++round) {
        std::string doc = RandomDocument(rng);
        std::vector<Step> steps = RandomSteps(rng, doc);
        std::string failure = CheckRun(doc, steps);
        ASSERT_EQ(failure, "") << "round " << round << ", document of " << doc.size() << " bytes";
    }
}

// The same at the other heights of a page: 80 × 24, a tall terminal, the
// tallest page.
TEST(ViewerRandom, OtherPageHeightsMatchTheReference) {
    std::mt19937 rng(20261224);
    for (int terminalRows : {24, 52, 102}) {
        for (int round = 0; round < 60; ++round) {
            std::string doc = RandomDocument(rng);
            std::vector<Step> steps = RandomSteps(rng, doc);
            std::string failure = CheckRun(doc, steps, terminalRows);
            ASSERT_EQ(failure, "") << terminalRows << " rows, round " << round << ", document of " << doc.size()
                                   << " bytes";
        }
    }
}

}  // namespace
