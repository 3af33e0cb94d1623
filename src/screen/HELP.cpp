// Placeholder until this module is built; replace the whole file.
#include "screen/HELP.h"
void DisplayHelp(ReaderContext*, const HelpText*) {}
int DosShell(ReaderContext*) { return 1; }
