// Placeholder until this module is built; replace the whole file.
#include "reader/SELTREE.h"
int SelectTree(ReaderContext*) { return -1; }
int RefreshTreeMenu(ReaderContext*) { return 0; }
int RecolorTreeLines(ReaderContext*) { return 0; }
