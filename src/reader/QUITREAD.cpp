// Placeholder until this module is built; replace the whole file.
#include "reader/QUITREAD.h"
int QuitReading(ReaderContext*) { return 1; }
