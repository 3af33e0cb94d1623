// Search across articles: reads their text back from the logs, one log at a time in large
// sequential reads, and keeps the articles in which every word occurs (folded, on character
// boundaries).
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

struct Article;
struct Board;

struct SearchHit {
  Article* article = nullptr;
  std::string line;  // the first line holding a match, Shift-JIS, without its line end
};

struct SearchRun {
  std::vector<SearchHit> hits;  // in the order of the scope
  bool stopped = false;         // the tick asked to stop: hits are what was found until then
  size_t unreadable = 0;        // articles whose log no longer holds their text
};

// Called between articles with the board of the article at hand and the hits so far; false stops.
using SearchTick = std::function<bool(const Board*, size_t)>;

SearchRun SearchArticles(const std::vector<Article*>& scope, const std::vector<std::string>& words,
                         const SearchTick& tick);

// The articles of a board in thread order (as the tree and the listing show them).
void AppendThreadOrder(Board* board, std::vector<Article*>* out);
