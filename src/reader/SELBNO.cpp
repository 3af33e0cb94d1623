// Placeholder until this module is built; replace the whole file.
#include "reader/SELBNO.h"
int16_t boardMenuDepth = 0;
int SelectBoardNo(ReaderContext*) { return -1; }
uint8_t GetBoardColor(const BCB*) { return 1; }
int RefreshBoardMenu(ReaderContext*) { return 0; }
int UpdateBoardLine(ReaderContext*) { return 0; }
int ClearReadFlags(ReaderContext*) { return 0; }
