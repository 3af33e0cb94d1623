// Sorting and chaining one board of 10,000 articles, read out of order, most of them answers.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "log/log_scanner.h"
#include "log/sort_articles.h"
#include "log/sort_boards.h"
#include "model/record_lists.h"
#include "model/records.h"

namespace {

struct ShuffledBoard {
  std::vector<Article> arts;
  std::vector<size_t> readOrder;
  Board b;

  explicit ShuffledBoard(int n) : arts(static_cast<size_t>(n)) {
    uint64_t s = 88172645463325252ULL;
    auto rnd = [&](uint64_t m) {
      s ^= s << 13;
      s ^= s >> 7;
      s ^= s << 17;
      return s % m;
    };
    for (int i = 0; i < n; ++i) {
      arts[static_cast<size_t>(i)].number = 1000 + i;
      arts[static_cast<size_t>(i)].parentNumber =
          (i > 0 && rnd(100) < 70) ? 1000 + static_cast<int>(rnd(static_cast<uint64_t>(i))) : -1;
      readOrder.push_back(static_cast<size_t>(i));
    }
    // Several calls read the board: blocks of the numbers in shuffled order.
    for (size_t i = readOrder.size(); i > 1; --i) std::swap(readOrder[i - 1], readOrder[rnd(i)]);
  }

  void relink() {
    b.firstArticle = b.lastArticle = nullptr;
    for (size_t i : readOrder) {
      Article* a = &arts[i];
      a->threadNext = a->threadPrev = nullptr;
      a->flags = 0;
      LinkArticle(&b, a);
    }
  }
};

void BM_SortAndChain(benchmark::State& state) {
  SetAnalysisProgress(false);
  ShuffledBoard board(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    board.relink();
    state.ResumeTiming();
    SortAndChainBoard(&board.b);  // as the listing and the start-up do it
    benchmark::DoNotOptimize(board.b.firstArticle);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SortAndChain)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The list sort alone, which the tests take as the reference for the board's sorting.
void BM_Sort(benchmark::State& state) {
  SetAnalysisProgress(false);
  ShuffledBoard board(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    board.relink();
    state.ResumeTiming();
    SortArticles(&board.b.firstArticle, &board.b.lastArticle);
    benchmark::DoNotOptimize(board.b.firstArticle);
  }
}
BENCHMARK(BM_Sort)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
