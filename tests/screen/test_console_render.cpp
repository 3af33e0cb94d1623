// The terminal renderer, writing into memory: what a terminal is sent for screen operations.
// A small terminal model replays the output, so the tests check what the person would see.
#include <gtest/gtest.h>

#include <iconv.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/sjis.h"
#include "screen/console.h"
#include "screen/headless.h"
#include "screen/panes.h"
#include "screen/screen_state.h"
#include "screen/terminal.h"

namespace hl = con::headless;

namespace {

// --- a terminal as tmux and xterm behave with ambiguous-width glyphs one column wide ---

uint32_t DecodeUtf8(const std::string& s, size_t& i) {
  unsigned char c = s[i];
  int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  uint32_t cp = len == 1 ? c : len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
  for (int k = 1; k < len; ++k) cp = cp << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  i += len;
  return cp;
}

std::string EncodeUtf8(uint32_t cp) {
  std::string s;
  if (cp < 0x80) s += static_cast<char>(cp);
  else if (cp < 0x800) s += {static_cast<char>(0xC0 | cp >> 6), static_cast<char>(0x80 | (cp & 0x3F))};
  else
    s += {static_cast<char>(0xE0 | cp >> 12), static_cast<char>(0x80 | (cp >> 6 & 0x3F)),
          static_cast<char>(0x80 | (cp & 0x3F))};
  return s;
}

bool ModelWide(uint32_t cp) {
  return (cp >= 0x3000 && cp <= 0x9FFF) || (cp >= 0xFF01 && cp <= 0xFF60) || (cp >= 0xFFE0 && cp <= 0xFFE6);
}

struct Term {
  int cols, rows;
  struct C {
    std::string g = " ";  // "" for the right half of a wide glyph
    int fg = 37, bg = 40;
  };
  std::vector<C> grid;
  int x = 1, y = 1, top = 1, bottom = 0, fg = 37, bg = 40;
  bool pendingWrap = false, cursorOn = true;
  std::string strayControls;  // control bytes that are not part of a CSI sequence

  Term(int c, int r) : cols(c), rows(r), grid(static_cast<size_t>(c) * r), bottom(r) {}
  C& at(int cx, int cy) { return grid[static_cast<size_t>(cy - 1) * cols + cx - 1]; }

  void erase(int cx) {  // a cell is written: a wide glyph it cuts goes away entirely
    if (at(cx, y).g.empty() && cx > 1) at(cx - 1, y).g = " ";
    if (cx < cols && at(cx + 1, y).g.empty()) at(cx + 1, y).g = " ";
  }
  void put(uint32_t cp) {
    int w = ModelWide(cp) ? 2 : 1;
    if (pendingWrap || x + w - 1 > cols) {
      x = 1;
      if (y < rows) ++y;
      pendingWrap = false;
    }
    erase(x);
    if (w == 2) erase(x + 1);
    at(x, y) = C{EncodeUtf8(cp), fg, bg};
    if (w == 2) at(x + 1, y) = C{"", fg, bg};
    x += w;
    if (x > cols) {
      x = cols;
      pendingWrap = true;
    }
  }
  void shift(int from, int to, bool insert) {  // rows from..to (inclusive) move by one
    if (insert) {
      for (int r = to; r > from; --r)
        for (int c = 1; c <= cols; ++c) at(c, r) = at(c, r - 1);
      for (int c = 1; c <= cols; ++c) at(c, from) = C{" ", fg, bg};
    } else {
      for (int r = from; r < to; ++r)
        for (int c = 1; c <= cols; ++c) at(c, r) = at(c, r + 1);
      for (int c = 1; c <= cols; ++c) at(c, to) = C{" ", fg, bg};
    }
  }
  void csi(const std::string& params, char final) {
    std::vector<int> p;
    bool priv = !params.empty() && (params[0] == '?' || params[0] == '>' || params[0] == '<');
    const char* s = params.c_str() + (priv ? 1 : 0);
    while (*s) {
      p.push_back(atoi(s));
      while (*s && *s != ';') ++s;
      if (*s == ';') ++s;
    }
    auto arg = [&](size_t i, int d) { return i < p.size() && p[i] ? p[i] : d; };
    pendingWrap = false;
    switch (final) {
      case 'H':
        y = std::min(arg(0, 1), rows);
        x = std::min(arg(1, 1), cols);
        break;
      case 'm':
        if (priv) break;
        if (p.empty()) p.push_back(0);
        for (int v : p) {
          if (v == 0) fg = 37, bg = 40;
          else if ((v >= 30 && v <= 37) || (v >= 90 && v <= 97)) fg = v;
          else if ((v >= 40 && v <= 47) || (v >= 100 && v <= 107)) bg = v;
        }
        break;
      case 'r':
        top = arg(0, 1);
        bottom = arg(1, rows);
        x = y = 1;
        break;
      case 'L':
        if (y >= top && y <= bottom) shift(y, bottom, true);
        break;
      case 'M':
        if (y >= top && y <= bottom) shift(y, bottom, false);
        break;
      case 'J':
        for (auto& c : grid) c = C{" ", fg, bg};
        break;
      case 'h':
      case 'l':
        if (priv && arg(0, 0) == 25) cursorOn = final == 'h';
        break;
      default:
        break;
    }
  }
  void feed(const std::string& out) {
    for (size_t i = 0; i < out.size();) {
      unsigned char c = out[i];
      if (c == 0x1b && i + 1 < out.size() && out[i + 1] == '[') {
        size_t j = i + 2;
        while (j < out.size() && static_cast<unsigned char>(out[j]) >= 0x20 &&
               static_cast<unsigned char>(out[j]) <= 0x3F)
          ++j;
        while (j < out.size() && out[j] == ' ') ++j;  // DECSCUSR's intermediate
        csi(out.substr(i + 2, j - i - 2), out[j]);
        i = j + 1;
        continue;
      }
      if (c < 0x20 || c == 0x7F) {
        strayControls += static_cast<char>(c);
        ++i;
        continue;
      }
      uint32_t cp = DecodeUtf8(out, i);
      if (cp >= 0x80 && cp < 0xA0) strayControls += '?';
      put(cp);
    }
  }
  std::string rowText(int r) {
    std::string s;
    for (int c = 1; c <= cols; ++c) s += at(c, r).g;
    return s;
  }
};

// What the person should see in a row: every unit of the virtual screen as its glyph.
std::string ExpectedRow(int y) {
  std::string s;
  const int cols = con::detail::screen().cols;
  for (int x = 1; x <= cols;) {
    uint8_t c = hl::charAt(x, y);
    if (sjis::IsLead(c) && x < cols && sjis::IsTrail(hl::charAt(x + 1, y))) {
      con::tty::Glyph g = con::tty::PairGlyph(c, hl::charAt(x + 1, y));
      s += g.text + g.fill;
      x += 2;
    } else {
      s += sjis::IsLead(c) ? " " : con::tty::SingleGlyph(c).text;
      ++x;
    }
  }
  return s;
}

int AnsiFg(uint8_t a) {
  static const int m[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return (a & 8 ? 90 : 30) + m[a & 7];
}
int AnsiBg(uint8_t a) {
  static const int m[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return (a & 0x80 ? 100 : 40) + m[(a >> 4) & 7];
}

class Render : public ::testing::Test {
 protected:
  Term term{80, 25};
  void SetUp() override {
    hl::start(80, 25);
    hl::captureRendering(80, 25);
  }
  void TearDown() override { hl::stop(); }
  std::string take() {
    std::string s = hl::takeRendered();
    term.feed(s);
    return s;
  }
  void expectSame(const char* where) {
    for (int y = 1; y <= 25; ++y) {
      ASSERT_EQ(term.rowText(y), ExpectedRow(y)) << where << ", row " << y;
      for (int x = 1; x <= 80; ++x) {
        if (term.at(x, y).g.empty()) continue;
        // A unit's second column takes the attribute of its first.
        int ax = x;
        if (x > 1 && sjis::IsLead(hl::charAt(x - 1, y)) && sjis::IsTrail(hl::charAt(x, y))) {
          int start = 1;
          while (start < x - 1) {
            bool pair = sjis::IsLead(hl::charAt(start, y)) && sjis::IsTrail(hl::charAt(start + 1, y));
            start += pair ? 2 : 1;
          }
          if (start == x - 1) ax = x - 1;
        }
        ASSERT_EQ(term.at(x, y).fg, AnsiFg(hl::attrAt(ax, y))) << where << " at " << x << "," << y;
        ASSERT_EQ(term.at(x, y).bg, AnsiBg(hl::attrAt(ax, y))) << where << " at " << x << "," << y;
      }
    }
  }
  static void at(int x, int y, const char* s, int attr = 7) {
    con::textattr(attr);
    con::gotoxy(x, y);
    con::cputs(s);
  }
};

TEST_F(Render, DosColoursBecomeAnsiWithExplicitBackgrounds) {
  at(1, 1, "a", 0x1E);  // yellow on blue
  at(2, 1, "b", 0x04);  // red on black
  at(3, 1, "c", 0xC0);  // black on bright red (the top bit)
  at(4, 1, "d", 0x36);  // brown on cyan
  std::string out = take();
  EXPECT_NE(out.find("\x1b[93;44ma"), std::string::npos);
  EXPECT_NE(out.find("\x1b[31;40mb"), std::string::npos);
  EXPECT_NE(out.find("\x1b[30;101mc"), std::string::npos);
  EXPECT_NE(out.find("\x1b[33;46md"), std::string::npos);
  expectSame("colours");
}

TEST_F(Render, OnlyChangedCellsAreSent) {
  con::setwscroll(false);
  for (int y = 1; y <= 25; ++y) at(1, y, std::string(80, 'x').c_str());
  size_t full = take().size();
  EXPECT_GT(full, 2000u);
  at(40, 12, "y");
  std::string out = take();
  EXPECT_LT(out.size(), 16u) << testing::PrintToString(out);
  EXPECT_NE(out.find('y'), std::string::npos);
  EXPECT_EQ(take(), "");  // nothing changed, nothing sent
  expectSame("one cell");
}

TEST_F(Render, NoControlByteFromACellReachesTheTerminal) {
  for (int b = 0; b < 256; ++b) {
    uint8_t cell[2] = {static_cast<uint8_t>(b), 7};
    con::puttext(b % 64 + 1, b / 64 + 1, b % 64 + 1, b / 64 + 1, cell);
  }
  take();
  EXPECT_EQ(term.strayControls, "");
  expectSame("every byte");
  // The ESC and the frame bytes have their own glyphs.
  EXPECT_EQ(con::tty::SingleGlyph(0x1b).text, "\xe2\x90\x9b");  // the control picture of ESC
  EXPECT_EQ(con::tty::SingleGlyph(0x01).text, "\xe2\x94\x8c");  // top-left corner
  EXPECT_EQ(con::tty::SingleGlyph(0x06).text, "\xe2\x94\x80");  // horizontal line
}

// The reader's frames are made of the bytes 1-6; the same bytes in a log's text show as their
// control pictures, also after a pane over them went away, a scroll moved them, and when the
// reader's own bytes are written over them.
TEST_F(Render, FrameBytesFromALogShowAsPictures) {
  if (con::tty::SingleGlyph(0x1b).text != "\xe2\x90\x9b") GTEST_SKIP() << "not a UTF-8 locale";
  const std::string frame = "\xe2\x94\x8c\xe2\x94\x80\xe2\x94\x90";  // ┌─┐
  const std::string pictures = "a\xe2\x90\x81\xe2\x90\x82\xe2\x90\x83\xe2\x90\x84\xe2\x90\x85\xe2\x90\x86z";
  auto shows = [&](int row, const std::string& text, const char* where) {
    take();
    EXPECT_EQ(term.rowText(row).substr(0, text.size()), text) << where;
    EXPECT_EQ(term.strayControls, "") << where;
  };
  at(1, 1, "\x01\x06\x02");
  con::gotoxy(1, 3);
  con::cputsText("a\x01\x02\x03\x04\x05\x06z");
  shows(1, frame, "the reader's frame");
  shows(3, pictures, "the log's bytes");

  ScreenState rc;                               // 80 x 25
  SavedArea under{2, 1, 4, 20, 0, {}, {}, {}};  // rows 2-4, columns 1-20
  ASSERT_EQ(SaveWindow(&rc, &under), 0);
  MakeBorder(2, 1, 4, 20, nullptr, nullptr);
  shows(3, "\xe2\x94\x82", "a pane's frame over them");
  ASSERT_EQ(RestoreWindow(&under), 0);
  shows(3, pictures, "the pane gone");

  con::window(1, 1, 80, 25);
  con::gotoxy(1, 1);
  con::delline();
  shows(2, pictures, "scrolled up a row");

  con::gotoxy(2, 2);
  con::cputs("\x01\x06\x02");
  shows(2, "a" + frame + "\xe2\x90\x84", "the reader's bytes written over them");
}

TEST_F(Render, AmbiguousGlyphsArePlacedExplicitlyAndFilled) {
  at(10, 5, "┣┃x");
  std::string out = take();
  // ┣ in column 10: its filler ━ in column 11 first, then the glyph, then ┃ with a blank.
  EXPECT_NE(out.find("\x1b[5;11H\xe2\x94\x81\x1b[5;10H\xe2\x94\xa3"), std::string::npos)
      << testing::PrintToString(out);
  EXPECT_NE(out.find("\x1b[5;13H \x1b[5;12H\xe2\x94\x83\x1b[5;14Hx"), std::string::npos)
      << testing::PrintToString(out);
  expectSame("box drawing");
  EXPECT_TRUE(con::tty::PairGlyph(0x8A, 0xBF).wide);       // 漢
  EXPECT_TRUE(con::tty::PairGlyph(0x81, 0xA2).ambiguous);  // △
  EXPECT_TRUE(con::tty::PairGlyph(0x81, 0x99).ambiguous);  // ☆
  EXPECT_TRUE(con::tty::PairGlyph(0x81, 0xA8).ambiguous);  // →
  EXPECT_EQ(con::tty::PairGlyph(0x81, 0xA8).fill, " ");
}

// Every double-byte character of the table shows as that character alone converts to UTF-8, or
// as the narrow stand-in where it has none (the table is converted a row at a time).
TEST(Glyphs, EveryPairAsItConvertsAlone) {
  if (con::tty::SingleGlyph(0x1b).text != "\xe2\x90\x9b") GTEST_SKIP() << "not a UTF-8 locale";
  iconv_t cd = iconv_open("UTF-8", "CP932");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  int characters = 0, none = 0;
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (!sjis::IsLead(lead)) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      if (!sjis::IsTrail(trail)) continue;
      char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      char out[16];
      char* ip = in;
      char* op = out;
      size_t il = 2, ol = sizeof out;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      const bool converts = iconv(cd, &ip, &il, &op, &ol) != static_cast<size_t>(-1) && il == 0;
      const std::string utf8(out, static_cast<size_t>(op - out));
      // Controls have no glyph of their own either (U+0080-U+009F are two bytes from 0xC2 0x80).
      const bool control =
          utf8.size() == 2 && static_cast<uint8_t>(utf8[0]) == 0xC2 && static_cast<uint8_t>(utf8[1]) < 0xA0;
      const std::string expected = converts && !utf8.empty() && !control ? utf8 : "?";
      EXPECT_EQ(con::tty::PairGlyph(static_cast<uint8_t>(lead), static_cast<uint8_t>(trail)).text, expected)
          << std::hex << lead << " " << trail;
      ++(expected == "?" ? none : characters);
    }
  }
  iconv_close(cd);
  EXPECT_GT(characters, 7000);  // CP932 has some 7,900 double-byte characters
  EXPECT_GT(none, 100);         // and unassigned places among them, which stop a row's conversion
}

TEST_F(Render, CutDoubleByteCharactersShowAsBlanks) {
  uint8_t cells[] = {0x8A, 7, '!', 7};  // a lead byte, then no trail byte
  con::puttext(5, 2, 6, 2, cells);
  uint8_t last[] = {0x8A, 7};  // a lead byte in the last column
  con::puttext(80, 3, 80, 3, last);
  take();
  EXPECT_EQ(term.rowText(2).substr(4, 2), " !");
  EXPECT_EQ(term.rowText(3).substr(79), " ");
  // Overwriting half of a double-byte character leaves no half glyph behind.
  at(20, 4, "漢字");
  take();
  at(21, 4, "Q");
  take();
  expectSame("half overwritten");
  at(19, 4, "字");
  take();
  expectSame("shifted by one");
}

TEST_F(Render, CursorShapes) {
  struct {
    int shape;
    const char* seq;
  } cases[] = {
      {1, "\x1b[2 q\x1b[?25h"}, {3, "\x1b[6 q\x1b[?25h"}, {2, "\x1b[0 q\x1b[?25h"}, {0, "\x1b[?25l"}};
  for (auto& c : cases) {
    con::_setcursortype(c.shape);
    std::string out = take();
    EXPECT_NE(out.find(c.seq), std::string::npos) << c.shape;
  }
  con::_setcursortype(1);
  con::gotoxy(7, 9);
  std::string out = take();
  EXPECT_NE(out.find("\x1b[9;7H"), std::string::npos) << testing::PrintToString(out);
}

TEST_F(Render, OneLineScrollOfAFullWidthListSendsAboutOneRow) {
  // A list of 1000 lines in rows 2 to 25 of the full width, scrolled down to its end a line at a
  // time as the menu does it: delete the first row, paint the new last one.
  char line[96];
  con::window(1, 2, 80, 25);
  for (int i = 0; i < 24; ++i) {
    snprintf(line, sizeof line, "%4d  article line of a long list %-40s", i, "");
    at(1, i + 1, line, 15);
  }
  take();
  uint64_t before = con::bytesSent();
  for (int i = 24; i < 1000; ++i) {
    con::gotoxy(1, 1);
    con::delline();
    snprintf(line, sizeof line, "%4d  article line of a long list %-40s", i, "");
    con::setwscroll(false);
    at(1, 24, line, 15);
    con::setwscroll(true);
    std::string out = take();
    ASSERT_NE(out.find("\x1b[M"), std::string::npos);
    ASSERT_LT(out.size(), 80u + 40u) << "scroll " << i;
  }
  double perScroll = double(con::bytesSent() - before) / 976;
  EXPECT_LT(perScroll, 80 * 1.5);
  expectSame("after the scrolls");
  // The same scroll in a window narrower than the screen is drawn cell by cell.
  con::window(1, 2, 79, 25);
  con::gotoxy(1, 1);
  con::delline();
  EXPECT_EQ(take().find("\x1b[M"), std::string::npos);
  expectSame("narrow window");
}

TEST_F(Render, InsertedLineScrollsDownWithinTheRegion) {
  for (int y = 1; y <= 25; ++y) at(1, y, ("row " + std::to_string(y)).c_str());
  take();
  con::window(1, 5, 80, 10);
  con::gotoxy(1, 2);
  con::insline();
  at(1, 2, "new", 0x70);
  std::string out = take();
  EXPECT_NE(out.find("\x1b[5;10r"), std::string::npos);
  EXPECT_NE(out.find("\x1b[L"), std::string::npos);
  EXPECT_LT(out.size(), 80u + 60u);
  expectSame("insline");
}

TEST_F(Render, SmallerTerminalShowsTheTopLeftPart) {
  hl::captureRendering(60, 20);
  term = Term(60, 20);
  con::setwscroll(false);
  for (int y = 1; y <= 25; ++y) at(1, y, std::string(80, 'a' + y % 26).c_str());
  at(60, 3, "漢");  // straddles the terminal's edge
  std::string out = take();
  EXPECT_EQ(term.strayControls, "");
  EXPECT_EQ(term.rowText(3).substr(59), " ");
  EXPECT_EQ(term.rowText(20), std::string(60, 'a' + 20));
  for (size_t p = out.find("\x1b["); p != std::string::npos; p = out.find("\x1b[", p + 1)) {
    int r = 0, c = 0;
    char f = 0;
    if (sscanf(out.c_str() + p, "\x1b[%d;%d%c", &r, &c, &f) == 3 && f == 'H') {
      EXPECT_LE(r, 20);
      EXPECT_LE(c, 60);
    }
  }
}

TEST_F(Render, RandomOperationsKeepTheTerminalEqualToTheScreen) {
  std::mt19937 rng(2718);
  const std::vector<std::string> pieces = {"abc",      "ｶﾀｶﾅ",     "漢字かな", "┃┣┗━", "\x01\x06\x06\x02",
                                           "\x1b[31m", "\x8a",     "△▽☆→",     "Ａ",   " ",
                                           "x\x05",    "\x07\x7f", "ｱ漢"};
  for (int step = 0; step < 400; ++step) {
    int ops = 1 + rng() % 6;
    for (int k = 0; k < ops; ++k) {
      switch (rng() % 9) {
        case 0: {
          int l = 1 + rng() % 40, t = 1 + rng() % 12;
          con::window(l, t, rng() % 3 == 0 ? 80 : l + rng() % 40, t + rng() % 13);
          break;
        }
        case 1:
          con::window(1, 1, 80, 25);
          break;
        case 2:
          con::insline();
          break;
        case 3:
          con::delline();
          break;
        case 4:
          con::clreol();
          break;
        case 5: {
          uint8_t cells[6] = {
              static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()), 0x8a, 0x17, 0xbf, 0x71};
          int x = 1 + rng() % 78, y = 1 + rng() % 25;
          con::puttext(x, y, x + 2, y, cells);
          break;
        }
        default:
          con::textattr(rng() % 256);
          con::gotoxy(1 + rng() % 40, 1 + rng() % 12);
          con::cputs(pieces[rng() % pieces.size()].c_str());
      }
    }
    take();
    EXPECT_EQ(term.strayControls, "");
    expectSame(("step " + std::to_string(step)).c_str());
    if (HasFatalFailure()) return;
  }
}

}  // namespace

namespace {

// The palette a terminal says it has, and the colour sequences sent in each.
TEST(RenderPalette, EnvironmentChoosesThePalette) {
  using P = con::tty::Renderer::Palette;
  struct Case {
    const char* colorterm;
    const char* term;
    P want;
  } cases[] = {
      {nullptr, "xterm", P::Ansi},
      {nullptr, "screen", P::Ansi},
      {nullptr, nullptr, P::Ansi},
      {nullptr, "xterm-256color", P::Indexed},
      {"", "tmux-256color", P::Indexed},
      {"truecolor", "xterm", P::Direct},
      {"24bit", "screen-256color", P::Direct},
      {"yes", "xterm", P::Ansi},
      {nullptr, "xterm-256color-italic", P::Ansi},
  };
  for (const Case& c : cases)
    EXPECT_EQ(con::tty::PaletteFromEnvironment(c.colorterm, c.term), c.want)
        << (c.colorterm ? c.colorterm : "-") << " " << (c.term ? c.term : "-");
}

TEST(RenderPalette, DosColoursAsAnsiIndexedOrVgaValues) {
  using P = con::tty::Renderer::Palette;
  struct Case {
    P palette;
    uint8_t attr;
    const char* want;
  } cases[] = {
      {P::Ansi, 0x7F, "\x1b[97;47m"},  // the bar: bright white on light grey
      {P::Ansi, 0x01, "\x1b[34;40m"},  // DOS blue is ANSI 4
      {P::Ansi, 0xC0, "\x1b[30;101m"},
      {P::Indexed, 0x7F, "\x1b[38;5;231;48;5;248m"},
      {P::Indexed, 0x01, "\x1b[38;5;19;48;5;16m"},
      {P::Indexed, 0x0E, "\x1b[38;5;227;48;5;16m"},
      {P::Direct, 0x7F, "\x1b[38;2;255;255;255;48;2;170;170;170m"},
      {P::Direct, 0x06, "\x1b[38;2;170;85;0;48;2;0;0;0m"},
      {P::Direct, 0xC9, "\x1b[38;2;85;85;255;48;2;255;85;85m"},
  };
  for (const Case& c : cases) {
    std::string out;
    con::tty::Renderer r([&](const std::string& s) { out += s; });
    r.setTerminalSize(4, 1);
    r.setPalette(c.palette);
    con::VirtualScreen vs;
    vs.cols = 4;
    vs.rows = 1;
    vs.cells.assign(4, con::Cell{'x', c.attr});
    r.flush(vs);
    EXPECT_NE(out.find(c.want), std::string::npos) << int(c.attr) << ": " << testing::PrintToString(out);
  }
}

}  // namespace
