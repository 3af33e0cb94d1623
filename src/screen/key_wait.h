// The key wait of every menu, pane and the viewer: clock, screen shutter and boss key.
#pragma once
#include <cstdint>

struct ScreenState;

uint16_t WaitKey(ScreenState* rc);
void RunScreenShutter(ScreenState* rc);
void TwinkleShutter(ScreenState* rc);
void ShowBossScreen(ScreenState* rc);
