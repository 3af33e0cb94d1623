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
// Keys pushed with pushKey/pushKeys/pushText become typed one at a time, when the reader looks for
// a key (bioskey, kbhit, getch, waitkey) and no other is typed: they stand for keys pressed while
// the reader waits, so an explicit type-ahead flush (the shutter's, the boss screen's) keeps them.
void pushKey(uint16_t biosword, bool shift = false);
void pushKeys(std::initializer_list<uint16_t> keys);
// A mouse report (KeyWheelUp, KeyWheelDown, KeyClick) at the absolute cell x, y.
void pushMouse(uint16_t biosword, int x, int y);
// The terminal takes this size when the keys pushed so far have been taken: the wait then
// wakes without a key, and the key wait lays the screen out again.
void pushResize(int cols, int rows);
void pushText(const std::string& cp932);  // each byte a key (a double-byte character: lead, trail)
// A key typed before the reader looks: kept by a key wait, dropped by a type-ahead flush.
void pushTypeAhead(uint16_t biosword, bool shift = false);
size_t pendingKeys();  // pushed, scheduled or typed, and not yet taken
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

// With nothing queued or scheduled, a wait with a timeout also calls the hook (and then lets the
// time pass). A loop that keeps polling kbhit() without waiting sees, after 10000 empty looks,
// the clock jump to the next scheduled key, or the hook called when none is scheduled.

// Commands given to runCommand(), in order; the command is still run through /bin/sh.
const std::vector<std::string>& commands();

// Inspecting the screen.
std::string rowText(int y);  // Shift-JIS bytes of row y, trailing blanks kept
std::string rowText(int y, int x1, int x2);
uint8_t attrAt(int x, int y);
uint8_t charAt(int x, int y);
int cursorShape();  // 0 hidden, 1 block, 2 normal, 3 insert
int cursorX();      // absolute
int cursorY();

// The terminal renderer writing into memory instead of a terminal of termCols x termRows, so a
// test or benchmark sees what the terminal would be sent (bytesSent() counts it): from now on
// every flush (and every key wait) renders into it.
void captureRendering(int termCols, int termRows);
// The bytes rendered since the last call, after a flush of what is still pending.
std::string takeRendered();

}  // namespace con::headless
