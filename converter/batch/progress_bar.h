// The progress bar of batch mode on standard error: bytes read, percent,
// speed and time left, on one row that is rewritten in place with a carriage
// return and wiped when the conversion ends, or when a signal ends the
// program meanwhile (Ctrl-C, the terminal closed, kill). Only on a terminal,
// and only once a conversion has run for about a second, so that short
// conversions and logs stay clean. It writes no escape sequences.
#pragma once
#include <stdint.h>

// A new conversion of a source of `total` bytes; `shown` false keeps the bar
// away (not a terminal, or quiet). A shown bar puts its handler on the
// ending signals until ProgressBarEnd, below those of the writer, which
// come later and go earlier.
void ProgressBarStart(uint64_t total, bool shown);
// The writer's progress report (WriteProgress).
void ProgressBarUpdate(uint64_t lines, uint64_t sourceBytes);
// Wipes the bar if it was drawn.
void ProgressBarEnd();

// Milliseconds of a monotonic clock; tests put in their own.
extern uint64_t (*ProgressClockMs)();

// The row for these figures, at most 79 columns (without the carriage
// return): bar, bytes read of total, percent, speed, time left.
// German number forms. On a terminal of fewer columns (0: unknown) the row
// leaves the last one free: without the bar, and cut when even that is too
// wide.
const char* ProgressBarRow(uint64_t done, uint64_t total, uint64_t elapsedMs, unsigned columns = 80);
