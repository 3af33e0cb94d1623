// Key codes and the three key primitives.
#pragma once
#include <cstdint>

// A key code: a character byte (1-255), or an extended key's scan code << 8; KeyShifted is
// added by WaitKey alone to Enter and the cursor keys taken with Shift.
constexpr uint16_t KeyBS = 8;
constexpr uint16_t KeyLF = 10;
constexpr uint16_t KeyEnter = 13;
constexpr uint16_t KeyEsc = 27;
constexpr uint16_t KeySpace = 32;
constexpr uint16_t KeyF1 = 0x3B00;
constexpr uint16_t KeyF10 = 0x4400;
constexpr uint16_t KeyHome = 0x4700;
constexpr uint16_t KeyUp = 0x4800;
constexpr uint16_t KeyPgUp = 0x4900;
constexpr uint16_t KeyLeft = 0x4B00;
constexpr uint16_t KeyRight = 0x4D00;
constexpr uint16_t KeyEnd = 0x4F00;
constexpr uint16_t KeyDown = 0x5000;
constexpr uint16_t KeyPgDn = 0x5100;
constexpr uint16_t KeyIns = 0x5200;
constexpr uint16_t KeyDel = 0x5300;
constexpr uint16_t KeyShifted = 0x8000;
// Mouse reports (see con::mousePosition for where): a wheel turn, a left-button press.
constexpr uint16_t KeyWheelUp = 0xF100;
constexpr uint16_t KeyWheelDown = 0xF200;
constexpr uint16_t KeyClick = 0xF300;

uint16_t ReadKey();  // waits
int KeyWaiting();    // nonzero when a key waits
int ShiftHeld();     // nonzero while Shift is held (for the key just taken)
