// Placeholder until this module is built; replace the whole file.
#include "output/MAKEART.h"
int MakeNewArticle(ReaderContext*) { return 0; }
