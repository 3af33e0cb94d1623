// Placeholder until this module is built; replace the whole file.
#include "screen/GETVAL.h"
int GetValue(ReaderContext*, char*, size_t, int, int) { return -1; }
int CheckKanji(const char*, int, int) { return 0; }
