/*
 * Turns a document into rows of 80 cells in a single pass and, separately, works out where the
 * view stands after each move. The view knows no text, only row counts: a buffer of two
 * neighbouring blocks starts at currentBlock, and top counts from its first row. Moves past either
 * end of the buffer shift it by one block and report the block that is formatted anew.
 */
#include "tests/viewer/reference_model.h"

#include <algorithm>

std::vector<std::vector<uint16_t>> ReferenceRows(const std::string& document, uint8_t colour,
                                                 std::vector<size_t>* starts) {
    auto glyph = [](uint8_t b) -> uint8_t {
        switch (b) {
            case 0x00: return 0x40;
            case 0x07: return 0x0D;
            case 0x08: return 0x1B;
            case 0x0A: return 0x1F;
            case 0x0D: return 0x11;
            case 0x1A: return 0xFE;
            case 0xFF: return 0x16;
            default: return b;
        }
    };
    std::vector<std::vector<uint16_t>> rows;
    const size_t n = document.size();
    size_t pos = 0;
    while (pos < n) {
        if (starts) starts->push_back(pos);
        std::vector<uint16_t> row;
        bool ended = false;
        while (!ended && pos < n && row.size() < 80) {
            uint8_t b = (uint8_t)document[pos++];
            // Only the pair CR LF ends a line; a lone CR or LF is drawn as a character.
            if (b == 13 && pos < n && document[pos] == 10) {
                ++pos;
                ended = true;
            } else if (b == 9) {
                // A tab gives at least one space: from column 3 it fills to 8, from 8 to 16. As 80
                // is a multiple of 8, it cannot overrun the row.
                do row.push_back((uint16_t)(colour << 8 | ' '));
                while (row.size() % 8);
            } else {
                row.push_back((uint16_t)(colour << 8 | glyph(b)));
            }
        }
        // A line of exactly 80 cells takes its CR LF along, which would otherwise make an extra
        // blank row.
        if (!ended && row.size() == 80 && pos + 1 < n && document[pos] == 13 && document[pos + 1] == 10) pos += 2;
        row.resize(80, (uint16_t)(colour << 8 | ' '));
        rows.push_back(row);
    }
    if (starts) starts->push_back(n);
    return rows;
}

ReferenceView::ReferenceView(long documentRows, int pageRows) : rows(documentRows), page(pageRows) {
    // Any block but 0 makes GoHome fill in rowsInBuffer.
    currentBlock = 1;
    GoHome();
}

// For 205 rows the blocks hold 100, 100, 5 and then 0.
long ReferenceView::BlockRowCount(long block) const { return std::clamp(rows - 100 * block, 0L, 100L); }

void ReferenceView::GoHome() {
    if (currentBlock != 0) {
        currentBlock = 0;
        Formatted(0);
        rowsInBuffer = BlockRowCount(0);
        if (rowsInBuffer == 100) {
            Formatted(1);
            rowsInBuffer = 100 + BlockRowCount(1);
        }
    }
    top = 0;
}

void ReferenceView::ScrollUp(int n) {
    top -= n;
    if (top < 0) {
        if (currentBlock > 0) {
            --currentBlock;
            Formatted(currentBlock);
            rowsInBuffer = 200;
            top += 100;
        } else {
            top = 0;
        }
    }
}

void ReferenceView::ScrollDown(int n) {
    top += n;
    if (top + page > rowsInBuffer) {
        // A full buffer may have more rows after it, even if the next block proves empty; a
        // shorter one ends the document.
        if (rowsInBuffer == 200) {
            ++currentBlock;
            Formatted(currentBlock + 1);
            rowsInBuffer = 100 + BlockRowCount(currentBlock + 1);
            top -= 100;
            if (top + page > rowsInBuffer) top = rowsInBuffer - page;
        } else {
            top = std::max(0L, rowsInBuffer - page);
        }
    }
}

void ReferenceView::GoEnd() {
    while (rowsInBuffer == 200) ScrollDown(100);
    top = std::max(0L, rowsInBuffer - page);
}
