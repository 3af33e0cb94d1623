// The three key primitives under every key wait.
#include "screen/key_codes.h"

#include "screen/console.h"

uint16_t ReadKey() {
  uint16_t word = con::bioskey(0);
  unsigned ch = word & 0xFF;
  // 0xE0 with a scan code marks the grey cursor block; with scan code 0 it is a typed Shift-JIS
  // lead byte and must stay a character.
  if (ch == 0xE0 && (word >> 8) != 0) return word & 0xFF00;
  if (ch != 0) return static_cast<uint16_t>(ch);
  return word;
}

int KeyWaiting() { return con::bioskey(1) != 0; }

int ShiftHeld() { return con::bioskey(2) & 3; }
