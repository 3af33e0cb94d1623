// Placeholder until this module is built; replace the whole file.
#include "screen/WINDOW.h"
int SaveWindow(ReaderContext*, WindowSave*) { return 0; }
int RestoreWindow(WindowSave*) { return 0; }
void MakeBorder(int, int, int, int, const char*, const char*) {}
void ErrorPane(ReaderContext*, const char*) {}
void InformPane(ReaderContext*, const char*) {}
