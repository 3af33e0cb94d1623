// Placeholder until this module is built; replace the whole file.
#include "log/LIST.h"
int PrintListing(ReaderContext*, FILE*) { return 0; }
