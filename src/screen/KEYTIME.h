// The key wait of every menu, pane and the viewer: clock, screen shutter and boss key.
#pragma once
#include <cstdint>

struct ReaderContext;

uint16_t GetKeyTime(ReaderContext* rc);
void ShutterScreen(ReaderContext* rc);
void StarShutter(ReaderContext* rc);
void BossComming(ReaderContext* rc);
