// The thread-tree screen of a board, its refresh and its title row.
#pragma once
#include <string>
struct ReaderContext;
struct Board;
int RunTreeScreen(ReaderContext* rc);
int RefreshTreeMenu(ReaderContext* rc);
int RecolorTreeLines(ReaderContext* rc);
// Row 1 of the tree screen: the board's name in brackets and the colour legend.
std::string MakeTreeTitle(const ReaderContext* rc, const Board* board);
