// The board menu (top level and the board-move popup).
#pragma once
#include <cstdint>
struct ReaderContext;
struct Board;

// What RunBoardMenu gives when the logs hold no board at all (after its pane).
constexpr int BoardMenuNoBoards = -100;

int RunBoardMenu(ReaderContext* rc);
uint8_t BoardColor(const Board* board);
int RefreshBoardMenu(ReaderContext* rc);
int UpdateBoardLine(ReaderContext* rc);
int ClearReadFlags(ReaderContext* rc);
