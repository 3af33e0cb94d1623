// Placeholder until this module is built; replace the whole file.
#include "output/SAVEART.h"
int SaveArticle(ReaderContext*) { return 0; }
