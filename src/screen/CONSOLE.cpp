// Placeholder until this module is built; replace the whole file.
#include "screen/CONSOLE.h"
namespace con {
// Gives the con:: calls bodies that need no terminal: drawing and cursor calls do nothing, and
// queries return fixed values. The clock calls are the exception and read the system time.
void window(int, int, int, int) {}
void gotoxy(int, int) {}
int wherex() { return 1; }
int wherey() { return 1; }
void cputs(const char*) {}
void putch(int) {}
void clreol() {}
void clrscr() {}
void insline() {}
void delline() {}
// Returns 1 with the caller's buffer untouched, so its old contents remain.
int gettext(int, int, int, int, void*) { return 1; }
int puttext(int, int, int, int, const void*) { return 1; }
// Every field is given a value, so a caller can save and restore the attribute.
void gettextinfo(TextInfo* i) { *i = TextInfo{}; }
void textattr(int) {}
void normvideo() {}
void _setcursortype(int) {}
void setwscroll(bool) {}
bool wscroll() { return true; }
void print(const char*) {}
void delay(int) {}
uint16_t bioskey(int) { return 0; }
int kbhit() { return 0; }
int getch() { return 0; }
void flushkeys() {}
// Returns at once, without waiting.
bool waitkey(int) { return false; }
time_t now() { return time(nullptr); }
struct timespec nowPrecise() { struct timespec t{}; clock_gettime(CLOCK_REALTIME, &t); return t; }
// why is written unconditionally and must not be null.
bool startTerminal(std::string* why) { *why = "no terminal back-end yet"; return false; }
void enterFullScreen() {}
bool active() { return false; }
void flush() {}
void repaint() {}
void suspend() {}
void resume() {}
void endTerminal() {}
void refreshSize() {}
int runCommand(const std::string&) { return -1; }
uint64_t bytesSent() { return 0; }
}
