// The thread tree lines of one board.
#pragma once
#include <cstddef>
#include <cstdint>
// Builds, colours and titles a board's tree lines, passed around by pointer.
struct ReaderContext;
struct ACB;
struct MenuLine;
struct MenuKey;

extern MenuKey TreeKeys[10];

// `count` is written even when the result is null, so it must not be null.
MenuLine* MakeTree(ReaderContext* rc, ACB* first, int* count);
void FreeTree(MenuLine* first);
uint8_t SetLineColor(const ACB* a);
uint8_t SetLineColorFlags(uint16_t flags);
int SetWriterTitle(ReaderContext* rc, const ACB* a, char* dest, int room, int response);
int ClearTreeReadFlags(ReaderContext* rc);
int ClearTreeMarks(ReaderContext* rc);
