// The search engine over every board of the logs given: reading the articles back from their
// logs and matching the folded words, as the search screen runs it without the screen.
//
//   bench_search WORD LOG... [--benchmark_...]
// bench/search.sh runs it beside `LC_ALL=C grep -c WORD` over the same files and prints the ratio.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/context.h"
#include "log/analyse_logs.h"
#include "log/article_search.h"
#include "log/chain_threads.h"
#include "log/log_scanner.h"
#include "log/sort_articles.h"
#include "platform/search_fold.h"
#include "platform/text.h"

namespace {

std::string g_word;
std::vector<std::string> g_logs;
ReaderContext g_rc;
std::vector<Article*> g_scope;

void SearchAllBoards(benchmark::State& state) {
  const std::vector<std::string> words = textfold::QueryWords(text::FromLocale(g_word));
  size_t hits = 0;
  for (auto _ : state) {
    SearchRun run = SearchArticles(g_scope, words, [](const Board*, size_t) { return true; });
    hits = run.hits.size();
    benchmark::DoNotOptimize(hits);
  }
  state.counters["articles"] = static_cast<double>(g_scope.size());
  state.counters["hits"] = static_cast<double>(hits);
}
BENCHMARK(SearchAllBoards)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  text::InitLocale();
  std::vector<char*> rest{argv[0]};
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--benchmark", 11) == 0) rest.push_back(argv[i]);
    else if (g_word.empty()) g_word = argv[i];
    else g_logs.push_back(argv[i]);
  }
  if (g_word.empty() || g_logs.empty()) {
    std::fprintf(stderr, "usage: bench_search WORD LOG... [--benchmark_...]\n");
    return 2;
  }
  SetAnalysisProgress(false);
  std::vector<LogJob> jobs;
  for (const std::string& l : g_logs) jobs.push_back(LogJob{l.c_str(), 0, {}});
  if (AnalyseLogs(&g_rc, &g_rc.logFiles, jobs, false) != 0) return 1;
  for (Board* b = g_rc.firstBoard; b; b = b->next) {
    SortArticles(&b->firstArticle, &b->lastArticle);
    ChainThreads(b->firstArticle);
    AppendThreadOrder(b, &g_scope);
  }
  int n = static_cast<int>(rest.size());
  benchmark::Initialize(&n, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
