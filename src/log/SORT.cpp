// Placeholder until this module is built; replace the whole file.
#include "log/SORT.h"
void SortACB(ACB**, ACB**) {}
