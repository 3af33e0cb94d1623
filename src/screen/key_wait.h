// The key wait of every menu, pane and the viewer: clock, screen shutter and boss key.
#pragma once
#include <cstdint>

struct ReaderContext;

uint16_t WaitKey(ReaderContext* rc);
void RunScreenShutter(ReaderContext* rc);
void TwinkleShutter(ReaderContext* rc);
void ShowBossScreen(ReaderContext* rc);
