// Screen helpers shared by the screens and dialogs: colours adapted to a
// monochrome screen, centred lines, boxes, blank rectangles, the yes/no
// prompt and the alarm.
#pragma once
#include <stdint.h>
#include "platform/core/counted_string.h"

void SetTextColour(uint8_t colour);
void SetBackColour(uint8_t colour);
void WriteCentred(int row, StringRef text);
void DrawBox(int x1, int y1, int x2, int y2);
void ClearBlock(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2);
uint8_t AskYesNo();  // 'J' or 'N'
void AlarmBeep();
