// The --list output: every board and its articles in thread order, one record a line.
#pragma once
#include <cstdio>
struct BoardList;
// The --list output of the analysed boards (sorted and chained); 0, or the system's error of the
// first write that failed (a full disk, a closed output).
int PrintListing(const BoardList* boards, FILE* out);
// The same, each board sorted and chained first (shown on no status line) and listed right after,
// while its records are still in the cache. Boards are independent: where more than one
// processor may be used, a few threads make the boards' lines while this one writes them out in
// board order; the output is the same.
int SortChainAndPrintListing(BoardList* boards, FILE* out);
