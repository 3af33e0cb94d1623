// The console contract: every screen, pane and menu of the reader talks to this and nothing else.
// It works on a virtual screen of cells (a Shift-JIS byte and an attribute each); a back-end
// (the terminal, or the headless one of the tests) shows it and delivers keys.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace con {

struct TextInfo {
  int winleft = 1, wintop = 1, winright = 80, winbottom = 25;  // current window, absolute, 1-based
  int attribute = 7;                                           // attribute of later writes
  int normattr = 7;
  int currmode = 3;
  int screenheight = 25, screenwidth = 80;
  int curx = 1, cury = 1;  // cursor, relative to the window
};

// --- geometry and output (positions are 1-based) ---
void window(int left, int top, int right, int bottom);  // absolute; an invalid one is ignored
void gotoxy(int x, int y);                              // relative to the window
int wherex();
int wherey();
// Shift-JIS; a double-byte character fills two cells (and moves whole to the next row rather
// than split at the window's edge). As on the DOS console, CR goes to the window's left edge, LF
// one row down in the same column, BS one left, BEL is silent; every other byte, ESC and the
// frame bytes 1-6 included, is the content of a cell.
void cputs(const char* s);
// The same for text from a log: BEL, BS, CR and LF are cells too (shown as pictures), so that a
// stray one cannot move the cursor over the rest of the row.
void cputsText(const char* s);
void putch(int c);  // one byte
void clreol();
void clrscr();
void insline();
void delline();
int gettext(int left, int top, int right, int bottom, void* cells);  // 2 bytes per cell
int puttext(int left, int top, int right, int bottom, const void* cells);
// Which cells of a rectangle hold frame bytes that came from a log (cputsText), as places in its
// gettext copy: puttext takes every byte for the reader's own, and these give the rest back.
std::vector<uint32_t> logControlsIn(int left, int top, int right, int bottom);
void markLogControls(int left, int top, int right, int bottom, const std::vector<uint32_t>& places);
void gettextinfo(TextInfo* info);
void textattr(int attr);
void normvideo();
void _setcursortype(int shape);  // 0 hidden, 1 block, 2 normal, 3 insert
void setwscroll(bool on);        // the _wscroll switch: a write past the window's end scrolls it
bool wscroll();
// Plain output at the cursor that scrolls the whole screen (the fallback panes, the boss file):
// the window is ignored, LF is CR LF, a tab goes to the next multiple of 8, the cells keep
// their attributes (rows scrolled in are normal video).
void print(const char* s);

// --- keys and time ---
void delay(int ms);
uint16_t bioskey(int cmd);  // 0: wait, scan << 8 | character; 1: nonzero when a key waits; 2: shift state
int kbhit();
int getch();       // next byte (the trail byte of a typed double-byte character)
void flushkeys();  // discard the type-ahead
// Sleep until a key arrives or timeout_ms passes (-1: no limit); true when a key waits.
bool waitkey(int timeout_ms);
// Where the mouse report taken last happened (absolute cell, 1-based); 0, 0 after a key.
void mousePosition(int* x, int* y);
time_t now();  // wall clock in seconds (the headless back-end's clock is set by the test)
struct timespec nowPrecise();

// --- the session ---
// Terminal back-end on the controlling terminal: records the terminal's modes, enters the
// alternate screen and installs the signal handlers that give the terminal back; output stays in
// line mode (the start-up progress is printed there). False (with a reason, Shift-JIS) when the
// terminal cannot host the full-screen interface (not a terminal, or smaller than 72x14).
bool startTerminal(std::string* why);
// From here on the virtual screen is shown: raw mode, keyboard protocols asked for, the screen
// painted before every key wait.
void enterFullScreen();
bool active();       // a back-end is up
void flush();        // show what changed (done before every key wait anyway)
void repaint();      // send the whole screen again (after an outside program drew over it)
void suspend();      // give the terminal to an outside program: cooked mode, cursor shown
void resume();       // take it back and repaint
void endTerminal();  // give the terminal back exactly as it was
// Read the terminal size again (after a shell); a change is then given by takeResize.
void refreshSize();

// True once after the terminal's size changed (a resize seen by a key wait, or one made while
// an outside program ran): the virtual screen has then been given the new size (never below
// 72 x 14, what the fixed panes need), which *cols and *rows tell. Each such change starts a new
// screen generation: rectangles saved in an earlier one no longer fit the screen.
bool takeResize(int* cols, int* rows);
int screenGeneration();
// Asks the next key wait to lay the open screens out again (a fresh screen forgets it).
void requestRelayout();
bool takeRelayoutRequest();
// False while the terminal is smaller than 72 x 14: it then shows a one-line notice instead of
// the screen.
bool terminalFits();
// A flush when the last one is at least `ms` milliseconds ago: for a pane updated in a loop.
void flushEvery(int ms);
// Whether flushEvery(ms) would flush now: a loop may first finish what the pane will claim done.
bool flushDue(int ms);
// Mouse reporting (SGR), asked for and undone with the keyboard protocols; on unless turned off
// before the full screen is entered (also by a non-empty REVUVA_NO_MOUSE).
void setMouse(bool on);
bool mouseOn();
// A file being made that the user has not accepted yet (null: none): removed when the program
// is ended by a signal or loses its terminal. A command running meanwhile gets the signal too.
void removeOnAbort(const char* path);

// Run a command line through /bin/sh -c with the terminal handed over; the shell's status
// as system() gives it (-1 when it could not run).
int runCommand(const std::string& cmdline);

// Bytes sent to the terminal so far (for the benchmarks of the renderer).
uint64_t bytesSent();

}  // namespace con
