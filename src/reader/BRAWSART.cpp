// Placeholder until this module is built; replace the whole file.
#include "reader/BRAWSART.h"
int BrawseArticle(ReaderContext*) { return -2; }
MenuLine* ReadArticleLines(ACB*, ReaderContext*) { return nullptr; }
void FreeArticleLines(MenuLine*) {}
