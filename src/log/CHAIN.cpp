// Placeholder until this module is built; replace the whole file.
#include "log/CHAIN.h"
void ChainACB(ACB*) {}
