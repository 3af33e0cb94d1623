// Search across articles, reading each log front to back once.
#include "log/article_search.h"

#include <algorithm>
#include <atomic>
#include <string_view>

#include "model/records.h"
#include "platform/cpus.h"
#include "platform/dos_text.h"
#include "platform/search_fold.h"

namespace {

constexpr size_t kChunk = 1 << 20;  // the most one read takes
constexpr size_t kPiece = 2 << 20;  // the text one thread takes at a time

// The line of `text` around byte `at`, without its line end.
std::string LineAround(std::string_view text, size_t at) {
  size_t begin = text.rfind('\n', at);
  begin = begin == std::string_view::npos ? 0 : begin + 1;
  size_t end = text.find('\n', at);
  if (end == std::string_view::npos) end = text.size();
  std::string_view line = text.substr(begin, end - begin);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return std::string(line);
}

// The line of the earliest match. Folding keeps every line end where it was, so the match's line
// in the folded text is the same line of the raw text.
std::string FirstMatchingLine(std::string_view raw, std::string_view folded,
                              const std::vector<std::string>& words) {
  size_t first = std::string_view::npos;
  for (const std::string& w : words) first = std::min(first, textfold::Find(folded, w));
  if (first == std::string_view::npos) return std::string();
  size_t line =
      static_cast<size_t>(std::count(folded.begin(), folded.begin() + static_cast<ptrdiff_t>(first), '\n'));
  size_t at = 0;
  for (size_t i = 0; i < line && at != std::string_view::npos; ++i) {
    at = raw.find('\n', at);
    if (at != std::string_view::npos) ++at;
  }
  return at == std::string_view::npos ? std::string() : LineAround(raw, at);
}

// The places in `scope` of its articles in reading order: log by log, each log's in offset order
// (ties in the order of `scope`). Log and offset of every article are put side by side first, so
// that sorting does not chase the records.
std::vector<size_t> ReadingOrder(const std::vector<Article*>& scope) {
  struct Place {
    uintptr_t log;
    int64_t offset;
    size_t index;
  };
  std::vector<Place> places(scope.size());
  for (size_t i = 0; i < scope.size(); ++i)
    places[i] = Place{reinterpret_cast<uintptr_t>(scope[i]->logFile()), scope[i]->offset, i};
  std::sort(places.begin(), places.end(), [](const Place& x, const Place& y) {
    if (x.log != y.log) return x.log < y.log;
    if (x.offset != y.offset) return x.offset < y.offset;
    return x.index < y.index;
  });
  std::vector<size_t> order(scope.size());
  for (size_t i = 0; i < places.size(); ++i) order[i] = places[i].index;
  return order;
}

// Pieces of about kPiece bytes of text, each a run of one log in reading order, as [first, last)
// in `order`: every thread takes the next piece and reads its stretch of the log front to back.
std::vector<std::pair<size_t, size_t>> Pieces(const std::vector<Article*>& scope,
                                              const std::vector<size_t>& order) {
  std::vector<std::pair<size_t, size_t>> pieces;
  for (size_t k = 0; k < order.size();) {
    size_t begin = k, bytes = 0;
    const char* log = scope[order[k]]->logFile();
    while (k < order.size() && scope[order[k]]->logFile() == log && (bytes < kPiece || k == begin)) {
      bytes += scope[order[k]]->length;
      ++k;
    }
    pieces.emplace_back(begin, k);
  }
  return pieces;
}

// Whether the raw text holds every anchor: a text without one cannot hold all the words, and is
// not folded.
bool HoldsEveryAnchor(std::string_view text, const std::vector<std::string>& anchors) {
  for (const std::string& anchor : anchors)
    if (textfold::Find(text, anchor) == std::string_view::npos) return false;
  return true;
}

}  // namespace

SearchRun SearchArticles(const std::vector<Article*>& scope, const std::vector<std::string>& words,
                         const SearchTick& tick) {
  SearchRun run;
  if (words.empty()) return run;
  const std::vector<size_t> order = ReadingOrder(scope);
  const std::vector<std::pair<size_t, size_t>> pieces = Pieces(scope, order);

  struct Found {
    size_t index;
    std::string line;
  };
  std::vector<std::vector<Found>> found(pieces.size());
  // The caller takes the first piece itself: its ticks show the progress and hear the key that
  // stops the search, however quickly the helpers take the rest.
  std::atomic<size_t> next{1}, hits{0}, unreadable{0};
  std::atomic<bool> stop{false};

  std::vector<std::string> anchors;
  for (const std::string& w : words)
    if (std::string a = textfold::RawAnchor(w); !a.empty()) anchors.push_back(std::move(a));

  // The calling thread also calls the tick between articles (it alone touches the screen).
  auto work = [&](bool caller) {
    std::string folded;
    // A piece is one log's articles in offset order: one log open, read a megabyte at a time.
    dostext::LogReader logs(1, kChunk);
    for (size_t p = caller ? 0 : next++; p < pieces.size() && !stop; p = next++) {
      for (size_t k = pieces[p].first; k < pieces[p].second; ++k) {
        Article* a = scope[order[k]];
        if (caller && tick && !tick(a->board, hits.load())) stop = true;
        if (stop) break;
        std::string_view text;
        int err = 0;
        if (!logs.View(a->logFile(), a->offset, a->length, &text, &err)) {
          ++unreadable;
          continue;
        }
        if (!HoldsEveryAnchor(text, anchors)) continue;
        std::string_view f = textfold::FoldInto(text, &folded);
        if (!textfold::HoldsAll(f, words)) continue;
        found[p].push_back(Found{order[k], FirstMatchingLine(text, f, words)});
        ++hits;
      }
    }
  };
  cpus::RunShared(cpus::Helpers(pieces.size() > 1 ? pieces.size() - 1 : 0, 7),
                  [&](unsigned runner) { work(runner == 0); });

  run.stopped = stop;
  run.unreadable = unreadable;
  std::vector<Found> all;
  for (auto& v : found)
    for (auto& f : v) all.push_back(std::move(f));
  std::sort(all.begin(), all.end(), [](const Found& x, const Found& y) { return x.index < y.index; });
  run.hits.reserve(all.size());
  for (auto& f : all) run.hits.push_back(SearchHit{scope[f.index], std::move(f.line)});
  return run;
}

void AppendThreadOrder(Board* board, std::vector<Article*>* out) {
  for (Article* a = board ? board->firstArticle : nullptr; a; a = a->threadNext) out->push_back(a);
}
