// Placeholder until this module is built; replace the whole file.
#include "screen/MENU.h"
int SelectYesNo(ReaderContext*, const char*, const char*, const char*) { return 0; }
