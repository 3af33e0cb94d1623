// Placeholder until this module is built; replace the whole file.
#include "screen/MENU.h"
int menu(ReaderContext*, MenuDescriptor*) { return -1; }
void PaintMenuRow(MenuDescriptor*, MenuLine*, int, int) {}
