// Every board of the reader in number order and thread order, before the board menu.
#pragma once
struct BoardList;
// Sorts and chains each board (on a few threads when more than one processor may be used), the
// board being done on the status line.
void SortAndChainBoards(BoardList* boards);
