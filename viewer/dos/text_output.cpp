// The document as text, for a standard output that is no console (a file, a
// printer, a pipe of COMMAND.COM): under DOS the document's bytes as the
// Converter stored them, code page 437 with CR LF, which is DOS's own form
// of text: TYPE shows it, MORE pages it, a printer prints it, form feeds
// included. The other systems write the glyphs of the page in UTF-8
// (viewer/text_output.cpp); DOS has no other character set to turn them into.
#include "viewer/text_output.h"

#include "platform/core/exit_path.h"
#include "platform/core/system_files.h"
#include "viewer/file_layout.h"

void WriteDocumentText() {
    PrepareStandardOutput();
    uint64_t offset = DocumentOffset;
    long got;
    while ((got = ReadOwnFile(Chunk, ChunkSize, offset)) > 0) {
        if (WriteStandardOutput(Chunk, (unsigned long)got) != 0) ExitProgram(1);
        offset += (uint64_t)got;
    }
    // A read that failed (a disk error) cut the text short: no success.
    ExitProgram(got != 0);
}
