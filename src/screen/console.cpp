// The console contract on the virtual screen: a grid of cells (a Shift-JIS byte and an
// attribute each) that behaves as the DOS text console did; a back-end shows it and gives keys.
#include "screen/console.h"

#include <signal.h>
#include <termios.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "platform/sjis.h"
#include "screen/terminal.h"

namespace con {
namespace detail {
namespace {

VirtualScreen g_screen;
Backend* g_backend = nullptr;

struct Window {
  int left = 1, top = 1, right = 80, bottom = 25;
} g_win;

int g_attr = 7;
constexpr int kNormAttr = 7;
bool g_wscroll = true;

std::deque<KeyEvent> g_typed;
KeyEvent g_lastTaken;
int g_pendingScan = -1;  // getch() of an extended key gives 0 first, then the scan code
int g_generation = 0;
bool g_relayout = false;

// Whether the cell at x begins a double-byte character, the row read from its start as the
// screen shows it (a trail byte can look like a lead byte).
bool pairAt(int x, int y) {
  if (x >= g_screen.cols || !sjis::IsLead(g_screen.at(x, y).ch) || !sjis::IsTrail(g_screen.at(x + 1, y).ch))
    return false;
  int i = 1;
  while (i < x) i += sjis::IsLead(g_screen.at(i, y).ch) && sjis::IsTrail(g_screen.at(i + 1, y).ch) ? 2 : 1;
  return i == x;
}

// The cell at x is about to be written over: when it begins a double-byte character, the second
// byte left behind would show as a character of its own, so it becomes a blank.
void breakPair(int x, int y) {
  if (pairAt(x, y)) g_screen.at(x + 1, y).ch = ' ';
}

void clearCells(int left, int top, int right, int bottom, uint8_t attr) {
  for (int y = top; y <= bottom; ++y) {
    breakPair(right, y);
    for (int x = left; x <= right; ++x) g_screen.at(x, y) = Cell{' ', attr};
  }
}

// The window's rows top..bottom shift at `row`; a blank row comes in.
void shiftRows(int row, bool insert) {
  const int l = g_win.left, r = g_win.right, t = g_win.top, b = g_win.bottom;
  if (row < t || row > b) return;
  const size_t w = static_cast<size_t>(r - l + 1);
  if (insert) {
    for (int y = b; y > row; --y) std::copy_n(&g_screen.at(l, y - 1), w, &g_screen.at(l, y));
    clearCells(l, row, r, row, static_cast<uint8_t>(g_attr));
  } else {
    for (int y = row; y < b; ++y) std::copy_n(&g_screen.at(l, y + 1), w, &g_screen.at(l, y));
    clearCells(l, b, r, b, static_cast<uint8_t>(g_attr));
  }
  if (g_backend && l == 1 && r == g_screen.cols) g_backend->lineScroll(t, b, row, insert);
}

bool insideWindow(int ax, int ay) {
  return ax >= g_win.left && ax <= g_win.right && ay >= g_win.top && ay <= g_win.bottom;
}

// The cursor after a write into the window: past the right edge it goes to the next row, past
// the bottom the window scrolls (with _wscroll on) or the cursor stays on the last row.
void advance() {
  int& x = g_screen.cursorX;
  int& y = g_screen.cursorY;
  if (++x <= g_win.right) return;
  x = g_win.left;
  if (++y <= g_win.bottom) return;
  y = g_win.bottom;
  if (g_wscroll) shiftRows(g_win.top, false);
}

void lineFeed() {
  int& y = g_screen.cursorY;
  if (++y <= g_win.bottom) return;
  y = g_win.bottom;
  if (g_wscroll) shiftRows(g_win.top, false);
}

// Keeps the cursor inside the window for writes (print() may have left it anywhere).
void enterWindow() {
  if (!insideWindow(g_screen.cursorX, g_screen.cursorY)) {
    g_screen.cursorX = std::clamp(g_screen.cursorX, g_win.left, g_win.right);
    g_screen.cursorY = std::clamp(g_screen.cursorY, g_win.top, g_win.bottom);
  }
}

void writeByte(uint8_t c, bool fromLog = false) {
  breakPair(g_screen.cursorX, g_screen.cursorY);
  g_screen.at(g_screen.cursorX, g_screen.cursorY) =
      Cell{c, static_cast<uint8_t>(g_attr), fromLog && IsFrameByte(c)};
  advance();
}

// The bytes the console acts on instead of showing them; everything else is a cell's content
// (the frame bytes 1-6, ESC and other control bytes from a log alike).
bool writeControl(uint8_t c) {
  switch (c) {
    case 7:  // bell: silent here
      return true;
    case 8:
      if (g_screen.cursorX > g_win.left) --g_screen.cursorX;
      return true;
    case 10:
      lineFeed();
      return true;
    case 13:
      g_screen.cursorX = g_win.left;
      return true;
    default:
      return false;
  }
}

KeyEvent takeKey() {
  KeyEvent k = g_typed.front();
  g_typed.pop_front();
  g_lastTaken = k;
  return k;
}

// Waits for a typed key; false only without a back-end.
bool waitTyped() {
  if (!g_typed.empty()) return true;
  if (!g_backend) return false;
  g_backend->flush();
  while (!g_backend->gather(g_typed, -1)) {
  }
  return true;
}

}  // namespace

VirtualScreen& screen() { return g_screen; }
std::deque<KeyEvent>& typedKeys() { return g_typed; }
void setBackend(Backend* b) { g_backend = b; }
Backend* backend() { return g_backend; }

void resetScreen(int cols, int rows) {
  g_screen = VirtualScreen{};
  g_screen.cols = cols;
  g_screen.rows = rows;
  g_screen.cells.assign(static_cast<size_t>(cols) * rows, Cell{});
  g_win = Window{1, 1, cols, rows};
  g_attr = kNormAttr;
  g_wscroll = true;
  g_typed.clear();
  g_lastTaken = {};
  g_pendingScan = -1;
  g_relayout = false;
}

void resizeScreen(int cols, int rows) {
  if (cols == g_screen.cols && rows == g_screen.rows) return;
  std::vector<Cell> cells(static_cast<size_t>(cols) * rows, Cell{});
  for (int y = 1; y <= std::min(rows, g_screen.rows); ++y)
    for (int x = 1; x <= std::min(cols, g_screen.cols); ++x)
      cells[static_cast<size_t>(y - 1) * cols + (x - 1)] = g_screen.at(x, y);
  g_screen.cells = std::move(cells);
  g_screen.cols = cols;
  g_screen.rows = rows;
  if (g_win.right > cols || g_win.bottom > rows) g_win = Window{1, 1, cols, rows};
  g_screen.cursorX = std::clamp(g_screen.cursorX, 1, cols);
  g_screen.cursorY = std::clamp(g_screen.cursorY, 1, rows);
}

int Backend::run(const std::string& cmdline) { return RunShell(cmdline); }

volatile sig_atomic_t g_runningChild = 0;

namespace {

// Whether a process of the command's job has stopped. A program that stops itself alone on
// Ctrl+Z (less does) stops no process the reader is told of: the shell between waits on, and
// the reader waits on the shell. The shell's descendants are read from /proc. Only those still in
// the job's process group count: a shell the user runs puts its own jobs in groups of their own,
// and a job stopped there is that shell's business (its terminal must stay where it gave it).
bool JobHasStopped(pid_t shell) {
  std::vector<pid_t> todo{shell};
  for (size_t i = 0; i < todo.size() && i < 64; ++i) {
    const std::string dir = "/proc/" + std::to_string(todo[i]);
    if (FILE* f = std::fopen((dir + "/stat").c_str(), "re")) {
      char buf[512];
      size_t n = std::fread(buf, 1, sizeof buf - 1, f);
      std::fclose(f);
      buf[n] = 0;
      // The state and the process group follow the name in parentheses, which may hold ')'.
      char state = 0;
      long group = 0;
      if (const char* close = std::strrchr(buf, ')');
          close && std::sscanf(close + 1, " %c %*d %ld", &state, &group) == 2 && state == 'T' &&
          group == shell)
        return true;
    }
    const std::string children = dir + "/task/" + std::to_string(todo[i]) + "/children";
    if (FILE* f = std::fopen(children.c_str(), "re")) {
      long child;
      while (std::fscanf(f, "%ld", &child) == 1) todo.push_back(static_cast<pid_t>(child));
      std::fclose(f);
    }
  }
  return false;
}

}  // namespace

int RunShell(const std::string& cmdline) {
  // As system() does: the reader ignores the keyboard signals while the command has the terminal.
  struct sigaction ign {
  }, oldInt{}, oldQuit{};
  ign.sa_handler = SIG_IGN;
  sigemptyset(&ign.sa_mask);
  sigaction(SIGINT, &ign, &oldInt);
  sigaction(SIGQUIT, &ign, &oldQuit);
  sigset_t block, oldMask;
  sigemptyset(&block);
  sigaddset(&block, SIGCHLD);
  sigaddset(&block, SIGTTOU);  // handing the terminal's foreground over and back
  sigprocmask(SIG_BLOCK, &block, &oldMask);
  // The command runs as a job of its own in the terminal's foreground, as a shell runs it, so
  // that a hang-up or termination of the reader reaches every process of it (the shell does not
  // always exec the program it starts).
  const bool ownTerminal = isatty(STDIN_FILENO) && tcgetpgrp(STDIN_FILENO) == getpgrp();
  int status = -1;
  pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    if (ownTerminal) tcsetpgrp(STDIN_FILENO, getpid());
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    for (int s : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGWINCH, SIGPIPE, SIGCONT, SIGTSTP})
      sigaction(s, &dfl, nullptr);
    sigprocmask(SIG_SETMASK, &oldMask, nullptr);
    execl("/bin/sh", "sh", "-c", cmdline.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  if (pid > 0) {
    setpgid(pid, pid);  // whichever of the two runs first
    if (ownTerminal) tcsetpgrp(STDIN_FILENO, pid);
    g_runningChild = pid;
    sigset_t childSignal;
    sigemptyset(&childSignal);
    sigaddset(&childSignal, SIGCHLD);
    for (;;) {
      pid_t w = waitpid(pid, &status, WUNTRACED | WNOHANG);
      if (w < 0) {
        if (errno == EINTR) continue;
        status = -1;
        break;
      }
      if (w == 0) {
        // Still running: woken at once when the shell ends or stops (SIGCHLD is held here),
        // and now and then to see whether a program below it stopped on its own.
        struct timespec wait {
          0, 250000000L
        };
        if (sigtimedwait(&childSignal, nullptr, &wait) < 0 && errno == EAGAIN && JobHasStopped(pid)) {
          if (ownTerminal) tcsetpgrp(STDIN_FILENO, pid);
          kill(-pid, SIGCONT);
        }
        continue;
      }
      if (!WIFSTOPPED(status)) break;
      // Stopped (Ctrl+Z in the program): the reader cannot take the terminal while it is held
      // by a stopped job, so the program goes on.
      if (ownTerminal) tcsetpgrp(STDIN_FILENO, pid);
      kill(-pid, SIGCONT);
    }
    g_runningChild = 0;
    if (ownTerminal) tcsetpgrp(STDIN_FILENO, getpgrp());
  }
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);
  sigprocmask(SIG_SETMASK, &oldMask, nullptr);
  return status;
}

}  // namespace detail

using detail::g_attr;
using detail::g_backend;
using detail::g_screen;
using detail::g_win;

void window(int left, int top, int right, int bottom) {
  if (left < 1 || top < 1 || right > g_screen.cols || bottom > g_screen.rows || left > right || top > bottom)
    return;
  g_win = {left, top, right, bottom};
  g_screen.cursorX = left;
  g_screen.cursorY = top;
}

void gotoxy(int x, int y) {
  int ax = g_win.left + x - 1, ay = g_win.top + y - 1;
  if (x < 1 || y < 1 || !detail::insideWindow(ax, ay)) return;
  g_screen.cursorX = ax;
  g_screen.cursorY = ay;
}

int wherex() { return g_screen.cursorX - g_win.left + 1; }
int wherey() { return g_screen.cursorY - g_win.top + 1; }

namespace {

void putString(const char* s, bool fromLog) {
  const bool actOnControls = !fromLog;
  if (!s) return;
  detail::enterWindow();
  const auto* p = reinterpret_cast<const unsigned char*>(s);
  for (; *p; ++p) {
    uint8_t c = *p;
    if (actOnControls && detail::writeControl(c)) continue;
    if (sjis::IsLead(c) && sjis::IsTrail(p[1])) {
      // A double-byte character never splits over two rows: at the window's last column the
      // cell stays blank and the character goes on the next row.
      if (g_screen.cursorX == g_win.right) {
        if (g_win.left == g_win.right) {  // a one-column window cannot hold it at all
          ++p;
          continue;
        }
        bool lastRow = g_screen.cursorY == g_win.bottom;
        detail::writeByte(' ');
        if (lastRow && !detail::g_wscroll) {  // nowhere to go: dropped
          ++p;
          continue;
        }
      }
      detail::writeByte(c);
      detail::writeByte(*++p);
      continue;
    }
    detail::writeByte(c, fromLog);
  }
}

}  // namespace

void cputs(const char* s) { putString(s, false); }
void cputsText(const char* s) { putString(s, true); }

void putch(int c) {
  detail::enterWindow();
  uint8_t b = static_cast<uint8_t>(c);
  if (!detail::writeControl(b)) detail::writeByte(b);
}

void clreol() {
  detail::enterWindow();
  detail::clearCells(g_screen.cursorX, g_screen.cursorY, g_win.right, g_screen.cursorY,
                     static_cast<uint8_t>(g_attr));
}

void clrscr() {
  detail::clearCells(g_win.left, g_win.top, g_win.right, g_win.bottom, static_cast<uint8_t>(g_attr));
  g_screen.cursorX = g_win.left;
  g_screen.cursorY = g_win.top;
}

void insline() {
  detail::enterWindow();
  detail::shiftRows(g_screen.cursorY, true);
}

void delline() {
  detail::enterWindow();
  detail::shiftRows(g_screen.cursorY, false);
}

static bool onScreen(int left, int top, int right, int bottom) {
  return left >= 1 && top >= 1 && right <= g_screen.cols && bottom <= g_screen.rows && left <= right &&
         top <= bottom;
}

int gettext(int left, int top, int right, int bottom, void* cells) {
  if (!onScreen(left, top, right, bottom) || !cells) return 0;
  auto* out = static_cast<uint8_t*>(cells);
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) {
      const Cell& c = g_screen.at(x, y);
      *out++ = c.ch;
      *out++ = c.attr;
    }
  return 1;
}

int puttext(int left, int top, int right, int bottom, const void* cells) {
  if (!onScreen(left, top, right, bottom) || !cells) return 0;
  const auto* in = static_cast<const uint8_t*>(cells);
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) {
      g_screen.at(x, y) = Cell{in[0], in[1]};
      in += 2;
    }
  return 1;
}

std::vector<uint32_t> logControlsIn(int left, int top, int right, int bottom) {
  std::vector<uint32_t> places;
  if (!onScreen(left, top, right, bottom)) return places;
  uint32_t place = 0;
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x, ++place)
      if (g_screen.at(x, y).logControl) places.push_back(place);
  return places;
}

void markLogControls(int left, int top, int right, int bottom, const std::vector<uint32_t>& places) {
  if (!onScreen(left, top, right, bottom)) return;
  const uint32_t width = static_cast<uint32_t>(right - left + 1);
  const uint32_t cells = width * static_cast<uint32_t>(bottom - top + 1);
  for (uint32_t place : places) {
    if (place >= cells) continue;
    Cell& c = g_screen.at(left + static_cast<int>(place % width), top + static_cast<int>(place / width));
    c.logControl = IsFrameByte(c.ch);
  }
}

void gettextinfo(TextInfo* info) {
  if (!info) return;
  info->winleft = g_win.left;
  info->wintop = g_win.top;
  info->winright = g_win.right;
  info->winbottom = g_win.bottom;
  info->attribute = g_attr;
  info->normattr = detail::kNormAttr;
  info->currmode = 3;
  info->screenheight = g_screen.rows;
  info->screenwidth = g_screen.cols;
  info->curx = wherex();
  info->cury = wherey();
}

void textattr(int attr) { g_attr = attr & 0xFF; }
void normvideo() { g_attr = detail::kNormAttr; }

void _setcursortype(int shape) {
  if (shape >= 0 && shape <= 3) g_screen.cursorShape = shape;
}

void setwscroll(bool on) { detail::g_wscroll = on; }
bool wscroll() { return detail::g_wscroll; }

// The DOS console output: the whole screen, not the window; CR LF for a line break; the cells
// keep their attributes, as the BIOS teletype output did; past the last row the screen scrolls.
void print(const char* s) {
  if (!s) return;
  int& x = g_screen.cursorX;
  int& y = g_screen.cursorY;
  auto newline = [&] {
    x = 1;
    if (++y > g_screen.rows) {
      y = g_screen.rows;
      detail::Window saved = g_win;
      int savedAttr = g_attr;
      g_win = {1, 1, g_screen.cols, g_screen.rows};
      g_attr = detail::kNormAttr;
      detail::shiftRows(1, false);
      g_win = saved;
      g_attr = savedAttr;
    }
  };
  for (const auto* p = reinterpret_cast<const unsigned char*>(s); *p; ++p) {
    uint8_t c = *p;
    switch (c) {
      case '\n':
        newline();
        continue;
      case '\r':
        x = 1;
        continue;
      case '\a':
        continue;
      case '\b':
        if (x > 1) --x;
        continue;
      case '\t':
        do {
          g_screen.at(x, y) = Cell{' ', g_screen.at(x, y).attr};
          if (++x > g_screen.cols) newline();
        } while ((x - 1) % 8 != 0);
        continue;
      default:
        break;
    }
    if (sjis::IsLead(c) && sjis::IsTrail(p[1]) && x == g_screen.cols) {
      g_screen.at(x, y) = Cell{' ', g_screen.at(x, y).attr};
      newline();
    }
    detail::breakPair(x, y);
    g_screen.at(x, y) = Cell{c, g_screen.at(x, y).attr};
    if (++x > g_screen.cols) newline();
  }
}

// --- keys and time ---

void delay(int ms) {
  if (ms <= 0) return;
  if (g_backend) {
    g_backend->delay(ms);
    return;
  }
  struct timespec t {
    ms / 1000, (ms % 1000) * 1000000L
  };
  while (nanosleep(&t, &t) < 0 && errno == EINTR) {
  }
}

uint16_t bioskey(int cmd) {
  using detail::g_typed;
  switch (cmd) {
    case 0: {
      detail::g_pendingScan = -1;
      if (!detail::waitTyped()) return 0x011B;  // no back-end: Esc, so that no loop waits forever
      return detail::takeKey().word;
    }
    case 1:
      if (g_typed.empty() && g_backend) g_backend->gather(g_typed, 0);
      if (g_typed.empty()) return 0;
      return g_typed.front().word ? g_typed.front().word : 0xFFFF;
    case 2:
      return detail::g_lastTaken.shift ? 3 : 0;
    default:
      return 0;
  }
}

int kbhit() {
  if (detail::g_pendingScan >= 0) return 1;
  return bioskey(1) != 0;
}

int getch() {
  if (detail::g_pendingScan >= 0) {
    int s = detail::g_pendingScan;
    detail::g_pendingScan = -1;
    return s;
  }
  if (!detail::waitTyped()) return 27;
  KeyEvent k = detail::takeKey();
  uint8_t ch = k.word & 0xFF;
  if (ch == 0 || (ch == 0xE0 && (k.word >> 8) != 0)) detail::g_pendingScan = k.word >> 8;
  return ch;
}

void flushkeys() {
  detail::g_pendingScan = -1;
  if (g_backend) g_backend->discardTypeAhead(detail::g_typed);
  else detail::g_typed.clear();
}

bool waitkey(int timeout_ms) {
  if (!detail::g_typed.empty() || detail::g_pendingScan >= 0) return true;
  if (!g_backend) return false;
  g_backend->flush();
  return g_backend->gather(detail::g_typed, timeout_ms < 0 ? -1 : timeout_ms);
}

void mousePosition(int* x, int* y) {
  *x = detail::g_lastTaken.mouseX;
  *y = detail::g_lastTaken.mouseY;
}

time_t now() { return g_backend ? g_backend->now() : time(nullptr); }

struct timespec nowPrecise() {
  if (g_backend) return g_backend->nowPrecise();
  struct timespec t {};
  clock_gettime(CLOCK_REALTIME, &t);
  return t;
}

// --- the session (startTerminal and enterFullScreen are the terminal back-end's own) ---

bool active() { return g_backend != nullptr; }
void flush() {
  if (g_backend) g_backend->flush();
}
void repaint() {
  if (g_backend) g_backend->repaint();
}
bool takeResize(int* cols, int* rows) {
  int c = 0, r = 0;
  if (!g_backend || !g_backend->sizeChanged(&c, &r)) return false;
  // The fixed panes need 72 x 14; a terminal smaller than that shows a notice meanwhile.
  detail::resizeScreen(std::max(c, 72), std::max(r, 14));
  ++detail::g_generation;
  *cols = g_screen.cols;
  *rows = g_screen.rows;
  return true;
}
int screenGeneration() { return detail::g_generation; }
void requestRelayout() { detail::g_relayout = true; }
bool takeRelayoutRequest() {
  bool r = detail::g_relayout;
  detail::g_relayout = false;
  return r;
}
bool terminalFits() { return !g_backend || g_backend->fits(); }
namespace {
struct timespec g_lastPaced {};  // the last flush of flushEvery
int64_t MsSincePaced(struct timespec* now) {
  clock_gettime(CLOCK_MONOTONIC, now);
  return (now->tv_sec - g_lastPaced.tv_sec) * 1000 + (now->tv_nsec - g_lastPaced.tv_nsec) / 1000000;
}
}  // namespace
bool flushDue(int ms) {
  struct timespec t {};
  return MsSincePaced(&t) >= ms;
}
void flushEvery(int ms) {
  struct timespec t {};
  if (MsSincePaced(&t) < ms) return;
  g_lastPaced = t;
  flush();
}
void suspend() {
  if (g_backend) g_backend->suspend();
}
void resume() {
  if (g_backend) g_backend->resume();
}
void refreshSize() {
  if (g_backend) g_backend->refreshSize();
}
void endTerminal() {
  if (g_backend) g_backend->end();
}
int runCommand(const std::string& cmdline) {
  return g_backend ? g_backend->run(cmdline) : detail::RunShell(cmdline);
}
uint64_t bytesSent() { return g_backend ? g_backend->bytesSent() : 0; }

}  // namespace con
