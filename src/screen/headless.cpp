// The headless back-end: the virtual screen stays in memory, keys come from the test, the clock
// is the test's. Keys pushed with pushKey are typed "when the reader next looks" (one at a time),
// so the type-ahead flush at the start of every key wait does not eat the keys a test queued;
// pushTypeAhead gives a key that is already typed and the flush drops.
#include "screen/headless.h"

#include <algorithm>
#include <deque>
#include <map>
#include <memory>

#include "screen/console.h"
#include "screen/terminal.h"

namespace con::headless {
namespace {

// Consecutive looks at an empty keyboard (kbhit) with nothing queued or scheduled, after which
// a polling loop counts as waiting for a key that can never come.
constexpr int kIdlePollLimit = 10000;

struct Scheduled {
  int64_t atMs;
  KeyEvent key;
};

class Headless final : public detail::Backend {
 public:
  std::deque<KeyEvent> future;
  // Size changes, by the number of pushed keys taken before they happen.
  std::map<size_t, std::pair<int, int>> resizes;
  size_t taken = 0;
  bool resized = false;
  int newCols = 80, newRows = 25;
  std::deque<Scheduled> scheduled;  // in time order
  int64_t clockMs = 0;
  std::function<void()> emptyHook;
  std::vector<std::string> commands;
  int idlePolls = 0;
  std::unique_ptr<tty::Renderer> renderer;
  std::string rendered;

  // Keys whose moment has come become typed; the next pushed key becomes typed when the reader
  // looks and nothing else is there.
  void reveal(std::deque<KeyEvent>& typed) {
    while (!scheduled.empty() && scheduled.front().atMs <= clockMs) {
      typed.push_back(scheduled.front().key);
      scheduled.pop_front();
    }
    if (typed.empty() && (!future.empty() || resizes.count(taken))) {
      if (resizes.count(taken)) {
        // A size change the test placed here: the wait wakes without a key.
        auto [c, r] = resizes[taken];
        resizes.erase(taken);
        newCols = c;
        newRows = r;
        resized = true;
        return;
      }
      typed.push_back(future.front());
      future.pop_front();
      ++taken;
    }
  }

  bool sizeChanged(int* cols, int* rows) override {
    if (!resized) return false;
    resized = false;
    *cols = newCols;
    *rows = newRows;
    return true;
  }

  bool gather(std::deque<KeyEvent>& typed, int timeout_ms) override {
    reveal(typed);
    if (resized && typed.empty()) return false;
    if (!typed.empty()) {
      idlePolls = 0;
      return true;
    }
    if (timeout_ms == 0) {
      if (++idlePolls >= kIdlePollLimit) {
        // A loop that only polls: time passes for it as it would, up to the next scheduled key;
        // with nothing to come the test decides.
        idlePolls = 0;
        if (!scheduled.empty()) {
          clockMs = std::max(clockMs, scheduled.front().atMs);
          reveal(typed);
        } else {
          callEmptyHook(typed);
        }
      }
      return !typed.empty();
    }
    if (!scheduled.empty()) {
      int64_t due = scheduled.front().atMs;
      if (timeout_ms < 0 || clockMs + timeout_ms >= due) {
        clockMs = std::max(clockMs, due);
        reveal(typed);
        return true;
      }
      clockMs += timeout_ms;
      return false;
    }
    // Nothing can ever come: the test decides (by default it fails at once).
    callEmptyHook(typed);
    if (!typed.empty()) return true;
    if (timeout_ms < 0) throw OutOfKeys{};
    clockMs += timeout_ms;
    return false;
  }

  void callEmptyHook(std::deque<KeyEvent>& typed) {
    if (emptyHook) emptyHook();
    else throw OutOfKeys{};
    reveal(typed);
  }

  void discardTypeAhead(std::deque<KeyEvent>& typed) override { typed.clear(); }

  void delay(int ms) override {
    if (ms > 0) clockMs += ms;
  }
  time_t now() override { return static_cast<time_t>(clockMs / 1000); }
  struct timespec nowPrecise() override {
    return timespec{static_cast<time_t>(clockMs / 1000), static_cast<long>(clockMs % 1000) * 1000000L};
  }
  void flush() override {
    if (renderer) renderer->flush(detail::screen());
  }
  void repaint() override {
    if (renderer) {
      renderer->invalidate();
      renderer->flush(detail::screen());
    }
  }
  void lineScroll(int top, int bottom, int row, bool insert) override {
    if (renderer) renderer->lineScroll(top, bottom, row, insert);
  }
  int run(const std::string& cmdline) override {
    commands.push_back(cmdline);
    return detail::RunShell(cmdline);
  }
  uint64_t bytesSent() override { return renderer ? renderer->bytes() : 0; }
};

std::unique_ptr<Headless> g_headless;

Headless& hl() {
  if (!g_headless) start(80, 25);
  return *g_headless;
}

}  // namespace

void start(int cols, int rows) {
  g_headless = std::make_unique<Headless>();
  detail::resetScreen(cols, rows);
  detail::setBackend(g_headless.get());
}

void stop() {
  if (detail::backend() == g_headless.get()) detail::setBackend(nullptr);
  g_headless.reset();
}

void pushKey(uint16_t biosword, bool shift) {
  hl().future.push_back(KeyEvent{biosword, shift});
  hl().idlePolls = 0;
}

void pushMouse(uint16_t biosword, int x, int y) {
  KeyEvent k{biosword, false};
  k.mouseX = static_cast<int16_t>(x);
  k.mouseY = static_cast<int16_t>(y);
  hl().future.push_back(k);
  hl().idlePolls = 0;
}

void pushResize(int cols, int rows) {
  Headless& h = hl();
  h.resizes[h.taken + h.future.size()] = {cols, rows};
  h.idlePolls = 0;
}

void pushKeys(std::initializer_list<uint16_t> keys) {
  for (uint16_t k : keys) pushKey(k);
}

void pushText(const std::string& cp932) {
  for (unsigned char c : cp932) pushKey(c);
}

void pushTypeAhead(uint16_t biosword, bool shift) {
  hl().gather(detail::typedKeys(), 0);
  detail::typedKeys().push_back(KeyEvent{biosword, shift});
}

size_t pendingKeys() {
  Headless& h = hl();
  return h.future.size() + h.scheduled.size() + detail::typedKeys().size();
}

void pushKeyAt(time_t t, uint16_t biosword, bool shift) {
  Headless& h = hl();
  Scheduled s{static_cast<int64_t>(t) * 1000, KeyEvent{biosword, shift}};
  auto it = h.scheduled.begin();
  while (it != h.scheduled.end() && it->atMs <= s.atMs) ++it;
  h.scheduled.insert(it, s);
}

void onEmpty(std::function<void()> hook) { hl().emptyHook = std::move(hook); }

void setClock(time_t t) { hl().clockMs = static_cast<int64_t>(t) * 1000; }
time_t clock() { return static_cast<time_t>(hl().clockMs / 1000); }

const std::vector<std::string>& commands() { return hl().commands; }

void captureRendering(int termCols, int termRows) {
  Headless& h = hl();
  h.rendered.clear();
  h.renderer = std::make_unique<tty::Renderer>([&h](const std::string& s) { h.rendered += s; });
  h.renderer->setTerminalSize(termCols, termRows);
}

std::string takeRendered() {
  Headless& h = hl();
  if (h.renderer) h.renderer->flush(detail::screen());
  std::string s;
  s.swap(h.rendered);
  return s;
}

std::string rowText(int y) { return rowText(y, 1, detail::screen().cols); }

std::string rowText(int y, int x1, int x2) {
  const VirtualScreen& vs = detail::screen();
  std::string s;
  if (y < 1 || y > vs.rows) return s;
  x1 = std::max(x1, 1);
  x2 = std::min(x2, vs.cols);
  for (int x = x1; x <= x2; ++x) s += static_cast<char>(vs.at(x, y).ch);
  return s;
}

uint8_t attrAt(int x, int y) {
  const VirtualScreen& vs = detail::screen();
  if (x < 1 || y < 1 || x > vs.cols || y > vs.rows) return 0;
  return vs.at(x, y).attr;
}

uint8_t charAt(int x, int y) {
  const VirtualScreen& vs = detail::screen();
  if (x < 1 || y < 1 || x > vs.cols || y > vs.rows) return 0;
  return vs.at(x, y).ch;
}

int cursorShape() { return detail::screen().cursorShape; }
int cursorX() { return detail::screen().cursorX; }
int cursorY() { return detail::screen().cursorY; }

}  // namespace con::headless
