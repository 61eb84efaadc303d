#include "converter/dialogue/encoding_progress.h"

#include "toolkit/console.h"
#include "toolkit/string_utils.h"

namespace {

String EncodingLine(TextEncoding encoding) {
    String line;
    line.len = 0;
    line.Append("Lese "_cp);
    line.Append(TextEncodingName(encoding));
    line.Append(encoding == TextEncoding::Cp437 ? " ohne Umwandlung ..."_cp : " und wandle in Codepage 437 um ..."_cp);
    return line;
}

}  // namespace

void WriteEncodingLine(TextEncoding encoding) {
    WriteText(EncodingLine(encoding));
    EndLine();
}

void ShowStandInCount(const TextReading& reading, int rowsAbove) {
    if (reading.encoding == TextEncoding::Cp437) return;
    String count;
    count.len = 0;
    count.Append(' ');
    count.Append(RemoveSpaces(FormatGrouped((int64_t)reading.standIns)));
    count.Append(" Zeichen als ¿"_cp);

    int column = CursorColumn(), row = CursorRow();
    // A UTF-8 line has 44 characters, so the count starts at column 45; a window 70 wide leaves it
    // 25.
    int start = EncodingLine(reading.encoding).len + 1;
    int width = (WindowMax & 0xFF) - (WindowMin & 0xFF) + 1;
    // A row below 1 means the line has scrolled out of the window, and the count is dropped.
    if (row - rowsAbove < 1 || start > width) return;
    // Writing into the last column would move the cursor on into the next row.
    if (count.len > width - start) count.len = (uint8_t)(width - start);
    MoveCursor(start, row - rowsAbove);
    WriteText(count);
    MoveCursor(column, row);
}
