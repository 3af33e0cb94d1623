// The terminal back-end: the renderer that shows the virtual screen with plain ECMA-48
// sequences, and the session on the controlling terminal (modes, signals, keys, outside programs).
#include "screen/terminal.h"

#include <fcntl.h>
#include <iconv.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstddef>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>

#include "platform/signal_cleanup.h"
#include "platform/sjis.h"
#include "platform/text.h"
#include "screen/console.h"

namespace con::tty {
namespace {

// --- glyphs ---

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
    case 0x2500:
    case 0x250C:
    case 0x2514:
    case 0x251C:
    case 0x2520:
    case 0x252C:
    case 0x2530:
    case 0x2534:
    case 0x2538:
    case 0x253C:
    case 0x2542:
      return 0x2500;  // light
    case 0x2501:
    case 0x250F:
    case 0x2517:
    case 0x251D:
    case 0x2523:
    case 0x252F:
    case 0x2533:
    case 0x2537:
    case 0x253B:
    case 0x253F:
    case 0x254B:
      return 0x2501;  // heavy
    default:
      return ' ';
  }
}

// A glyph as the tables keep it: its texts lie in the tables' pool. A few bytes a place keep the
// 32,000 places of the double-byte table on few pages, whose clearing was most of its making.
struct PackedGlyph {
  uint32_t text = 0, fill = 0;  // offsets in GlyphTables::pool
  uint8_t textSize = 0, fillSize = 0;
  bool wide = false;
  bool ambiguous = false;
};

struct GlyphTables {
  bool utf8 = true;
  PackedGlyph single[256];
  PackedGlyph logControl[7];       // frame bytes from a log: their control pictures
  std::vector<PackedGlyph> pairs;  // (lead - 0x80) * 256 + trail for lead 0x81-0xFC
  std::string pool;
  GlyphTables();

  std::string_view text(const PackedGlyph& g) const { return {pool.data() + g.text, g.textSize}; }
  std::string_view fill(const PackedGlyph& g) const { return {pool.data() + g.fill, g.fillSize}; }
  Glyph unpack(const PackedGlyph& g) const {
    return Glyph{std::string(text(g)), std::string(fill(g)), g.wide, g.ambiguous};
  }

 private:
  PackedGlyph pack(const Glyph& g);
};

PackedGlyph GlyphTables::pack(const Glyph& g) {
  // A glyph is one character: its text in any locale is a few bytes.
  auto put = [this](const std::string& s, uint32_t* at, uint8_t* size) {
    const std::string_view kept = std::string_view(s).substr(0, 255);
    *at = static_cast<uint32_t>(pool.size());
    *size = static_cast<uint8_t>(kept.size());
    pool += kept;
  };
  PackedGlyph p;
  put(g.text, &p.text, &p.textSize);
  put(g.fill, &p.fill, &p.fillSize);
  p.wide = g.wide;
  p.ambiguous = g.ambiguous;
  return p;
}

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

// The code point of every character of one lead byte, by trail byte (0: none), converted a row at
// a time: a conversion call costs far more than a character, and the table has 11,000 of them.
// A character that does not convert stops the call; it is taken as none and the row goes on
// after it. Should the output not be one code point a character, the row is done one by one.
void DecodeCp932Row(iconv_t cd, int lead, uint32_t (&cps)[256]) {
  std::fill(std::begin(cps), std::end(cps), 0u);
  if (cd == reinterpret_cast<iconv_t>(-1)) return;
  char in[2 * 256];
  uint8_t trails[256];
  size_t count = 0;
  for (int trail = 0x40; trail <= 0xFC; ++trail) {
    if (!sjis::IsTrail(trail)) continue;
    in[2 * count] = static_cast<char>(lead);
    in[2 * count + 1] = static_cast<char>(trail);
    trails[count++] = static_cast<uint8_t>(trail);
  }
  uint32_t out[256];
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  for (size_t done = 0; done < count;) {
    char* ip = in + 2 * done;
    size_t il = 2 * (count - done);
    char* op = reinterpret_cast<char*>(out);
    size_t ol = sizeof out;
    const size_t r = iconv(cd, &ip, &il, &op, &ol);
    const size_t read = static_cast<size_t>(ip - (in + 2 * done));
    const size_t made = static_cast<size_t>(op - reinterpret_cast<char*>(out));
    if (read % 2 != 0 || made != 2 * read || (r == static_cast<size_t>(-1) && errno != EILSEQ)) {
      for (size_t k = 0; k < count; ++k) cps[trails[k]] = DecodeCp932(cd, in + 2 * k, 2);
      return;
    }
    for (size_t k = 0; k < read / 2; ++k) cps[trails[done + k]] = out[k];
    done += read / 2;
    if (r == static_cast<size_t>(-1)) {
      ++done;  // the character that stopped it has none
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
}

GlyphTables::GlyphTables() {
  utf8 = !text::LocaleIsCp932() && text::ToLocale("\x82\xA0") == "\xE3\x81\x82";
  iconv_t cd = iconv_open("UTF-32LE", "CP932");
  // Glyph text for the terminal: UTF-8 is built here; another locale gets the CP932 bytes converted.
  auto local = [&](uint32_t cp, const std::string& cp932) {
    return utf8 ? keys::Utf8(cp) : text::ToLocale(cp932);
  };
  const std::string standIn = utf8 ? "" : text::ToLocale("\xA5");  // the half-width middle dot
  static const uint32_t kFrame[7] = {0, 0x250C, 0x2510, 0x2514, 0x2518, 0x2502, 0x2500};
  static const char* kFrameSjis[7] = {"",         "\x84\xA1", "\x84\xA2", "\x84\xA4",
                                      "\x84\xA3", "\x84\xA0", "\x84\x9F"};
  pool.reserve(64 << 10);
  for (int b = 0; b < 256; ++b) {
    Glyph g;
    if (b >= 1 && b <= 6) {
      g.text = local(kFrame[b], kFrameSjis[b]);
      g.ambiguous = true;
    } else if (b < 0x20 || b == 0x7F) {
      // Control bytes from a log never reach the terminal: the control pictures stand in.
      g.text = utf8 ? keys::Utf8(b == 0x7F ? 0x2421 : 0x2400 + b) : standIn;
    } else if (b < 0x7F) {
      g.text = std::string(1, static_cast<char>(b));
    } else if (b >= 0xA1 && b <= 0xDF) {
      g.text = local(0xFF61 + (b - 0xA1), std::string(1, static_cast<char>(b)));
    } else {
      g.text = "?";  // a byte of no character (0x80, 0xA0, 0xFD-0xFF, a lone trail byte)
    }
    single[b] = pack(g);
  }
  for (int b = 1; b <= 6; ++b)
    logControl[b] = pack(Glyph{utf8 ? keys::Utf8(0x2400 + b) : standIn, "", false, false});
  pairs.resize(0x7D * 256);
  const PackedGlyph none = pack(Glyph{"?", " ", false, false});
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (!sjis::IsLead(lead)) continue;
    uint32_t cps[256];
    DecodeCp932Row(cd, lead, cps);
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      if (!sjis::IsTrail(trail)) continue;
      PackedGlyph& place = pairs[(lead - 0x80) * 256 + trail];
      Glyph g;
      char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      uint32_t cp = cps[trail];
      if (cp == 0 || cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) {
        place = none;  // no character here: a narrow stand-in and a blank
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
      place = pack(g);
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
constexpr uint32_t kLogControl = 0x100;  // in a single cell's code: the byte's control picture
uint32_t Key(uint8_t attr, uint32_t kind, uint32_t code) { return uint32_t(attr) << 24 | kind << 16 | code; }

const int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};  // DOS colour number -> ANSI colour number

// The 16 DOS colours as the VGA shows them.
const uint8_t kVga[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

// The entry of the 256-colour palette nearest each VGA colour, among the fixed entries 16-255
// (colour cube and grey ramp; 0-15 are the user's palette, which is what must be avoided).
struct Indexed {
  int index[16];
  Indexed() {
    static const int kLevels[6] = {0, 95, 135, 175, 215, 255};
    for (int c = 0; c < 16; ++c) {
      int best = 16;
      long bestDist = -1;
      for (int i = 16; i < 256; ++i) {
        int rgb[3];
        if (i < 232) {
          int n = i - 16;
          rgb[0] = kLevels[n / 36];
          rgb[1] = kLevels[n / 6 % 6];
          rgb[2] = kLevels[n % 6];
        } else {
          rgb[0] = rgb[1] = rgb[2] = 8 + 10 * (i - 232);
        }
        long d = 0;
        for (int k = 0; k < 3; ++k) d += long(rgb[k] - kVga[c][k]) * (rgb[k] - kVga[c][k]);
        if (bestDist < 0 || d < bestDist) {
          bestDist = d;
          best = i;
        }
      }
      index[c] = best;
    }
  }
};
const Indexed& IndexedColours() {
  static const Indexed t;
  return t;
}

}  // namespace

Glyph SingleGlyph(uint8_t b) { return Tables().unpack(Tables().single[b]); }
Glyph PairGlyph(uint8_t lead, uint8_t trail) {
  if (!sjis::IsLead(lead) || !sjis::IsTrail(trail)) return Glyph{" ", "", false, false};
  return Tables().unpack(Tables().pairs[(lead - 0x80) * 256 + trail]);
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
  char buf[64];
  const int fg = attr & 15, bg = attr >> 4 & 15;
  switch (palette_) {
    case Palette::Ansi: {
      int m = kAnsi[fg & 7], b = kAnsi[bg & 7];
      snprintf(buf, sizeof buf, "\x1b[%d;%dm", (fg & 8) ? 90 + m : 30 + m, (bg & 8) ? 100 + b : 40 + b);
      break;
    }
    case Palette::Indexed:
      snprintf(buf, sizeof buf, "\x1b[38;5;%d;48;5;%dm", IndexedColours().index[fg],
               IndexedColours().index[bg]);
      break;
    case Palette::Direct:
      snprintf(buf, sizeof buf, "\x1b[38;2;%d;%d;%d;48;2;%d;%d;%dm", kVga[fg][0], kVga[fg][1], kVga[fg][2],
               kVga[bg][0], kVga[bg][1], kVga[bg][2]);
      break;
  }
  out_ += buf;
  sgr_ = attr;
}

Renderer::Palette PaletteFromEnvironment(const char* colorterm, const char* term) {
  std::string ct = colorterm ? colorterm : "";
  if (ct == "truecolor" || ct == "24bit") return Renderer::Palette::Direct;
  std::string t = term ? term : "";
  const std::string tail = "-256color";
  if (t.size() >= tail.size() && t.compare(t.size() - tail.size(), tail.size(), tail) == 0)
    return Renderer::Palette::Indexed;
  return Renderer::Palette::Ansi;
}

void Renderer::lineScroll(int top, int bottom, int row, bool insert) {
  if (cols_ == 0 || top < 1 || bottom > rows_ || row < top || row > bottom) return;
  auto rowAt = [&](int y) { return shadow_.begin() + static_cast<std::ptrdiff_t>(y - 1) * cols_; };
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
    const bool single = (key >> 16 & 0xFF) == kSingle;
    const PackedGlyph& g = !single             ? t.single[' ']
                           : key & kLogControl ? t.logControl[key & 7]
                                               : t.single[key & 0xFF];
    moveTo(x, y);
    out_ += t.text(g);
    curX_ = g.ambiguous ? 0 : x + 1;
  } else {
    const PackedGlyph& g = t.pairs[(c.ch - 0x80) * 256 + vs.at(x + 1, y).ch];
    if (x + 1 > termCols_) {  // cut by the terminal's right edge
      moveTo(x, y);
      out_ += ' ';
      curX_ = x + 1;
    } else if (g.wide) {
      moveTo(x, y);
      out_ += t.text(g);
      curX_ = x + 2;
    } else {
      // The terminal decides how wide this glyph is: the second column gets its filler first,
      // then the glyph goes on the first; a terminal that draws the glyph two columns wide
      // simply covers the filler. The next cell is positioned explicitly.
      moveTo(x + 1, y);
      out_ += t.fill(g);
      curX_ = 0;
      moveTo(x, y);
      out_ += t.text(g);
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
      if (sjis::IsLead(c.ch) && x < cols_ && sjis::IsTrail(vs.at(x + 1, y).ch)) {
        uint32_t code = uint32_t(c.ch) << 8 | vs.at(x + 1, y).ch;
        keys[x - 1] = Key(c.attr, kPairLeft, code);
        keys[x] = Key(c.attr, kPairRight, code);
        widths[x - 1] = 2;
        widths[x] = 0;
        x += 2;
      } else {
        // A lead byte without its trail byte shows as a blank.
        keys[x - 1] = Key(c.attr, kSingle,
                          c.logControl         ? kLogControl | c.ch
                          : sjis::IsLead(c.ch) ? ' '
                                               : c.ch);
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
            plain = k != kUnknown && (k >> 16 & 0xFF) == kSingle && int(k >> 24) == sgr_ && ch >= 0x20 &&
                    ch < 0x7F;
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
    static const char* kShapes[4] = {"\x1b[?25l", "\x1b[2 q\x1b[?25h", "\x1b[0 q\x1b[?25h",
                                     "\x1b[6 q\x1b[?25h"};
    out_ += kShapes[shape & 3];
    shape_ = shape;
  }
  send();
}

}  // namespace con::tty

// --- the session on the controlling terminal ---
//
// What must be undone lives in plain globals, so that the signal handlers can give the terminal
// back with nothing but write() and tcsetattr().
namespace con::tty {
namespace {

constexpr int kMinCols = 72, kMinRows = 14;
constexpr size_t kTypeAheadLimit = 512;

int g_in = 0, g_out = 1;
struct termios g_saved;
volatile sig_atomic_t g_up = 0;          // the terminal is ours and must be given back
volatile sig_atomic_t g_alt = 0;         // on the alternate screen
volatile sig_atomic_t g_protocols = 0;   // keyboard protocols asked for
volatile sig_atomic_t g_winch = 0;       // the size changed
volatile sig_atomic_t g_cont = 0;        // continued after a stop: modes may have been changed
volatile sig_atomic_t g_startingUp = 0;  // quiet input on the alternate screen, before the full screen
volatile sig_atomic_t g_held = 0;   // the modes are the reader's (not the user's, nor a program's it runs)
volatile sig_atomic_t g_mouse = 0;  // mouse reporting asked for
bool g_mouseWanted = true;
uint64_t g_bytes = 0;
// The file removeOnAbort named; empty: none.
char g_abortFile[4096];
volatile sig_atomic_t g_abortSet = 0;

constexpr char kProtocolsOn[] = "\x1b[>4;1m\x1b[>1u";  // modifyOtherKeys 1, kitty flag 1 (push)
constexpr char kProtocolsOff[] = "\x1b[<u\x1b[>4m";    // kitty pop, modifyOtherKeys back
constexpr char kModesBack[] = "\x1b[0m\x1b[r\x1b[0 q\x1b[?25h";
constexpr char kAltOn[] = "\x1b[?1049h";
constexpr char kAltOff[] = "\x1b[?1049l";
constexpr char kMouseOn[] = "\x1b[?1000h\x1b[?1006h";  // button reports (wheel included), SGR form
constexpr char kMouseOff[] = "\x1b[?1006l\x1b[?1000l";

void WriteRaw(const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = write(g_out, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        struct pollfd pf {
          g_out, POLLOUT, 0
        };
        if (poll(&pf, 1, 1000) > 0) continue;
      }
      return;  // the terminal is gone
    }
    g_bytes += static_cast<uint64_t>(w);
    p += w;
    n -= static_cast<size_t>(w);
  }
}
template <size_t N>
void WriteLit(const char (&s)[N]) {
  WriteRaw(s, N - 1);
}

// The terminal's modes and screen as they were found, the session kept: async-signal-safe.
void ReleaseTerminal() {
  if (g_protocols) WriteLit(kProtocolsOff);  // the kitty stack belongs to the alternate screen
  g_protocols = 0;
  if (g_mouse) WriteLit(kMouseOff);
  g_mouse = 0;
  WriteLit(kModesBack);
  if (g_alt) WriteLit(kAltOff);
  g_alt = 0;
  tcsetattr(g_in, TCSANOW, &g_saved);
  g_held = 0;
}

// Everything back as it was: async-signal-safe.
void GiveBack() {
  if (!g_up) return;
  g_up = 0;
  ReleaseTerminal();
}

// A reader in the background must leave the modes alone: they are the shell's or another job's
// (the handlers hold SIGTTOU, so the kernel would not stop them from changing them).
bool InForeground() { return tcgetpgrp(g_in) == getpgrp(); }

// SIGTSTP held while the modes change, so that a stop finds them either as they were or as set.
class HoldStop {
 public:
  HoldStop() {
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    pthread_sigmask(SIG_BLOCK, &stop, &old_);
  }
  ~HoldStop() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }

 private:
  sigset_t old_;
};

// An interactive shell run from the reader makes itself the terminal's foreground group; when it
// dies without handing the terminal back, every read would fail with EIO and the reader would end
// as if hung up. Take the foreground back (SIGTTOU held, as a background group must).
void TakeForegroundBack(pid_t foreground) {
  if (foreground < 0 || tcgetpgrp(g_in) == foreground) return;
  sigset_t ttou, old;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(SIG_BLOCK, &ttou, &old);
  tcsetpgrp(g_in, foreground);
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

void RemoveAbortFile() {
  if (g_abortSet) unlink(g_abortFile);
  g_abortSet = 0;
}

// A command running meanwhile (the editor) ends with the reader: it gets the signal, and a short
// while to go, before the file it was given is removed and the terminal given back.
void EndRunningCommand(int sig) {
  pid_t child = static_cast<pid_t>(detail::g_runningChild);
  if (child <= 0) return;
  kill(-child, sig);
  kill(-child, SIGCONT);
  for (int i = 0; i < 200; ++i) {  // 2 s
    if (waitpid(child, nullptr, WNOHANG) != 0) return;
    struct timespec t {
      0, 10000000L
    };
    nanosleep(&t, nullptr);
  }
  kill(-child, SIGKILL);
  waitpid(child, nullptr, 0);
}

void OnTerminate(int sig) {
  signal_cleanup::RemoveNow();
  const pid_t child = static_cast<pid_t>(detail::g_runningChild);
  const bool childHeldTerminal = child > 0 && tcgetpgrp(g_in) == child;
  EndRunningCommand(sig);
  RemoveAbortFile();
  // The command held the terminal's foreground: the reader takes it back to give the modes
  // back (SIGTTOU is held while the handler runs).
  if (childHeldTerminal) tcsetpgrp(g_in, getpgrp());
  GiveBack();
  _exit(128 + sig);
}

struct sigaction g_oldCrash[NSIG];

void OnCrash(int sig, siginfo_t* info, void*) {
  signal_cleanup::RemoveNow();
  RemoveAbortFile();
  GiveBack();
  // Let the usual report (a core, the sanitizer) happen: the fault repeats under the old handler.
  sigaction(sig, &g_oldCrash[sig], nullptr);
  if (sig == SIGABRT || !info || info->si_code <= 0) raise(sig);
}

void OnWinch(int) { g_winch = 1; }

void KeysWaitQuietly();

// The start-up's quiet input and screen again, when the terminal is the reader's to take: no key
// wait follows that would set them, as the full screen's next flush sets its modes.
void TakeStartUpAgain() {
  if (!g_up || !g_startingUp || !InForeground()) return;
  KeysWaitQuietly();
  if (!g_alt) WriteLit(kAltOn);
  g_alt = 1;
}

// Continued after a stop (the handler below, or SIGSTOP from outside, while the shell may have set
// modes of its own).
void OnCont(int) {
  const int savedErrno = errno;
  g_cont = 1;
  TakeStartUpAgain();
  errno = savedErrno;
}

// Ctrl+Z or SIGTSTP: the shell gets the terminal as it was before the reader began, then the
// reader stops as the signal's default action would stop it, and goes on here when continued.
void OnStop(int) {
  const int savedErrno = errno;
  const bool released = g_up && g_held && InForeground();
  if (released) ReleaseTerminal();
  struct sigaction stopNow {
  }, mine{};
  stopNow.sa_handler = SIG_DFL;
  sigemptyset(&stopNow.sa_mask);
  sigaction(SIGTSTP, &stopNow, &mine);
  sigset_t stop, old;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  raise(SIGTSTP);                             // held while this handler runs...
  pthread_sigmask(SIG_UNBLOCK, &stop, &old);  // ...and taken here: the process stops
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  sigaction(SIGTSTP, &mine, nullptr);
  // Not stopped at all where no shell could continue it (an orphaned process group): the reader
  // goes on at once, and takes its terminal back as after a continue.
  if (released && !g_held) {
    g_cont = 1;
    TakeStartUpAgain();
  }
  errno = savedErrno;
}

void InstallHandlers() {
  static bool done = false;
  if (done) return;
  done = true;
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  for (int s : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGTTOU}) sigaddset(&sa.sa_mask, s);
  sa.sa_handler = OnTerminate;
  for (int s : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) sigaction(s, &sa, nullptr);
  sa.sa_handler = OnWinch;  // no SA_RESTART: the key wait wakes up to repaint
  sigaction(SIGWINCH, &sa, nullptr);
  sa.sa_handler = OnCont;
  sigaction(SIGCONT, &sa, nullptr);
  sa.sa_handler = OnStop;
  sigaction(SIGTSTP, &sa, nullptr);
  // A crash may come from a stack overflow: the handler gets a stack of its own.
  static char altStack[1 << 16];
  stack_t cur{};
  if (sigaltstack(nullptr, &cur) == 0 && (cur.ss_flags & SS_DISABLE)) {
    stack_t st{};
    st.ss_sp = altStack;
    st.ss_size = sizeof altStack;
    sigaltstack(&st, nullptr);
  }
  struct sigaction crash {};
  sigemptyset(&crash.sa_mask);
  crash.sa_sigaction = OnCrash;
  crash.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
  for (int s : {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL}) sigaction(s, &crash, &g_oldCrash[s]);
  atexit(GiveBack);  // an exit() on any path still gives the terminal back
}

bool TermSize(int* cols, int* rows) {
  struct winsize ws {};
  if (ioctl(g_out, TIOCGWINSZ, &ws) < 0 && ioctl(g_in, TIOCGWINSZ, &ws) < 0) return false;
  if (ws.ws_col == 0 || ws.ws_row == 0) return false;
  *cols = ws.ws_col;
  *rows = ws.ws_row;
  return true;
}

struct timespec Monotonic() {
  struct timespec t {};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t;
}
int64_t MsSince(const struct timespec& t0) {
  struct timespec t = Monotonic();
  return (t.tv_sec - t0.tv_sec) * 1000 + (t.tv_nsec - t0.tv_nsec) / 1000000;
}

// The terminal's settings with keys taken as typed: no echo, no line held until Enter, CR kept as
// CR, a key at a time. Ctrl+C still ends the reader, through the handler that gives the terminal
// back, and Ctrl+Z stops it through the one that gives the terminal back for the stop.
struct termios KeysAsTyped() {
  struct termios t = g_saved;
  t.c_iflag &= ~static_cast<tcflag_t>(INLCR | IGNCR | ICRNL);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
  t.c_lflag |= ISIG;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  return t;
}

// Until the full screen begins, the start-up prints its progress as any program does (the
// terminal driver still makes its line ends), but keys typed meanwhile are neither echoed over
// those lines nor held back as a line with Enter turned into LF: they wait, as typed, for the
// board menu. Async-signal-safe (continued after a stop).
void KeysWaitQuietly() {
  struct termios quiet = KeysAsTyped();
  tcsetattr(g_in, TCSANOW, &quiet);
  g_held = 1;
}

class Terminal final : public detail::Backend {
 public:
  Terminal()
      : renderer_([](const std::string& s) { WriteRaw(s.data(), s.size()); }),
        decoder_(text::LocaleIsCp932()) {}

  bool fullScreen = false;

  void start(int cols, int rows) {
    termCols_ = cols;
    termRows_ = rows;
    renderer_.setTerminalSize(cols, rows);
    renderer_.setPalette(PaletteFromEnvironment(getenv("COLORTERM"), getenv("TERM")));
    renderer_.invalidate();
    fullScreen = suspended_ = sizeChanged_ = noticeShown_ = false;
    decoder_.reset();
  }

  void enterFullScreen() {
    if (fullScreen) return;
    g_startingUp = 0;
    rawMode();
    fullScreen = true;
    renderer_.invalidate();
  }

  bool gather(std::deque<KeyEvent>& typed, int timeout_ms) override {
    const struct timespec start = Monotonic();
    for (;;) {
      readAvailable(typed);
      if (!typed.empty()) return true;
      if (wake_) {
        // The size changed since the last wait began (seen by a flush or a signal): the wait
        // returns once without a key, so that a key wait lays the screen out again.
        wake_ = false;
        return false;
      }
      int wait = timeout_ms;
      if (decoder_.waiting()) {
        int64_t left = keys::kEscTimeoutMs - MsSince(heldSince_);
        if (left <= 0) {
          std::vector<KeyEvent> out;
          decoder_.expire(out);
          typed.insert(typed.end(), out.begin(), out.end());
          if (!typed.empty()) return true;
          continue;
        }
        if (wait < 0 || wait > left) wait = static_cast<int>(left);
      }
      if (timeout_ms >= 0) {
        int64_t remaining = timeout_ms - MsSince(start);
        if (remaining <= 0 && !decoder_.waiting()) return false;
        if (remaining < 0) remaining = 0;
        if (wait < 0 || wait > remaining) wait = static_cast<int>(remaining);
        if (decoder_.waiting() && wait == 0) wait = 1;  // let the ESC timeout run out
      }
      struct pollfd pf {
        g_in, POLLIN, 0
      };
      int r = poll(&pf, 1, wait);
      if (r < 0 && errno == EINTR) {
        if (g_winch || g_cont) flush();  // a resize: the notice when too small, and a wake-up
        continue;
      }
      if (r > 0 && (pf.revents & (POLLHUP | POLLERR | POLLNVAL)) && !(pf.revents & POLLIN)) hangUp();
      if (r == 0 && timeout_ms >= 0 && !decoder_.waiting() && MsSince(start) >= timeout_ms) return false;
    }
  }

  void discardTypeAhead(std::deque<KeyEvent>& typed) override {
    readAvailable(typed, Take::Everything);
    typed.clear();
  }

  void delay(int ms) override {
    flush();
    struct timespec t {
      ms / 1000, (ms % 1000) * 1000000L
    };
    while (nanosleep(&t, &t) < 0 && errno == EINTR) {
    }
  }
  time_t now() override { return time(nullptr); }
  struct timespec nowPrecise() override {
    struct timespec t {};
    clock_gettime(CLOCK_REALTIME, &t);
    return t;
  }

  void flush() override {
    if (!fullScreen || suspended_ || !g_up) return;
    if (g_cont) {
      g_cont = 0;
      rawMode();
      renderer_.invalidate();
    }
    noteSize();
    if (!fits()) {
      showTooSmall();
      return;
    }
    noticeShown_ = false;
    renderer_.flush(detail::screen());
  }

  bool sizeChanged(int* cols, int* rows) override {
    noteSize();
    if (!sizeChanged_) return false;
    sizeChanged_ = wake_ = false;
    *cols = termCols_;
    *rows = termRows_;
    return true;
  }

  bool fits() override { return termCols_ >= kMinCols && termRows_ >= kMinRows; }

  void repaint() override {
    renderer_.invalidate();
    flush();
  }

  void lineScroll(int top, int bottom, int row, bool insert) override {
    if (fullScreen && !suspended_) renderer_.lineScroll(top, bottom, row, insert);
  }

  void suspend() override {
    if (!fullScreen || suspended_ || !g_up) return;
    flush();
    HoldStop hold;
    if (g_protocols) WriteLit(kProtocolsOff);
    g_protocols = 0;
    if (g_mouse) WriteLit(kMouseOff);
    g_mouse = 0;
    WriteLit(kModesBack);
    // Resetting the scroll region homed the cursor: put it back where the reader left it, so
    // that the program's output follows what the reader printed (the shell's banner).
    const VirtualScreen& vs = detail::screen();
    char at[32];
    int n = snprintf(at, sizeof at, "\x1b[%d;%dH", std::clamp(vs.cursorY, 1, termRows_),
                     std::clamp(vs.cursorX, 1, termCols_));
    WriteRaw(at, static_cast<size_t>(n));
    tcsetattr(g_in, TCSADRAIN, &g_saved);
    g_held = 0;
    suspended_ = true;
  }

  void resume() override {
    if (!suspended_ || !g_up) return;
    suspended_ = false;
    rawMode();  // the alternate screen and every mode again: the program may have undone them
    decoder_.reset();
    g_winch = 1;             // the terminal may have been resized meanwhile
    renderer_.invalidate();  // the outside program drew over everything
    flush();
  }

  // The size is read again; a change is taken by the next key wait (con::takeResize).
  void refreshSize() override {
    g_winch = 1;
    noteSize();
  }

  int run(const std::string& cmdline) override {
    suspend();
    pid_t foreground = tcgetpgrp(g_in);
    int status = detail::RunShell(cmdline);
    TakeForegroundBack(foreground);
    resume();
    return status;
  }

  uint64_t bytesSent() override { return g_bytes; }

  void end() override {
    GiveBack();
    g_startingUp = 0;
    fullScreen = suspended_ = false;
    if (detail::backend() == this) detail::setBackend(nullptr);
  }

 private:
  void rawMode() {
    HoldStop hold;
    struct termios raw = KeysAsTyped();
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | IXON);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    // Ctrl+Z stays a key of the screens, as on the console the reader was made for.
    raw.c_cc[VSUSP] = _POSIX_VDISABLE;
    tcsetattr(g_in, TCSADRAIN, &raw);
    g_held = 1;
    WriteLit(kAltOn);
    g_alt = 1;
    WriteLit(kProtocolsOn);
    g_protocols = 1;
    if (g_mouseWanted) {
      WriteLit(kMouseOn);
      g_mouse = 1;
    }
  }

  void noteSize() {
    if (!g_winch) return;
    g_winch = 0;
    int c, r;
    if (!TermSize(&c, &r) || (c == termCols_ && r == termRows_)) return;
    termCols_ = c;
    termRows_ = r;
    renderer_.setTerminalSize(c, r);
    sizeChanged_ = wake_ = true;
    noticeShown_ = false;  // a notice shown is drawn again for the new width
  }

  // Too small for the screens: one line that says so, in place of them, until it grows.
  void showTooSmall() {
    if (noticeShown_) return;
    noticeShown_ = true;
    renderer_.invalidate();
    std::string notice =
        text::Format("端末が小さすぎます（%d桁×%d行以上に広げて下さい）", kMinCols, kMinRows);
    size_t i = 0;  // cut to the width: a Shift-JIS byte is one column
    while (i < notice.size()) {
      size_t n = sjis::IsLead(static_cast<unsigned char>(notice[i])) && i + 1 < notice.size() ? 2 : 1;
      if (i + n > static_cast<size_t>(termCols_)) break;
      i += n;
    }
    notice.resize(i);
    std::string out = "\x1b[0m\x1b[H\x1b[2J\x1b[?25l" + text::ToLocale(notice);
    WriteRaw(out.data(), out.size());
  }

  // Reads what the terminal sent. A wait takes bytes only up to the first whole key: the rest
  // stays with the terminal, so that a program the key starts (the shell, the editor, the pager)
  // gets what was typed after it, as the console's keyboard buffer gave it to the DOS program.
  // Discarding takes everything there is, up to a bound.
  enum class Take { OneKey, Everything };
  void readAvailable(std::deque<KeyEvent>& typed, Take take = Take::OneKey) {
    char buf[512];
    const size_t chunk = take == Take::OneKey ? 1 : sizeof buf;
    const size_t before = typed.size();
    // A flood of input cannot keep the reader here; a key's sequence is far shorter.
    for (int reads = 0; reads < 256; ++reads) {
      struct pollfd pf {
        g_in, POLLIN, 0
      };
      int r = poll(&pf, 1, 0);
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) return;
      if (!(pf.revents & POLLIN)) {
        if (pf.revents & (POLLHUP | POLLERR | POLLNVAL)) hangUp();
        return;
      }
      ssize_t n = read(g_in, buf, chunk);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n <= 0) hangUp();
      std::vector<KeyEvent> out;
      decoder_.feed(std::string_view(buf, static_cast<size_t>(n)), out);
      for (const KeyEvent& k : out)
        if (typed.size() < kTypeAheadLimit) typed.push_back(k);
      if (decoder_.waiting()) heldSince_ = Monotonic();
      if (take == Take::OneKey && typed.size() > before) return;
    }
  }

  // The terminal went away: nobody can answer a key any more.
  [[noreturn]] void hangUp() {
    RemoveAbortFile();
    GiveBack();
    std::exit(128 + SIGHUP);
  }

  Renderer renderer_;
  keys::Decoder decoder_;
  struct timespec heldSince_ {};
  bool suspended_ = false;
  bool sizeChanged_ = false;
  bool wake_ = false;
  bool noticeShown_ = false;
  int termCols_ = 80, termRows_ = 25;
};

Terminal* g_terminal = nullptr;  // never destroyed: endTerminal may run from atexit

}  // namespace
}  // namespace con::tty

namespace con {

bool startTerminal(std::string* why) {
  using namespace tty;
  auto fail = [&](const std::string& reason) {
    if (why) *why = reason;
    return false;
  };
  if (g_up && g_terminal && detail::backend() == g_terminal) return true;
  if (!isatty(g_in) || !isatty(g_out))
    return fail("全画面表示には標準入力と標準出力が端末である必要があります");
  int cols = 80, rows = 25;
  TermSize(&cols, &rows);
  if (cols < kMinCols || rows < kMinRows)
    return fail(text::Format("端末の大きさが %d桁×%d行です。全画面表示には %d桁×%d行以上が必要です", cols,
                             rows, kMinCols, kMinRows));
  if (tcgetattr(g_in, &g_saved) < 0) return fail("端末の設定が読めません : " + text::ErrorText(errno));
  if (!g_terminal) g_terminal = new Terminal;
  InstallHandlers();
  {
    HoldStop hold;
    g_up = 1;
    KeysWaitQuietly();
    WriteLit(kAltOn);
    g_alt = 1;
    g_startingUp = 1;
  }
  const char* noMouse = getenv("REVUVA_NO_MOUSE");
  if (noMouse && *noMouse) g_mouseWanted = false;
  g_terminal->start(cols, rows);
  detail::resetScreen(cols, rows);
  detail::setBackend(g_terminal);
  return true;
}

void enterFullScreen() {
  if (tty::g_terminal && detail::backend() == tty::g_terminal) tty::g_terminal->enterFullScreen();
}

}  // namespace con

namespace con {

void setMouse(bool on) { tty::g_mouseWanted = on; }
bool mouseOn() { return tty::g_mouse != 0; }

void removeOnAbort(const char* path) {
  using namespace tty;
  g_abortSet = 0;
  if (!path || !*path) return;
  size_t n = strlen(path);
  if (n >= sizeof g_abortFile) return;  // no such name can have been made
  memcpy(g_abortFile, path, n + 1);
  g_abortSet = 1;
}

}  // namespace con
