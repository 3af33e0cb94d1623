// The --list output: every board and its articles in thread order, one record a line.
#pragma once
#include <cstdio>
struct BoardList;
// The --list output of the analysed boards (sorted and chained); 0, or nonzero when writing failed.
int PrintListing(const BoardList* boards, FILE* out);
// Sorts and chains every board, then lists them: boards are independent, so with progress off
// several are done at once on threads of their own; the output is the same.
int SortChainAndPrintListing(BoardList* boards, FILE* out);
// The system's error of the first write of a listing that failed (a full disk, a closed
// output), 0 when none did.
int ListingWriteError();
