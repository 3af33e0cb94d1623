// One line of Shift-JIS text edited in place.
#pragma once
#include <cstddef>
#include <functional>

struct ScreenState;

// Edits text (NUL-terminated, capacity bytes including the NUL) at the absolute row and column;
// the accepted length, or -1 after Esc (text holds the starting value again).
// After a size change, relayout (when given) lays out again what surrounds the field and gives
// its new row and column; the text is then written there again.
int EditLine(ScreenState* rc, char* text, size_t capacity, int row, int column,
             const std::function<void(int* row, int* column)>& relayout = {});
// Bit 0: a double-byte character ends just before the cursor; bit 1: one starts at it.
int DoubleByteAroundCursor(const char* text, int cursor, int length);
