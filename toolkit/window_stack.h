// The window stack: framed, titled, shadowed windows over the screen, closed
// in reverse order with the cells beneath them put back; whole-screen
// snapshots; PutText, the direct writer into the cell memory.
#pragma once
#include <stdint.h>
#include "platform/core/counted_string.h"
#include "platform/core/video_adapter.h"

struct TextWindow {
    uint8_t Left, Top, Right, Bottom;
    uint8_t CursorColumn, CursorRow;
    uint16_t SavePosition;
    bool HasShadow;
    uint16_t SavedWindowMin, SavedWindowMax;
};

// The whole page, of as many rows as it has when the snapshot is taken; it
// is put back into a page of the same height.
struct ScreenSnapshot {
    uint8_t Attribute;
    uint8_t CursorColumn, CursorRow;
    uint16_t WindowMin, WindowMax;
    uint16_t Cells[MaxPageCells];
};

enum WindowErrorCode : uint8_t { TooManyWindows = 1, BufferOverflow = 2, BadCoordinates = 3, TitleTooLong = 4 };

inline constexpr int MaxWindows = 9;
inline constexpr int SaveBufferCells = 4500;

extern TextWindow* WindowTable;  // entries 0..9, allocated at start
extern uint8_t WindowCount;
extern uint16_t* SaveBuffer;     // SaveBufferCells cells, allocated at start
extern uint16_t BufferFill;
extern bool IsMonochrome;
extern uint16_t VideoSegment;    // B000h on a monochrome adapter, B800h otherwise

// Toolkit start: buffers from the heap, ResetWindows.
void WindowStackStart();
void OpenWindow(StringRef title, int x1, int y1, int x2, int y2);
void CloseWindow();
void ResetWindows();
void SaveScreen(ScreenSnapshot& s);
void RestoreScreen(const ScreenSnapshot& s);
// 0-based position; each coordinate must lie in 0..255 (the range-check fault
// otherwise, which is what a 1-based column or row of 0 turns into).
void PutText(int column0, int row0, uint8_t attribute, StringRef text);
void ShadeCell(int column, int row);
void OpenSound();
void CloseSound();
[[noreturn]] void WindowError(WindowErrorCode code);
