// The thread tree of a 10,000-article board: building its lines, and opening the tree screen
// (building, painting and sending the first screen to the terminal, then Esc).
//
// Baseline measured in the same run: formatting one line of text per article ("%04d", the
// writer and the title) without any tree, the least a tree builder has to do. Building a board
// twice as large shows whether the time grows in proportion.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <deque>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/context.h"
#include "reader/tree_lines.h"
#include "reader/tree_screen.h"
#include "screen/console.h"
#include "screen/key_codes.h"
#include "screen/headless.h"
#include "screen/menu.h"
#include "support/record_builder.h"

namespace {

// A board shaped like a busy one: threads of 1 to 40 articles, answers to any earlier article
// of their thread, at most 12 levels deep; a tenth of the articles read.
struct BigBoard {
  Board board;
  testsupport::RecordBuilder records;
  explicit BigBoard(int count) {
    board.name = "#07 ベンチマーク用のボード";
    std::mt19937 rng(12345);
    std::vector<int> depth, parentOf;
    int threadStart = 0, threadLeft = 0;
    for (int i = 0; i < count; ++i) {
      Article* a = records.article(&board, i + 1);
      records.texts(a, (i % 3 == 0) ? "ＺＮＢの会員" : "member" + std::to_string(i % 97),
                    (i % 5 == 0) ? "題名：ベンチマークのスレッド" : "Re: a thread about the bench");
      if (i % 10 == 0) a->flags |= ArticleRead;
      if (threadLeft == 0) {
        threadStart = i;
        threadLeft = 1 + static_cast<int>(rng() % 40);
        a->parentNumber = -1;
        depth.push_back(0);
        parentOf.push_back(-1);
      } else {
        int parent;
        do {
          parent = threadStart + static_cast<int>(rng() % static_cast<unsigned>(i - threadStart));
        } while (depth[parent] >= 12);
        a->parentNumber = parent + 1;
        depth.push_back(depth[parent] + 1);
        parentOf.push_back(parent);
      }
      --threadLeft;
    }
    Chain(parentOf);
  }
  // Thread order as the chainer gives it (every parent comes earlier here): roots in number
  // order, each followed depth first by its answers in number order.
  void Chain(const std::vector<int>& parentOf) {
    const auto& articles = records.articles();
    const size_t n = articles.size();
    std::vector<std::vector<size_t>> children(n);
    for (size_t i = 0; i < n; ++i)
      if (parentOf[i] >= 0) children[static_cast<size_t>(parentOf[i])].push_back(i);
    Article* last = nullptr;
    std::vector<size_t> stack;
    for (size_t r = 0; r < n; ++r) {
      if (parentOf[r] >= 0) continue;
      articles[r]->flags |= ArticleRoot;
      stack.push_back(r);
      while (!stack.empty()) {
        size_t i = stack.back();
        stack.pop_back();
        Article* a = articles[i].get();
        a->threadPrev = last;
        if (last) last->threadNext = a;
        last = a;
        for (auto c = children[i].rbegin(); c != children[i].rend(); ++c) stack.push_back(*c);
      }
    }
  }
};

BigBoard& Board(int count) {
  static BigBoard ten(10000), twenty(20000);
  return count == 20000 ? twenty : ten;
}

double Millis() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct Screen {
  ReaderContext rc;
  Screen() {
    con::headless::start(80, 25);
    rc.screenCols = 80;
    rc.screenRows = 25;
    rc.scrollLines = 23;
    rc.shutterTime = -1;
  }
  ~Screen() { con::headless::stop(); }
};

// One formatted line per article in number order: the baseline of the ratios.
double FormatLinesMillis(int count) {
  const int runs = 20;
  double start = Millis();
  for (int r = 0; r < runs; ++r) {
    std::vector<std::string> lines;
    lines.reserve(static_cast<size_t>(count));
    char number[16];
    for (Article* a = Board(count).board.firstArticle; a; a = a->next) {
      std::snprintf(number, sizeof number, "%04d", static_cast<int>(a->number));
      std::string s = number;
      s += "【";
      s += a->writer();
      s += "】";
      s += a->title();
      lines.push_back(std::move(s));
    }
    benchmark::DoNotOptimize(lines.data());
  }
  return (Millis() - start) / runs;
}

void BM_FormatLinesBaseline(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Board(count);
  for (auto _ : state) benchmark::DoNotOptimize(FormatLinesMillis(count));
}
BENCHMARK(BM_FormatLinesBaseline)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_MakeTree(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  BigBoard& b = Board(count);
  Screen s;
  const double baseline = FormatLinesMillis(count);
  double total = 0;
  for (auto _ : state) {
    double start = Millis();
    int n = 0;
    MenuLine* lines = BuildTreeLines(&s.rc, b.board.firstArticle, &n);
    benchmark::DoNotOptimize(lines);
    FreeTreeLines(lines);
    total += Millis() - start;
    if (n != count) state.SkipWithError("not every article reached the tree");
  }
  const double build = total / static_cast<double>(state.iterations());
  state.counters["build_ms"] = build;
  state.counters["format_lines_ms"] = baseline;
  state.counters["ratio_to_format"] = baseline > 0 ? build / baseline : 0;
  state.counters["us_per_article"] = build * 1000.0 / count;
}
BENCHMARK(BM_MakeTree)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

// Enter on the board line to the painted and rendered tree screen, and Esc back.
void BM_OpenTreeScreen(benchmark::State& state) {
  BigBoard& b = Board(10000);
  Screen s;
  con::headless::captureRendering(80, 25);
  const double baseline = FormatLinesMillis(10000);
  double total = 0;
  size_t rendered = 0;
  // Esc is given when the tree waits for it, so the screen is rendered first, as for a person.
  con::headless::onEmpty([] { con::headless::pushKey(KeyEsc); });
  for (auto _ : state) {
    double start = Millis();
    s.rc.selectedData = &b.board;
    RunTreeScreen(&s.rc);
    rendered = con::headless::takeRendered().size();
    total += Millis() - start;
  }
  const double open = total / static_cast<double>(state.iterations());
  state.counters["open_ms"] = open;
  state.counters["format_lines_ms"] = baseline;
  state.counters["ratio_to_format"] = baseline > 0 ? open / baseline : 0;
  state.counters["rendered_bytes"] = static_cast<double>(rendered);
}
BENCHMARK(BM_OpenTreeScreen)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
