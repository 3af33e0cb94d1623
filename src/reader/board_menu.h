// The board menu (top level and the board-move popup).
#pragma once
#include <cstdint>
struct ReaderContext;
struct Board;

extern int16_t boardMenuDepth;  // open board menus: 0 none, 1 top level, 2 popup

int RunBoardMenu(ReaderContext* rc);
uint8_t BoardColor(const Board* board);
int RefreshBoardMenu(ReaderContext* rc);
int UpdateBoardLine(ReaderContext* rc);
int ClearReadFlags(ReaderContext* rc);
