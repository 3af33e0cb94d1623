// Placeholder until this module is built; replace the whole file.
#include "reader/JUMPART.h"
int JumpArticle(ReaderContext*) { return -1; }
