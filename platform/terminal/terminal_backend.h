// The terminal backend: backend.h on a real terminal (standard input and
// output), for the real programs. Free of the C library, since the Viewer
// links it.
//
// The terminal is taken over lazily, at the first moment something must
// really be shown (a key is awaited, a pause begins, or output has gone on
// for a while): raw mode on standard input, the alternate screen, any-motion
// mouse reports in SGR form, no automatic wrap. A program that only prints
// and ends never switches screens. At the end (BackendEnd) the terminal is
// put back as it was found and the page rows down to the cursor are written
// to the normal screen. The page is cleared before the alternate screen is
// left, so that on a terminal without one (the Linux console, GNU screen's
// default set-up, tmux with alternate-screen off) those rows stand at the top
// of a clean screen and the prompt follows them.
//
// Display: the page is drawn at the top left, brought up to date at most
// every 30 ms while output goes on and always before waiting. A terminal of
// fewer than 80 columns or 24 rows gets a request to enlarge it (a word to a
// row where its one row does not fit); at
// 80 × 24 the 25-row page shows its top 24 rows. A page fitted to the
// terminal (BackendFitRows, BiosSetPageRows) fills its height, and its bars
// (WideBars) reach the right edge of a wider terminal. Colours: mode 7
// (monochrome) when NO_COLOR is set to a non-empty value, or TERM is unset,
// empty, "dumb", a "vt" followed by a digit (vt100, vt220 …), or ends in "-m"
// or "-mono"; the exact VGA palette when COLORTERM is "truecolor" or "24bit";
// the 16 ANSI colours otherwise.
//
// Input: keys and mouse reports from standard input through the key decoder
// (ESCDELAY, in milliseconds, replaces the 25 ms that tell a lone ESC from a
// sequence). When standard input is redirected but standard output is a
// terminal, keys come from the controlling terminal (/dev/tty), as pagers
// read them. Otherwise standard input may be a pipe or a file: it is then
// read without raw mode. When it ends, a program waiting for a key gets the break key
// once; waiting again ends it with exit code 255, so it can never hang.
// Input is read only while no key waits, so that nothing of a long paste is
// dropped (the rest waits in the terminal). Drawing waits while input comes
// in (a paste, key repeat): what has come is handled first, and the page is
// drawn once the input is drained. A look for input waits out the
// delay of an ESC that has just come, so that it counts as waiting. Ctrl-L
// draws the whole screen afresh and goes on to the program as code 12. A
// pause while a tone sounds that is too short to ring the bell ends as soon
// as a key waits: pasted text and key repeat do not queue up behind clicks.
// Each notch of the mouse wheel reaches the mouse driver as motion of a
// row, once the motion before it has been read: a reading of its own.
// The mouse counts as present when standard input and output are terminals,
// except under GNU screen (STY set), which holds back a lone ESC while mouse
// reports are on.
//
// Signals: BackendStart installs handlers for every signal whose default
// action ends the process (SIGXFSZ aside, which the file services ignore),
// the real-time signals included, that put the terminal back with
// async-signal-safe calls only and then let the signal take its default
// action (a signal that was ignored at start stays ignored). SIGTSTP puts the
// terminal back and stops the process; when SIGCONT lets it go on, raw mode
// and the modes go in again and the whole page is drawn. SIGWINCH makes a
// waiting program redraw at the new size, or, for a program that fits its
// page to the terminal, gives it ResizeKey first (after a stop only when the
// size changed meanwhile) and draws nothing before it waits again with no
// key left, so that no half-laid-out page is ever shown. A page drawn at
// another height than the last is drawn whole.
//
// A handler that another module installs later for one of these signals (the
// fault report's, for instance) simply replaces ours: the terminal then stays
// as the program uses it (raw mode, alternate screen, mouse on), so that a
// report can still be shown through the console, and the program's end
// through ExitProgram → BackendEnd restores it. Such a handler that ends the
// process some other way (re-raising the signal, _exit) must call
// TerminalRestoreForSignal first.
#pragma once

// Puts the terminal back as it was found (cooked mode, main screen, cursor
// shown with its usual shape, mouse reports off, attributes reset) if the
// backend had taken it over. Async-signal-safe; does nothing the second time.
void TerminalRestoreForSignal();
