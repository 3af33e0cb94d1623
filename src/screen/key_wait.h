// The key wait of every menu, pane and the viewer: clock, screen shutter and boss key.
#pragma once
#include <cstdint>

struct ScreenState;

uint16_t WaitKey(ScreenState* rc);
// A key without the clock, the shutter and the boss key (the line input), the screen laid out
// again meanwhile when the terminal's size changes.
uint16_t ReadKeyAt(ScreenState* rc);
void RunScreenShutter(ScreenState* rc);
void TwinkleShutter(ScreenState* rc);
void ShowBossScreen(ScreenState* rc);
