// The article viewer on a 1 MB article: reading it back and cutting it into screen lines,
// opening it on the screen, and what scrolling sends to the terminal.
//
// Baselines measured in the same run: reading the article's bytes alone (the least any viewer
// must do) and, for scrolling, the bytes of one full-screen repaint.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "app/article_text.h"
#include "app/context.h"
#include "log/log_files.h"
#include "model/record_lists.h"
#include "platform/dos_text.h"
#include "reader/article_viewer.h"
#include "reader/article_pager.h"
#include "screen/console.h"
#include "screen/key_codes.h"
#include "screen/headless.h"
#include "screen/menu.h"

namespace {

struct LogArticle {
  std::string path;
  Board board;
  Article article;
  LogArticle() {
    char name[] = "/tmp/revuva-bench-viewer.XXXXXX";
    int fd = mkstemp(name);
    path = name;
    std::string bytes;
    const std::string line = "本文の行です。ＺＮＢホストから読み込んだ記事のテキストが続きます。";
    for (int i = 0; bytes.size() < (1u << 20); ++i) {
      char number[16];
      std::snprintf(number, sizeof number, "%06d ", i);  // every row differs from the next
      bytes += number;
      bytes += line;
      if (i % 7 == 0) bytes += std::string(40, 'x');  // some lines need a cut
      if (i % 50 == 0) bytes += "重要";
      bytes += "\r\n";
    }
    if (write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
    close(fd);
    board.name = "#01 ベンチ";
    LinkArticle(&board, &article);
    article.board = &board;
    article.offset = 0;
    article.length = static_cast<uint32_t>(bytes.size());
    article.log = logfiles::Keep(path.c_str(), article.length);
    article.flags = ArticleRoot;
  }
  ~LogArticle() { unlink(path.c_str()); }
};

double Millis() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Reading the article's bytes alone, in milliseconds: the baseline of the ratios.
double ReadBytesMillis();

LogArticle& TheArticle() {
  static LogArticle a;
  return a;
}

struct Reader {
  ReaderContext rc;
  AttentionNode word{nullptr, "重要"};
  explicit Reader(bool attention) {
    con::headless::start(80, 25);
    rc.screenCols = 80;
    rc.screenRows = 25;
    rc.scrollLines = 23;
    rc.shutterTime = -1;
    if (attention) {
      rc.flags |= FlagAttention;
      rc.attentionList = &word;
    }
    rc.currentArticle = &TheArticle().article;
  }
  ~Reader() { con::headless::stop(); }
};

void BM_ReadBytesBaseline(benchmark::State& state) {
  std::string bytes;
  int err = 0;
  for (auto _ : state) {
    ReadArticleBytes(&TheArticle().article, &bytes, &err);
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetBytesProcessed(state.iterations() * TheArticle().article.length);
}
BENCHMARK(BM_ReadBytesBaseline)->Unit(benchmark::kMillisecond);

void BM_ReadArticleLines(benchmark::State& state) {
  Reader r(state.range(0) != 0);
  for (auto _ : state) {
    MenuLine* lines = ReadArticleLines(&TheArticle().article, &r.rc);
    benchmark::DoNotOptimize(lines);
    FreeArticleLines(lines);
  }
  state.SetBytesProcessed(state.iterations() * TheArticle().article.length);
}
BENCHMARK(BM_ReadArticleLines)->Arg(0)->Arg(1)->ArgNames({"attention"})->Unit(benchmark::kMillisecond);

double ReadBytesMillis() {
  std::string bytes;
  int err = 0;
  const int runs = 50;
  double start = Millis();
  for (int i = 0; i < runs; ++i) ReadArticleBytes(&TheArticle().article, &bytes, &err);
  return (Millis() - start) / runs;
}

// Enter on a tree line to the painted first screen, and Esc back: the whole viewer.
void BM_OpenArticleInViewer(benchmark::State& state) {
  Reader r(true);
  con::headless::captureRendering(80, 25);
  const double baseline = ReadBytesMillis();
  double total = 0;
  for (auto _ : state) {
    double start = Millis();
    con::headless::pushKey(KeyEsc);
    r.rc.selectedData = &TheArticle().article;
    ViewArticle(&r.rc);
    benchmark::DoNotOptimize(con::headless::takeRendered().size());
    total += Millis() - start;
  }
  const double open = total / static_cast<double>(state.iterations());
  state.counters["open_ms"] = open;
  state.counters["read_bytes_ms"] = baseline;
  state.counters["ratio_to_read"] = baseline > 0 ? open / baseline : 0;
}
BENCHMARK(BM_OpenArticleInViewer)->Unit(benchmark::kMillisecond);

// Keys given one at a time, when the reader waits: the screen is flushed to the terminal
// before each, as it is when a person presses them.
struct OneKeyAtATime {
  std::vector<uint16_t> keys;
  size_t next = 0;
  OneKeyAtATime() {
    con::headless::onEmpty([this] {
      if (next < keys.size()) con::headless::pushKey(keys[next++]);
    });
  }
  ~OneKeyAtATime() {
    con::headless::onEmpty([] { throw con::headless::OutOfKeys{}; });
  }
  void give(std::vector<uint16_t> k) {
    keys = std::move(k);
    next = 0;
  }
};

// Terminal bytes per line scrolled, against the bytes of one full repaint of the screen.
void BM_ScrollBytesPerLine(benchmark::State& state) {
  Reader r(false);
  MenuLine* lines = ReadArticleLines(&TheArticle().article, &r.rc);
  con::headless::captureRendering(80, 25);
  OneKeyAtATime script;
  const int steps = 200;
  double perLine = 0, fullScreen = 0;
  for (auto _ : state) {
    std::vector<uint16_t> keys(steps, KeyDown);
    keys.insert(keys.end(), steps, KeyUp);
    keys.push_back(KeyEsc);
    script.give(keys);
    con::headless::takeRendered();
    PageArticle(&r.rc, lines);
    std::string scrolled = con::headless::takeRendered();
    // The same call with nothing scrolled gives the cost of opening alone.
    script.give({KeyEsc});
    PageArticle(&r.rc, lines);
    std::string open = con::headless::takeRendered();
    con::repaint();
    fullScreen = static_cast<double>(con::headless::takeRendered().size());
    perLine = (static_cast<double>(scrolled.size()) - static_cast<double>(open.size())) / (2.0 * steps);
  }
  FreeArticleLines(lines);
  state.counters["bytes_per_line"] = perLine;
  state.counters["full_repaint_bytes"] = fullScreen;
  state.counters["ratio_to_repaint"] = fullScreen > 0 ? perLine / fullScreen : 0;
  // How many average rows of text one line of scrolling costs.
  state.counters["rows_per_line"] = fullScreen > 0 ? perLine / (fullScreen / r.rc.screenRows) : 0;
}
BENCHMARK(BM_ScrollBytesPerLine)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
