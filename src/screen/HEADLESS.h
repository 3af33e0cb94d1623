// The headless back-end: the same virtual screen in memory, keys queued by a test, a clock the
// test sets. A test that runs out of queued keys fails at once instead of hanging.
#pragma once
#include <cstdint>
#include <ctime>
#include <functional>
#include <initializer_list>
#include <vector>
#include <string>

namespace con::headless {

void start(int cols, int rows);  // a fresh, cleared screen; the key queue empty; clock at 0
void stop();

// Keys as the reader sees them from bioskey(0): a character byte, or scan code << 8, and
// whether Shift was held.
void pushKey(uint16_t biosword, bool shift = false);
void pushKeys(std::initializer_list<uint16_t> keys);
void pushText(const std::string& cp932);  // each byte a key (a double-byte character: lead, trail)
size_t pendingKeys();
// A key that becomes available when the clock reaches t (waiting advances the clock to it).
void pushKeyAt(time_t t, uint16_t biosword, bool shift = false);
// What happens when the reader waits for a key and none is queued. The default throws
// OutOfKeys so that a test never hangs.
struct OutOfKeys {};
void onEmpty(std::function<void()> hook);

// The clock now() sees. waitkey(ms) with nothing due advances it by ms; with no key queued and
// none scheduled, an endless wait calls the onEmpty hook.
void setClock(time_t t);
time_t clock();

// Commands given to runCommand(), in order; the command is still run through /bin/sh.
const std::vector<std::string>& commands();

// Inspecting the screen.
std::string rowText(int y);             // Shift-JIS bytes of row y, trailing blanks kept
std::string rowText(int y, int x1, int x2);
uint8_t attrAt(int x, int y);
uint8_t charAt(int x, int y);
int cursorShape();
int cursorX();  // absolute
int cursorY();

}  // namespace con::headless
