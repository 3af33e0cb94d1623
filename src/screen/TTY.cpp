// The terminal back-end: the renderer that shows the virtual screen with plain ECMA-48
// sequences, and the session on the controlling terminal (modes, signals, keys, outside programs).
#include "screen/TTY.h"

#include <iconv.h>

#include <algorithm>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/TEXT.h"
#include "screen/CONSOLE.h"

namespace con::tty {
namespace {

// --- glyphs ---

std::string Utf8(uint32_t cp) {
  std::string s;
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | (cp >> 6));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    s += static_cast<char>(0xE0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (cp >> 18));
    s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return s;
}

// East Asian Wide and Fullwidth among what code page 932 reaches: drawn two columns wide by
// every terminal. Everything else a double-byte character maps to (box drawing, arrows, Greek,
// circled digits, ...) is Ambiguous or narrow, and its width depends on the terminal.
bool IsWide(uint32_t cp) {
  return (cp >= 0x2E80 && cp <= 0x303E) || (cp >= 0x3041 && cp <= 0x33FF) || (cp >= 0x3400 && cp <= 0x4DBF) ||
         (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0xA000 && cp <= 0xA4CF) || (cp >= 0xAC00 && cp <= 0xD7A3) ||
         (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF60) ||
         (cp >= 0xFFE0 && cp <= 0xFFE6);
}

// The line piece that continues a box-drawing glyph into its second column: its right arm.
uint32_t BoxFill(uint32_t cp) {
  switch (cp) {
    case 0x2500: case 0x250C: case 0x2514: case 0x251C: case 0x2520: case 0x252C: case 0x2530:
    case 0x2534: case 0x2538: case 0x253C: case 0x2542:
      return 0x2500;  // light
    case 0x2501: case 0x250F: case 0x2517: case 0x251D: case 0x2523: case 0x252F: case 0x2533:
    case 0x2537: case 0x253B: case 0x253F: case 0x254B:
      return 0x2501;  // heavy
    default:
      return ' ';
  }
}

struct GlyphTables {
  bool utf8 = true;
  Glyph single[256];
  std::vector<Glyph> pairs;  // (lead - 0x80) * 256 + trail for lead 0x81-0xFC
  GlyphTables();
};

uint32_t DecodeCp932(iconv_t cd, const char* in, size_t n) {
  if (cd == reinterpret_cast<iconv_t>(-1)) return 0;
  char* ip = const_cast<char*>(in);
  size_t il = n;
  uint32_t out[2] = {0, 0};
  char* op = reinterpret_cast<char*>(out);
  size_t ol = sizeof out;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1) || il != 0 || ol != sizeof out - 4) return 0;
  return out[0];
}

GlyphTables::GlyphTables() {
  utf8 = !text::LocaleIsCp932() && text::ToLocale("\x82\xA0") == "\xE3\x81\x82";
  iconv_t cd = iconv_open("UTF-32LE", "CP932");
  // Glyph text for the terminal: UTF-8 is built here; another locale gets the CP932 bytes converted.
  auto local = [&](uint32_t cp, const std::string& cp932) { return utf8 ? Utf8(cp) : text::ToLocale(cp932); };
  const std::string standIn = utf8 ? "" : text::ToLocale("\xA5");  // the half-width middle dot
  static const uint32_t kFrame[7] = {0, 0x250C, 0x2510, 0x2514, 0x2518, 0x2502, 0x2500};
  static const char* kFrameSjis[7] = {"", "\x84\xA1", "\x84\xA2", "\x84\xA4", "\x84\xA3", "\x84\xA0", "\x84\x9F"};
  for (int b = 0; b < 256; ++b) {
    Glyph& g = single[b];
    if (b >= 1 && b <= 6) {
      g.text = local(kFrame[b], kFrameSjis[b]);
      g.ambiguous = true;
    } else if (b < 0x20 || b == 0x7F) {
      // Control bytes from a log never reach the terminal: the control pictures stand in.
      g.text = utf8 ? Utf8(b == 0x7F ? 0x2421 : 0x2400 + b) : standIn;
    } else if (b < 0x7F) {
      g.text = std::string(1, static_cast<char>(b));
    } else if (b >= 0xA1 && b <= 0xDF) {
      g.text = local(0xFF61 + (b - 0xA1), std::string(1, static_cast<char>(b)));
    } else {
      g.text = "?";  // a byte of no character (0x80, 0xA0, 0xFD-0xFF, a lone trail byte)
    }
  }
  pairs.resize(0x7D * 256);
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (!detail::IsLead(lead)) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      if (!detail::IsTrail(trail)) continue;
      Glyph& g = pairs[(lead - 0x80) * 256 + trail];
      char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      uint32_t cp = DecodeCp932(cd, in, 2);
      if (cp == 0 || cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) {
        g.text = "?";  // no character here: a narrow stand-in and a blank
        g.fill = " ";
        continue;
      }
      g.text = local(cp, std::string(in, 2));
      if (g.text.empty()) g.text = "?";
      if (IsWide(cp)) {
        g.wide = true;
      } else {
        g.ambiguous = true;
        uint32_t fill = BoxFill(cp);
        g.fill = fill == ' ' ? " " : local(fill, fill == 0x2500 ? "\x84\x9F" : "\x84\xAA");
      }
    }
  }
  if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
}

const GlyphTables& Tables() {
  static const GlyphTables t;
  return t;
}

// Rendered key of a cell: what the terminal shows there. Attribute, kind and the byte(s).
constexpr uint32_t kUnknown = 0xFFFFFFFFu;
enum : uint32_t { kSingle = 1, kPairLeft = 2, kPairRight = 3 };
uint32_t Key(uint8_t attr, uint32_t kind, uint32_t code) { return uint32_t(attr) << 24 | kind << 16 | code; }

const int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};  // DOS colour number -> ANSI colour number

}  // namespace

Glyph SingleGlyph(uint8_t b) { return Tables().single[b]; }
Glyph PairGlyph(uint8_t lead, uint8_t trail) {
  if (!detail::IsLead(lead) || !detail::IsTrail(trail)) return Glyph{" ", "", false, false};
  return Tables().pairs[(lead - 0x80) * 256 + trail];
}

// --- the renderer ---

Renderer::Renderer(Sink sink) : sink_(std::move(sink)) { Tables(); }

void Renderer::setTerminalSize(int cols, int rows) {
  if (cols == termCols_ && rows == termRows_) return;
  termCols_ = cols;
  termRows_ = rows;
  invalidate();
}

void Renderer::invalidate() {
  std::fill(shadow_.begin(), shadow_.end(), kUnknown);
  curX_ = curY_ = 0;
  sgr_ = -1;
  shape_ = -1;
  clear_ = true;
}

void Renderer::send() {
  if (out_.empty()) return;
  bytes_ += out_.size();
  sink_(out_);
  out_.clear();
}

void Renderer::moveTo(int x, int y) {
  if (curY_ == y && curX_ == x) return;
  char buf[32];
  if (x == 1) snprintf(buf, sizeof buf, "\x1b[%dH", y);
  else snprintf(buf, sizeof buf, "\x1b[%d;%dH", y, x);
  out_ += buf;
  curX_ = x;
  curY_ = y;
}

void Renderer::setAttr(uint8_t attr) {
  if (sgr_ == attr) return;
  int m = kAnsi[attr & 7], b = kAnsi[(attr >> 4) & 7];
  char buf[32];
  snprintf(buf, sizeof buf, "\x1b[%d;%dm", (attr & 8) ? 90 + m : 30 + m, (attr & 0x80) ? 100 + b : 40 + b);
  out_ += buf;
  sgr_ = attr;
}

void Renderer::lineScroll(int top, int bottom, int row, bool insert) {
  if (cols_ == 0 || top < 1 || bottom > rows_ || row < top || row > bottom) return;
  auto rowAt = [&](int y) { return shadow_.begin() + static_cast<ptrdiff_t>(y - 1) * cols_; };
  if (bottom > termRows_) {
    // The region does not fit the terminal: those rows are simply drawn again.
    std::fill(rowAt(row), rowAt(bottom) + cols_, kUnknown);
    return;
  }
  char buf[48];
  if (top != 1 || bottom != termRows_) {
    snprintf(buf, sizeof buf, "\x1b[%d;%dr", top, bottom);
    out_ += buf;
  }
  curX_ = curY_ = 0;  // the scroll region homes the cursor
  moveTo(1, row);
  out_ += insert ? "\x1b[L" : "\x1b[M";
  if (top != 1 || bottom != termRows_) out_ += "\x1b[r";
  curX_ = curY_ = 0;
  if (insert) {
    std::copy_backward(rowAt(row), rowAt(bottom), rowAt(bottom) + cols_);
    std::fill(rowAt(row), rowAt(row) + cols_, kUnknown);
  } else {
    std::copy(rowAt(row + 1), rowAt(bottom) + cols_, rowAt(row));
    std::fill(rowAt(bottom), rowAt(bottom) + cols_, kUnknown);
  }
}

void Renderer::drawUnit(const VirtualScreen& vs, int x, int y, int width, uint32_t key) {
  const GlyphTables& t = Tables();
  const Cell& c = vs.at(x, y);
  setAttr(c.attr);
  if (width == 1) {
    const Glyph& g = t.single[(key >> 16 & 0xFF) == kSingle ? (key & 0xFF) : ' '];
    moveTo(x, y);
    out_ += g.text;
    curX_ = g.ambiguous ? 0 : x + 1;
  } else {
    const Glyph& g = t.pairs[(c.ch - 0x80) * 256 + vs.at(x + 1, y).ch];
    if (x + 1 > termCols_) {  // cut by the terminal's right edge
      moveTo(x, y);
      out_ += ' ';
      curX_ = x + 1;
    } else if (g.wide) {
      moveTo(x, y);
      out_ += g.text;
      curX_ = x + 2;
    } else {
      // The terminal decides how wide this glyph is: the second column gets its filler first,
      // then the glyph goes on the first; a terminal that draws the glyph two columns wide
      // simply covers the filler. The next cell is positioned explicitly.
      moveTo(x + 1, y);
      out_ += g.fill;
      curX_ = 0;
      moveTo(x, y);
      out_ += g.text;
      curX_ = 0;
    }
  }
  if (curX_ > termCols_) curX_ = 0;  // pending wrap: where the cursor is depends on the terminal
}

void Renderer::flush(const VirtualScreen& vs) {
  if (vs.cols != cols_ || vs.rows != rows_) {
    cols_ = vs.cols;
    rows_ = vs.rows;
    shadow_.assign(static_cast<size_t>(cols_) * rows_, kUnknown);
    clear_ = true;
  }
  if (clear_) {
    out_ += "\x1b[0m\x1b[H\x1b[2J";
    sgr_ = -1;
    curX_ = curY_ = 1;
    clear_ = false;
  }
  const int maxX = std::min(cols_, termCols_), maxY = std::min(rows_, termRows_);
  std::vector<uint32_t> keys(static_cast<size_t>(cols_));
  std::vector<uint8_t> widths(static_cast<size_t>(cols_));
  for (int y = 1; y <= maxY; ++y) {
    // What the row should show, unit by unit.
    for (int x = 1; x <= cols_;) {
      const Cell& c = vs.at(x, y);
      if (detail::IsLead(c.ch) && x < cols_ && detail::IsTrail(vs.at(x + 1, y).ch)) {
        uint32_t code = uint32_t(c.ch) << 8 | vs.at(x + 1, y).ch;
        keys[x - 1] = Key(c.attr, kPairLeft, code);
        keys[x] = Key(c.attr, kPairRight, code);
        widths[x - 1] = 2;
        widths[x] = 0;
        x += 2;
      } else {
        // A lead byte without its trail byte shows as a blank.
        keys[x - 1] = Key(c.attr, kSingle, detail::IsLead(c.ch) ? ' ' : c.ch);
        widths[x - 1] = 1;
        ++x;
      }
    }
    uint32_t* sh = &shadow_[static_cast<size_t>(y - 1) * cols_];
    for (int x = 1; x <= maxX;) {
      int w = widths[x - 1];
      bool dirty = sh[x - 1] != keys[x - 1] || (w == 2 && sh[x] != keys[x]);
      if (dirty) {
        // A short stretch of unchanged plain cells is cheaper to send again than to jump over.
        if (curY_ == y && curX_ > 0 && x > curX_ && x - curX_ <= 4) {
          bool plain = true;
          for (int i = curX_; i < x && plain; ++i) {
            uint32_t k = sh[i - 1];
            uint8_t ch = k & 0xFF;
            plain = k != kUnknown && (k >> 16 & 0xFF) == kSingle && int(k >> 24) == sgr_ && ch >= 0x20 && ch < 0x7F;
          }
          if (plain) {
            for (int i = curX_; i < x; ++i) out_ += static_cast<char>(sh[i - 1] & 0xFF);
            curX_ = x;
          }
        }
        drawUnit(vs, x, y, w, keys[x - 1]);
        sh[x - 1] = keys[x - 1];
        if (w == 2) sh[x] = keys[x];
      }
      x += w;
    }
  }
  // The cursor: where the reader left it, in its shape.
  int shape = vs.cursorShape;
  if (shape != 0) moveTo(std::clamp(vs.cursorX, 1, termCols_), std::clamp(vs.cursorY, 1, termRows_));
  if (shape != shape_) {
    static const char* kShapes[4] = {"\x1b[?25l", "\x1b[2 q\x1b[?25h", "\x1b[0 q\x1b[?25h", "\x1b[6 q\x1b[?25h"};
    out_ += kShapes[shape & 3];
    shape_ = shape;
  }
  send();
}

}  // namespace con::tty

namespace con {

bool startTerminal(std::string* why) {
  if (why) *why = "terminal back-end not built yet";
  return false;
}
void enterFullScreen() {}

}  // namespace con
