// Inside the console layer: the virtual screen as the back-ends see it, the back-end interface,
// and the renderer that shows the virtual screen on an ECMA-48 terminal.
// Only console, headless and terminal include this; everyone else uses console.h.
#pragma once
#include <cstdint>
#include <csignal>
#include <ctime>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "screen/key_decoder.h"

namespace con {

// The bytes the console shows as the pieces of single-line frames.
inline bool IsFrameByte(uint8_t b) { return b >= 1 && b <= 6; }

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 7;
  // A frame byte (1-6) that came from a log's text: shown as its control picture, not as the
  // frame piece the reader's own frames draw with it, so that a log cannot draw frames.
  bool logControl = false;
  bool operator==(const Cell&) const = default;
};

struct VirtualScreen {
  int cols = 80, rows = 25;
  std::vector<Cell> cells = std::vector<Cell>(80 * 25);
  int cursorX = 1, cursorY = 1;  // absolute, 1-based
  int cursorShape = 2;
  Cell& at(int x, int y) { return cells[static_cast<size_t>(y - 1) * cols + (x - 1)]; }
  const Cell& at(int x, int y) const { return cells[static_cast<size_t>(y - 1) * cols + (x - 1)]; }
};

namespace detail {

// What shows the virtual screen and delivers keys.
class Backend {
 public:
  virtual ~Backend() = default;
  // Moves keys that have been typed into `typed`; waits up to timeout_ms (0: only look, -1: no
  // limit) for one when none is there. True when `typed` holds a key.
  virtual bool gather(std::deque<KeyEvent>& typed, int timeout_ms) = 0;
  // The type-ahead flush: keys typed so far are dropped.
  virtual void discardTypeAhead(std::deque<KeyEvent>& typed) { typed.clear(); }
  virtual void delay(int ms) = 0;
  virtual time_t now() = 0;
  virtual struct timespec nowPrecise() = 0;
  virtual void flush() {}
  virtual void repaint() {}
  // insline/delline (or a scroll) on a full-width window: rows top..bottom, at `row`.
  virtual void lineScroll(int /*top*/, int /*bottom*/, int /*row*/, bool /*insert*/) {}
  virtual void suspend() {}
  virtual void resume() {}
  virtual void refreshSize() {}
  virtual int run(const std::string& cmdline);
  virtual uint64_t bytesSent() { return 0; }
  // A size change not yet taken: the terminal's new size.
  virtual bool sizeChanged(int* /*cols*/, int* /*rows*/) { return false; }
  virtual bool fits() { return true; }
  virtual void end() {}
};

VirtualScreen& screen();
std::deque<KeyEvent>& typedKeys();  // typed and not yet taken
void setBackend(Backend* b);        // null: none (the screen stays, keys give Esc)
Backend* backend();
// A fresh screen of the given size: cleared, whole-screen window, normal attribute, cursor home.
void resetScreen(int cols, int rows);
// The size changes, the cells of the common part stay; the window becomes the whole screen
// when it no longer fits.
void resizeScreen(int cols, int rows);
// /bin/sh -c cmdline, waited for; the status as system() gives it (-1 when it could not run).
int RunShell(const std::string& cmdline);
// The command RunShell waits for (0: none), for the handlers that pass a signal on to it.
extern volatile sig_atomic_t g_runningChild;

}  // namespace detail

namespace tty {

// Shows a virtual screen on an ECMA-48 terminal, sending only what differs from what the
// terminal shows already (kept in a shadow of the terminal's cells).
class Renderer {
 public:
  using Sink = std::function<void(const std::string&)>;
  explicit Renderer(Sink sink);
  void setTerminalSize(int cols, int rows);
  // How colours are sent: 16 ANSI colours, the 256-colour palette, or 24-bit values.
  enum class Palette { Ansi, Indexed, Direct };
  void setPalette(Palette p) {
    palette_ = p;
    sgr_ = -1;
  }
  // What the terminal shows is unknown (start, an outside program, a resize): the next flush
  // sends every cell.
  void invalidate();
  // The rows top..bottom of the full width shift at `row` (a line inserted or deleted there):
  // the terminal does it itself inside a scroll region, the shadow follows.
  void lineScroll(int top, int bottom, int row, bool insert);
  void flush(const VirtualScreen& vs);
  uint64_t bytes() const { return bytes_; }

 private:
  void send();
  void moveTo(int x, int y);
  void setAttr(uint8_t attr);
  void drawUnit(const VirtualScreen& vs, int x, int y, int width, uint32_t key);

  Sink sink_;
  std::string out_;
  uint64_t bytes_ = 0;
  int termCols_ = 80, termRows_ = 25;
  int cols_ = 0, rows_ = 0;       // size of the shadow (the virtual screen's, last flush)
  std::vector<uint32_t> shadow_;  // rendered key per cell of what the terminal shows
  int curX_ = 0, curY_ = 0;       // terminal cursor; 0: unknown
  int sgr_ = -1;                  // attribute the terminal writes with; -1 unknown
  int shape_ = -1;                // cursor shape last sent
  bool clear_ = true;             // clear the terminal before the next flush
  Palette palette_ = Palette::Ansi;
};

// The palette the environment says the terminal has (COLORTERM, TERM).
Renderer::Palette PaletteFromEnvironment(const char* colorterm, const char* term);

// The text of one cell unit as the terminal is sent it (tests): the glyph in UTF-8 and, for a
// unit two columns wide whose glyph the terminal may draw one column wide, the filler of the
// second column (else empty).
struct Glyph {
  std::string text;
  std::string fill;
  bool wide = false;       // the glyph itself is two columns wide on every terminal
  bool ambiguous = false;  // the terminal's width table decides: positioned explicitly
};
Glyph SingleGlyph(uint8_t b);
Glyph PairGlyph(uint8_t lead, uint8_t trail);

}  // namespace tty
}  // namespace con
