// Placeholder until this module is built; replace the whole file.
#include "output/MAKEMAIL.h"
int MakeMail(ReaderContext*) { return 0; }
