// Placeholder until this module is built; replace the whole file.
#include "reader/SCANART.h"
int ScanArticle(ReaderContext*) { return 0; }
