// The dialogue's write: the self-listing file from the run's source and
// target, with the progress lines in the main window's text area:
//   "Schreibe nun SOURCE nach TARGET"
//   "Wandle TABs um und addiere den linken Rand ..."
//   the encoding line (converter/dialogue/encoding_progress.h)
//   an empty line, then "Bearbeite Zeile  : " and the line counter.
#pragma once
#include <stdint.h>
#include "converter/dialogue/converter_screens.h"
#include "converter/writer/self_listing_file.h"

// WriteSelfListingAtPaths (converter/writer/self_listing_file.h), each line
// behind `margin` blanks and cut, with the progress lines brought to the
// terminal as the source is read; gives its outcome (the encoding detected
// and the number of stand-ins written among it). A target that cannot be
// created, or a source that cannot be opened, ends the run with the
// file-error screen; a failure while reading, writing or closing shows
// operator error 15 and leaves the old target as it was, or damaged where it
// was written in place (WriteOutcome::targetDamaged).
WriteOutcome WriteSelfListingFile(const RunFile& source, const RunFile& target, unsigned margin, uint8_t textColour,
                                  uint8_t helpColour);
