// Runs the Viewer on a document with a sequence of keys and compares what it
// holds afterwards with the reference model: the view, the rows in the
// buffer and on the page, the block table, and where a search stopped.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

enum class Action : uint8_t { Up, Down, PageUp, PageDown, Home, End, Search, SearchAgain, Resize };

struct Step {
    Action action;
    std::string term;  // for Search: code-page-437 characters of 32 and above
    int rows = 0;      // for Resize: the terminal's new height
};

// Empty when everything matches; otherwise what differed first. The
// terminal has this many rows (the page two fewer).
std::string CheckRun(const std::string& document, const std::vector<Step>& steps, int terminalRows = 25);
