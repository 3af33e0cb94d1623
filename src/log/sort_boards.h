// Every board of the reader in number order and thread order, before the board menu.
#pragma once
#include <vector>

struct Article;
struct Board;
struct BoardList;
// Sorts and chains one board, walking its list once where it is in number order already; when
// asked, `inThreadOrder` gets its records in thread order.
void SortAndChainBoard(Board* board, std::vector<Article*>* inThreadOrder = nullptr);
// Sorts and chains each board (on a few threads when more than one processor may be used), the
// board being done on the status line.
void SortAndChainBoards(BoardList* boards);
