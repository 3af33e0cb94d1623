// Bytes sent to the terminal per key in a 1,000-line full-screen list (80x25), against the
// baseline of sending the whole screen once, measured in the same run: moving the bar within the
// page, scrolling by one line at the bottom and the top, and a page down. Also the time one key
// takes through the menu engine, against the time of painting the whole list once.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/context.h"
#include "screen/console.h"
#include "screen/key_codes.h"
#include "screen/headless.h"
#include "screen/menu.h"

namespace hl = con::headless;

namespace {

const MenuKey EscKey[] = {{KeyEsc, nullptr}};

struct BigList {
  ReaderContext rc;
  std::vector<MenuLine> lines;
  Menu md;
  BigList() {
    hl::start(80, 25);
    hl::setClock(1000);
    rc.screenCols = 80;
    rc.screenRows = 25;
    rc.shutterTime = -1;
    lines.resize(1000);
    char buf[96];
    for (size_t i = 0; i < lines.size(); ++i) {
      snprintf(buf, sizeof buf, "%04zu ＺＮＢの会員  Re: 題名：ベンチマークのスレッドの記事です", i + 1);
      lines[i].text = buf;
      lines[i].fg = static_cast<uint8_t>(i % 3 == 0 ? 15 : 11);
      lines[i].keys = EscKey;
      lines[i].keyCount = 1;
      lines[i].next = i + 1 < lines.size() ? &lines[i + 1] : nullptr;
      lines[i].prev = i > 0 ? &lines[i - 1] : nullptr;
    }
    md.kind = MenuKind::BoardMenu;
    md.flags = MenuFullScreen;
    md.lineCount = static_cast<int>(lines.size());
    md.firstLine = &lines[0];
    md.title = " ボード選択メニュー ";
    md.titleAttr = 0x30;
  }
  ~BigList() { hl::stop(); }
};

struct Figures {
  double fullScreen = 0, barMove = 0, scrollDown = 0, scrollUp = 0, pageDown = 0;
};

// Runs the list with a fixed series of keys and records the bytes rendered for each key.
Figures Measure() {
  BigList list;
  hl::captureRendering(80, 25);
  Figures f;
  struct Step {
    uint16_t key;
    double* sum;
    int count;
  };
  // One step a line, with its comment.
  // clang-format off
  std::vector<Step> steps = {
      {KeyDown, &f.barMove, 20},  // rows 2..22 of the list: the bar moves
      {KeyDown, nullptr, 3},      // to the last row
      {KeyDown, &f.scrollDown, 50},
      {KeyUp, nullptr, 23},       // back to the first row
      {KeyUp, &f.scrollUp, 30},
      {KeyPgDn, &f.pageDown, 10},
  };
  // clang-format on
  size_t step = 0;
  int done = 0;
  double* pending = nullptr;
  bool first = true;
  hl::onEmpty([&]() {
    std::string sent = hl::takeRendered();
    if (first) {
      f.fullScreen = static_cast<double>(sent.size());  // the opening paint of the whole screen
      first = false;
    } else if (pending) {
      *pending += static_cast<double>(sent.size());
    }
    while (step < steps.size() && done == steps[step].count) {
      ++step;
      done = 0;
    }
    if (step == steps.size()) {
      pending = nullptr;
      hl::pushKey(KeyEsc);
      return;
    }
    pending = steps[step].sum;
    ++done;
    hl::pushKey(steps[step].key);
  });
  RunMenu(&list.rc, &list.md);
  f.barMove /= 20;
  f.scrollDown /= 50;
  f.scrollUp /= 30;
  f.pageDown /= 10;
  return f;
}

void BM_MenuBytesPerKey(benchmark::State& state) {
  Figures f;
  for (auto _ : state) f = Measure();
  state.counters["full_screen_bytes"] = f.fullScreen;
  state.counters["bar_move_bytes"] = f.barMove;
  state.counters["scroll_down_bytes"] = f.scrollDown;
  state.counters["scroll_up_bytes"] = f.scrollUp;
  state.counters["page_down_bytes"] = f.pageDown;
  state.counters["scroll_vs_full"] = f.scrollDown / f.fullScreen;
  state.counters["bar_vs_full"] = f.barMove / f.fullScreen;
}
BENCHMARK(BM_MenuBytesPerKey)->Iterations(3)->Unit(benchmark::kMillisecond);

double Millis() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The baseline: painting every row of the list window and sending the whole screen, in ms.
double FullRepaintMillis(BigList& list, int times) {
  hl::captureRendering(80, 25);
  list.md.width = 80;
  list.md.height = 24;
  con::window(1, 2, 80, 25);
  double t0 = Millis();
  for (int i = 0; i < times; ++i) {
    for (int row = 0; row < 24; ++row) PaintMenuRow(&list.md, &list.lines[(row + i) % 1000], row, 0x0F);
    hl::takeRendered();
  }
  return (Millis() - t0) / times;
}

// One scrolling key through the engine, the rendering for the terminal included, against the
// baseline of a full repaint measured in the same run.
void BM_MenuScrollKey(benchmark::State& state) {
  const int keysPerRun = 500;
  double keyMillis = 0;
  for (auto _ : state) {
    BigList list;
    hl::captureRendering(80, 25);
    int keys = 0;
    hl::onEmpty([&]() {
      hl::takeRendered();
      ++keys;
      if (keys <= 23 + keysPerRun) hl::pushKey(KeyDown);  // to the last row, then scrolling
      else hl::pushKey(KeyEsc);
    });
    double t0 = Millis();
    RunMenu(&list.rc, &list.md);
    keyMillis = (Millis() - t0) / (23 + keysPerRun);
  }
  BigList list;
  double full = FullRepaintMillis(list, 200);
  state.counters["key_ms"] = keyMillis;
  state.counters["full_repaint_ms"] = full;
  state.counters["key_vs_full_repaint"] = keyMillis / full;
}
BENCHMARK(BM_MenuScrollKey)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
