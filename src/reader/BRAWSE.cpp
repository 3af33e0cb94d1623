// Placeholder until this module is built; replace the whole file.
#include "reader/BRAWSE.h"
int Brawse(ReaderContext*, MenuLine*) { return 27; }
void DrawArticleStatus(ReaderContext*) {}
MenuLine* SkipLines(MenuLine*, int) { return nullptr; }
