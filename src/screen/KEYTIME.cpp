// Placeholder until this module is built; replace the whole file.
#include "screen/KEYTIME.h"
uint16_t GetKeyTime(ReaderContext*) { return 27; }
void ShutterScreen(ReaderContext*) {}
void StarShutter(ReaderContext*) {}
void BossComming(ReaderContext*) {}
