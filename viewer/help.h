// The two texts of the Viewer that are not part of the document: the help
// window on F1 and the notice for a start with parameters.
#pragma once

// Opens the help window over the page and closes it after a key or a mouse
// gesture. The current colour stays yellow on blue afterwards.
void ShowHelp();
// Written at the cursor as ordinary console output.
void ShowParameterNotice();
