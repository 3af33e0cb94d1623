// Shared ground for the toolkit's tests: a fresh headless 80x25 console, a reader context that
// matches it, and a way to look at the screen while a screen waits for a key.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

#include "screen/screen_state.h"
#include "platform/memory.h"
#include "screen/console.h"
#include "screen/key_codes.h"
#include "screen/headless.h"
#include "screen/menu.h"

namespace toolkit_test {

namespace hl = con::headless;

// Every row of the screen with its attributes, to compare a screen before and after.
struct Shot {
  std::vector<std::string> rows;
  std::vector<std::vector<uint8_t>> attrs;
  bool operator==(const Shot&) const = default;
};

// The screen without the clock in the last eight columns of row 1, which every key wait redraws.
inline Shot Masked(Shot s) {
  if (!s.rows.empty() && s.rows[0].size() >= 8) {
    size_t n = s.rows[0].size();
    s.rows[0].replace(n - 8, 8, "<clock> ");
    for (size_t i = n - 8; i < n; ++i) s.attrs[0][i] = 0;
  }
  return s;
}

// Differences shown row by row when two screens do not match.
inline void PrintTo(const Shot& s, std::ostream* os) {
  for (size_t y = 0; y < s.rows.size(); ++y) {
    *os << "\n" << (y + 1) << ": ";
    for (unsigned char c : s.rows[y]) *os << (c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '.');
  }
}

inline Shot TakeShot(int cols, int rows) {
  Shot s;
  for (int y = 1; y <= rows; ++y) {
    s.rows.push_back(hl::rowText(y));
    std::vector<uint8_t> a;
    for (int x = 1; x <= cols; ++x) a.push_back(hl::attrAt(x, y));
    s.attrs.push_back(a);
  }
  return s;
}

// Fixed lines of a menu, linked in order.
struct Lines {
  std::vector<MenuLine> lines;
  explicit Lines(const std::vector<std::string>& texts, const MenuKey* keys = nullptr, int keyCount = 0) {
    lines.resize(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
      lines[i].text = texts[i];
      lines[i].keys = keys;
      lines[i].keyCount = keyCount;
      lines[i].data = reinterpret_cast<void*>(i + 100);
      lines[i].next = i + 1 < texts.size() ? &lines[i + 1] : nullptr;
      lines[i].prev = i > 0 ? &lines[i - 1] : nullptr;
    }
  }
  MenuLine* first() { return &lines[0]; }
  int count() const { return static_cast<int>(lines.size()); }
};

inline std::vector<std::string> Numbered(int n, const char* fmt = "Line %02d") {
  std::vector<std::string> v;
  char buf[64];
  for (int i = 0; i < n; ++i) {
    snprintf(buf, sizeof buf, fmt, i);
    v.push_back(buf);
  }
  return v;
}

class ToolkitTest : public ::testing::Test {
 protected:
  ScreenState rc;
  int cols = 80, rows = 25;

  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
    Start(80, 25);
  }
  void TearDown() override {
    mem::FailAfter(-1);
    hl::stop();
  }
  void Start(int c, int r) {
    cols = c;
    rows = r;
    hl::start(c, r);
    hl::setClock(1000000);
    rc = ScreenState{};
    rc.screenCols = c;
    rc.screenRows = r;
    rc.shutterTime = -1;
    rc.shutterCommand = "\x7f";
    rc.helpTitle = " ヘルプ (ＤＯＳ／Ｖ,Ver４.７８) ";
  }
  // A recognisable background, so that what a screen leaves behind shows.
  void FillBackground() {
    con::window(1, 1, cols, rows);
    con::setwscroll(false);
    for (int y = 1; y <= rows; ++y) {
      con::textattr(y % 7 + 1);
      con::gotoxy(1, y);
      std::string row;
      for (int x = 1; x <= cols; ++x) row += static_cast<char>('A' + (x + y) % 26);
      con::cputs(row.c_str());
    }
    con::setwscroll(true);
    con::normvideo();
  }
  Shot shot() const { return TakeShot(cols, rows); }

  // Each time the screen waits with no key left, `step(n)` runs (n counts from 0) and may look
  // at the screen and queue the next keys; when it queues nothing the test fails as usual.
  void OnEachWait(std::function<void(int)> step) {
    auto count = std::make_shared<int>(0);
    hl::onEmpty([step, count]() { step((*count)++); });
  }
  // Looks at the screen at the first wait with no key left, then queues `keys`.
  void SnapThen(Shot* out, std::vector<uint16_t> keys) {
    OnEachWait([this, out, keys](int n) {
      if (n != 0) throw hl::OutOfKeys{};
      *out = shot();
      for (uint16_t k : keys) hl::pushKey(k);
    });
  }
};

}  // namespace toolkit_test
