// An independent reference for the Viewer's tests: the document formatted
// as one stream of rows, the way the rules describe it, and the view moved
// the way the keys move it, with the blocks of 100 rows only counted.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

// The rows of the document (the bytes after the viewer area), 80 cells
// each, in the text colour; starts, when given, gets where each row begins
// in the document, and the document's size after the last.
std::vector<std::vector<uint16_t>> ReferenceRows(const std::string& document, uint8_t colour,
                                                 std::vector<size_t>* starts = nullptr);

// The view over a document of `rows` rows, in blocks of 100, with a page of
// `page` rows.
struct ReferenceView {
    long rows;                // rows of the whole document
    int page;
    long currentBlock = 0;
    long top = 0;             // TopRow
    long rowsInBuffer = 0;

    ReferenceView(long documentRows, int pageRows);
    void ScrollUp(int n);
    void ScrollDown(int n);
    void GoHome();
    void GoEnd();
    long ViewRow() const { return currentBlock * 100 + top; }
    // Called with each block the moves format afresh (whose search marks
    // that are gone with it).
    void (*formatted)(void* context, long block) = nullptr;
    void* context = nullptr;

  private:
    long BlockRowCount(long block) const;
    void Formatted(long block) const {
        if (formatted) formatted(context, block);
    }
};
