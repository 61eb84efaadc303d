// The line rules of a source text, for every layout of the writer: a line
// ends at CR, LF or CR LF; Ctrl-Z ends the text, and so does the end of the
// source, where a last line without a line end still counts. The codes 14 to
// 31 become blanks. The splitter takes the text stretch by stretch (a CR at
// the end of one and a LF at the start of the next are one line end) and
// hands the layout each line as it begins, its characters in one or more
// pieces, the forms of several codes that transcoded text marks
// (converter/encoding/form_marks.h), and its end:
//   bool BeginLine();                                  false: the target failed, stop
//   void Characters(const uint8_t* data, size_t size); no line end among them
//   void Form(const uint8_t* codes, unsigned count);   to be kept whole
//   void EndLine();
// Nothing behind a Ctrl-Z reaches the layout.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include "converter/encoding/form_marks.h"
#include "platform/core/byte_vectors.h"
#include "platform/core/control_bytes.h"

struct LineSplitter {
    bool inLine = false;     // a line has begun and not yet ended
    bool afterCr = false;    // the last stretch ended with a CR: a LF next belongs to it
    bool textEnded = false;  // a Ctrl-Z ended the text
    uint64_t lines = 0;      // lines ended so far
    bool forms = false;      // the text is transcoded: a Ctrl-Z and a number of codes mark a form
};

// A form's mark at p (the code behind it may be the stop mark).
inline bool FormAt(const LineSplitter& s, const uint8_t* p) { return s.forms && *p == FormMark && IsFormLength(p[1]); }

// A code as the written line holds it: 14 to 31 a blank.
inline uint8_t Blanked(uint8_t c) { return c >= 14 && c <= 31 ? ' ' : c; }
// The same for sixteen codes: adding 114 maps exactly the codes 14 to 31
// onto the 18 smallest signed byte values.
inline Bytes16 Blanked(Bytes16 v) {
    Bytes16 control = (Bytes16)((SignedBytes16)((UnsignedBytes16)v + 114) < -128 + 18);
    return (control & ' ') | (~control & v);
}

// Bit i set where code i ends a line or the text: CR, LF or Ctrl-Z.
inline unsigned LineEnds(Bytes16 v) { return ByteMask((v == CarriageReturn) | (v == LineFeed) | (v == CtrlZ)); }

// The first line end from p on, sixteen codes at a time; one must follow.
inline const uint8_t* NextLineEnd(const uint8_t* p) {
    for (;; p += 16)
        if (unsigned ends = LineEnds(Load16(p))) return p + __builtin_ctz(ends);
}

// One stretch of the text, after the ones before it. Behind its `size`
// codes the data has room for 16 more: the first becomes a stop mark for
// the scans, and the layout may load whole 16-byte vectors up to there.
// Gives false when the layout stopped.
template <class Layout>
bool SplitLines(LineSplitter& s, uint8_t* data, size_t size, Layout& layout) {
    if (size == 0 || s.textEnded) return true;
    const uint8_t* p = data;
    const uint8_t* end = data + size;
    data[size] = LineFeed;
    if (s.afterCr) {
        s.afterCr = false;
        if (*p == LineFeed) ++p;
    }
    for (;;) {
        if (!s.inLine) {
            if (p == end) return true;
            if (*p == CtrlZ && !FormAt(s, p)) {
                s.textEnded = true;
                return true;
            }
            if (!layout.BeginLine()) return false;
            s.inLine = true;
        }
        const uint8_t* lineEnd = NextLineEnd(p);
        if (lineEnd > p) layout.Characters(p, (size_t)(lineEnd - p));
        p = lineEnd;
        if (p == end) return true;  // the line goes on in the next stretch
        if (FormAt(s, p)) {
            layout.Form(p + 2, p[1]);
            p += 2 + p[1];
            continue;
        }
        uint8_t c = *p++;
        layout.EndLine();
        s.inLine = false;
        ++s.lines;
        if (c == CtrlZ) {
            s.textEnded = true;
            return true;
        }
        if (c == CarriageReturn) {
            if (p == end)
                s.afterCr = true;
            else if (*p == LineFeed)
                ++p;
        }
    }
}

// The end of the source: a line under way ends there.
template <class Layout>
void EndLines(LineSplitter& s, Layout& layout) {
    if (!s.inLine) return;
    layout.EndLine();
    s.inLine = false;
    ++s.lines;
}
