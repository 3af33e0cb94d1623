// Placeholder until this module is built; replace the whole file.
#include "reader/MAKETREE.h"
#include "screen/MENU.h"
MenuKey TreeKeys[10] = {};
MenuLine* MakeTree(ReaderContext*, ACB*, int* count) { *count = 0; return nullptr; }
void FreeTree(MenuLine*) {}
uint8_t SetLineColor(const ACB*) { return 15; }
uint8_t SetLineColorFlags(uint16_t) { return 15; }
int SetWriterTitle(ReaderContext*, const ACB*, char*, int, int) { return -1; }
int ClearTreeReadFlags(ReaderContext*) { return 0; }
int ClearTreeMarks(ReaderContext*) { return 0; }
