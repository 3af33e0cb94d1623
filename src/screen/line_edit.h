// One line of Shift-JIS text edited in place.
#pragma once
#include <cstddef>

struct ScreenState;

// Edits text (NUL-terminated, capacity bytes including the NUL) at the absolute row and column;
// the accepted length, or -1 after Esc (text holds the starting value again).
int EditLine(ScreenState* rc, char* text, size_t capacity, int row, int column);
// Bit 0: a double-byte character ends just before the cursor; bit 1: one starts at it.
int DoubleByteAroundCursor(const char* text, int cursor, int length);
