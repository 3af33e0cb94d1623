// The key wait of every menu, pane and the viewer: it keeps the clock on row 1, starts the screen
// shutter after the idle time and serves the boss key, so no screen ever sees Home.
#include "screen/key_wait.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>

#include "screen/screen_state.h"
#include "platform/command.h"
#include "platform/sjis.h"
#include "platform/text.h"
#include "screen/console.h"
#include "screen/key_codes.h"
#include "screen/panes.h"
#include "screen/relayout.h"

namespace {

// Milliseconds to the next change of the second, so the wait wakes once a second at most.
int MillisToNextSecond() {
  struct timespec t = con::nowPrecise();
  int ms = 1000 - static_cast<int>(t.tv_nsec / 1000000);
  if (ms < 1) ms = 1;
  return ms + 1;  // wake just after the tick, never just before it
}

void DrawClock(const ScreenState* rc, const struct tm& lt) {
  con::TextInfo ti;
  con::gettextinfo(&ti);
  con::window(1, 1, rc->screenCols, rc->screenRows);
  con::textattr(0x30);
  char buf[16];
  snprintf(buf, sizeof buf, "%02d:%02d:%02d", lt.tm_hour, lt.tm_min, lt.tm_sec);
  bool scroll = con::wscroll();
  con::setwscroll(false);
  con::gotoxy(rc->screenCols - 7, 1);
  con::cputs(buf);
  con::setwscroll(scroll);
  con::textattr(ti.attribute);
  con::window(ti.winleft, ti.wintop, ti.winright, ti.winbottom);
}

// A pause of the animation that a key cuts short: true when a key waits.
bool Pause(int ms) {
  con::flush();
  if (ms <= 0) return KeyWaiting() != 0;
  return con::waitkey(ms);
}

// Saves the whole screen and clears it for something that takes the reader off the screen.
bool TakeScreen(ScreenState* rc, SavedArea* ws, con::TextInfo* ti) {
  con::gettextinfo(ti);
  ws->top = 1;
  ws->left = 1;
  ws->bottom = rc->screenRows;
  ws->right = rc->screenCols;
  if (SaveWindow(rc, ws) != 0) return false;
  con::window(1, 1, rc->screenCols, rc->screenRows);
  con::normvideo();
  con::clrscr();
  con::_setcursortype(2);
  return true;
}

void GiveScreenBack(SavedArea* ws, const con::TextInfo& ti) {
  con::_setcursortype(0);
  con::window(1, 1, ti.screenwidth, ti.screenheight);
  RestoreWindow(ws);
  con::window(ti.winleft, ti.wintop, ti.winright, ti.winbottom);
}

// A double-byte character typed where a key is awaited: its first byte is the key, and its
// second byte is no key of its own. (The DOS wait threw it away with the type-ahead.) Otherwise
// a kanji would press a letter's command: ス is 83 58, 'X'.
void DropTrailByte() {
  const uint16_t next = con::bioskey(1);
  if (next != 0 && next <= 0xFF && sjis::IsTrail(next)) ReadKey();
}

// While the shutter (or the pane reporting its failure) is up, the wait inside that pane must not
// start the shutter again: with a failing command and a short idle time it would never end.
bool shutterRunning = false;

}  // namespace

uint16_t WaitKey(ScreenState* rc) {
  // Without a back-end nothing can ever be typed: take the console's stand-in key (Esc) rather
  // than waiting for ever.
  if (!con::active()) return ReadKey();
  // Keys typed ahead are kept: a burst (a paste, a wheel, keys typed quickly) arrives whole.
  bool idle = false;
  time_t idleStart = 0;
  int shownHour = -1, shownMin = -1, shownSec = -1;
  for (;;) {
    if (CheckResize(rc)) shownHour = -1;  // the clock goes where the new width puts it
    if (KeyWaiting()) {
      uint16_t key = ReadKey();
      switch (key) {
        case KeyEnter:
        case KeyUp:
        case KeyPgUp:
        case KeyLeft:
        case KeyRight:
        case KeyDown:
        case KeyPgDn:
          if (ShiftHeld()) key |= KeyShifted;
          return key;
        case KeyHome:
          ShowBossScreen(rc);
          idle = true;
          idleStart = con::now();
          continue;
        default:
          if (sjis::IsLead(key)) DropTrailByte();
          return key;
      }
    }
    time_t now = con::now();
    if (!idle) {
      idle = true;
      idleStart = now;
    }
    if (rc->shutterTime != -1 && !shutterRunning && idleStart + rc->shutterTime <= now) {
      RunScreenShutter(rc);
      idle = false;
      now = con::now();
    }
    struct tm lt;
    localtime_r(&now, &lt);
    if (lt.tm_hour != shownHour || lt.tm_min != shownMin || lt.tm_sec != shownSec) {
      DrawClock(rc, lt);
      shownHour = lt.tm_hour;
      shownMin = lt.tm_min;
      shownSec = lt.tm_sec;
    }
    // Sleep until a key comes or the clock's second (and with it the shutter's moment) is due.
    // After the shutter this also keeps a shutter time of 0, or a shutter command that ends at
    // once, from running the shutter again and again without a pause.
    con::waitkey(MillisToNextSecond());
  }
}

void RunScreenShutter(ScreenState* rc) {
  SavedArea ws;
  con::TextInfo ti;
  if (!TakeScreen(rc, &ws, &ti)) return;
  struct Running {
    Running() { shutterRunning = true; }
    ~Running() { shutterRunning = false; }
  } running;
  if (!NoShutterCommand(rc)) {
    int status = con::runCommand(rc->shutterCommand);
    int err = errno;
    con::flushkeys();  // what was typed to end the shutter does nothing else
    if (status != 0) NamedErrorPane(rc, rc->shutterCommand, command::FailureText(status, err));
  } else {
    TwinkleShutter(rc);
  }
  GiveScreenBack(&ws, ti);
}

void TwinkleShutter(ScreenState* rc) {
  struct timespec seed = con::nowPrecise();
  std::minstd_rand rng(static_cast<unsigned>(seed.tv_sec) ^ static_cast<unsigned>(seed.tv_nsec));
  auto random = [&rng]() { return static_cast<int>(rng() & 0x7FFF); };

  const int rows = rc->screenRows, cols = rc->screenCols;
  bool scroll = con::wscroll();
  con::setwscroll(false);
  con::_setcursortype(0);
  con::flushkeys();
  con::window(1, 1, cols, rows);

  struct Dot {
    int row, col, colour;
    bool lit;
  };
  const int L = cols - 2 > 0 ? cols - 2 : 1;  // a dot and the cell to its right
  Dot dots[128];
  for (Dot& d : dots) {
    d.lit = random() % 2 != 0;
    d.row = random() % (rows - 1 > 0 ? rows - 1 : 1) + 1;
    d.col = random() % L + 1;
    d.colour = 1 + random() % 7;
  }
  int countdown = random() % 128 + 1;

  const char dot[2] = {static_cast<char>(0xA5), 0};
  bool stop = false;
  while (!stop && !KeyWaiting()) {
    Dot& d = dots[random() % 128];
    con::gotoxy(d.col, d.row);
    if (d.lit) {
      con::textattr(0);
      con::cputs(dot);
      stop = Pause(random() % 16 * 10);
      con::textattr(d.colour);
      con::cputs(dot);
    } else {
      con::textattr(d.colour);
      con::cputs(dot);
      d.lit = true;
      stop = Pause(random() % 16 * 10);
      con::textattr(0);
      con::cputs(dot);
    }
    if (stop) break;
    if (countdown <= 0) {
      int r = random() % 5 + 1;
      int c = random() % L + 1;
      int dx = random() % 3 + 1;
      int dy = dx == 1 ? random() % 3 + 1 : 1;
      if (c > cols / 2) dx = -dx;
      con::textattr(1 + random() % 7);
      while (r < rows && c >= 1 && c < cols) {
        con::gotoxy(c, r);
        con::cputs(dot);
        stop = Pause(30);
        con::gotoxy(c, r);
        con::cputs(" ");
        if (stop) break;
        r += dy;
        c += dx;
      }
      countdown = random() % 128 + 1;
    }
    --countdown;
  }

  con::setwscroll(scroll);
  con::flushkeys();  // the key that stopped the animation does nothing else
  con::_setcursortype(2);
}

void ShowBossScreen(ScreenState* rc) {
  SavedArea ws;
  con::TextInfo ti;
  if (!TakeScreen(rc, &ws, &ti)) return;
  if (rc->flags & FlagBossCommand) {
    int status = con::runCommand(rc->bossCommand);
    int err = errno;
    con::flushkeys();  // keys typed for the boss screen are its own
    if (status != 0) NamedErrorPane(rc, rc->bossCommand, command::FailureText(status, err));
  } else if (rc->flags & FlagBossFile) {
    FILE* f = fopen(rc->bossCommand.c_str(), "r");
    if (!f) {
      FileErrorPane(rc, rc->bossCommand, errno);
    } else {
      con::gotoxy(1, 1);
      char* line = nullptr;
      size_t cap = 0;
      ssize_t got;
      bool ended = false;
      while (!ended && (got = getline(&line, &cap, f)) > 0) {
        std::string_view text(line, static_cast<size_t>(got));
        // Read as text: a Ctrl-Z ends a file made on DOS, and what follows it is no part of it.
        if (size_t z = text.find('\x1a'); z != std::string_view::npos) {
          text = text.substr(0, z);
          ended = true;
        }
        con::print(text::UserFileText(text).c_str());
      }
      // A directory opens but does not read: say so, as for a file that does not open, rather
      // than wait on an empty screen.
      const int readErr = ferror(f) ? errno : 0;
      free(line);
      bool closed = fclose(f) == 0;
      int err = errno;
      if (readErr) {
        FileErrorPane(rc, rc->bossCommand, readErr);
      } else {
        if (!closed) FileErrorPane(rc, rc->bossCommand, err);
        con::flush();
        while (!con::waitkey(-1) && con::active()) {
        }
        con::flushkeys();
      }
    }
  }
  GiveScreenBack(&ws, ti);
}

uint16_t ReadKeyAt(ScreenState* rc) {
  while (!KeyWaiting()) {
    if (!con::active()) return ReadKey();
    if (CheckResize(rc)) continue;
    con::waitkey(-1);
  }
  CheckResize(rc);
  return ReadKey();
}
