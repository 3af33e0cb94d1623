// Placeholder until this module is built; replace the whole file.
#include "screen/GETK.h"
uint16_t getkey() { return 0; }
int hitchk() { return 0; }
int CheckShift() { return 0; }
