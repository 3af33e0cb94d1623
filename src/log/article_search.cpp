// Search across articles, reading each log front to back once.
#include "log/article_search.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <numeric>
#include <string_view>

#include "model/records.h"
#include "platform/search_fold.h"

namespace {

constexpr size_t kChunk = 4 << 20;

// A window on one log that only moves forward: articles are taken in offset order, so every
// byte of the log is read once.
class LogWindow {
 public:
  explicit LogWindow(const char* path) : fd_(open(path, O_RDONLY | O_CLOEXEC)) {}
  ~LogWindow() {
    if (fd_ >= 0) close(fd_);
  }
  LogWindow(const LogWindow&) = delete;
  LogWindow& operator=(const LogWindow&) = delete;

  // The `length` bytes at `offset`, or false when the log cannot give them (gone, shorter).
  bool View(int64_t offset, size_t length, std::string_view* out) {
    if (fd_ < 0 || offset < 0) return false;
    const int64_t end = offset + static_cast<int64_t>(length);
    if (offset < start_ || end > start_ + static_cast<int64_t>(size_)) {
      if (offset >= start_ && offset < start_ + static_cast<int64_t>(size_)) {
        size_t keep = static_cast<size_t>(start_ + static_cast<int64_t>(size_) - offset);
        std::memmove(buf_.data(), buf_.data() + (offset - start_), keep);
        size_ = keep;
      } else {
        size_ = 0;
      }
      start_ = offset;
      size_t want = std::max(kChunk, length);
      if (buf_.size() < want) buf_.resize(want);
      while (size_ < buf_.size()) {
        ssize_t got = pread(fd_, buf_.data() + size_, buf_.size() - size_, start_ + static_cast<int64_t>(size_));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        size_ += static_cast<size_t>(got);
      }
      if (size_ < length) return false;
    }
    *out = std::string_view(buf_.data() + (offset - start_), length);
    return true;
  }

 private:
  int fd_;
  std::vector<char> buf_;
  int64_t start_ = 0;
  size_t size_ = 0;
};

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

}  // namespace

SearchRun SearchArticles(const std::vector<Article*>& scope, const std::vector<std::string>& words,
                         const SearchTick& tick) {
  SearchRun run;
  if (words.empty()) return run;
  std::vector<size_t> order(scope.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) {
    const Article* a = scope[x];
    const Article* b = scope[y];
    if (a->logFile != b->logFile) return std::less<const char*>()(a->logFile, b->logFile);
    return a->offset < b->offset;
  });

  std::vector<std::pair<size_t, std::string>> found;  // scope index, first matching line
  std::string folded;
  std::unique_ptr<LogWindow> window;
  const char* open = nullptr;
  for (size_t k = 0; k < order.size(); ++k) {
    Article* a = scope[order[k]];
    if (tick && !tick(a->board, found.size())) {
      run.stopped = true;
      break;
    }
    if (!window || a->logFile != open) {
      window = std::make_unique<LogWindow>(a->logFile ? a->logFile : "");
      open = a->logFile;
    }
    std::string_view text;
    if (!window->View(a->offset, a->length, &text)) {
      ++run.unreadable;
      continue;
    }
    textfold::Fold(text, &folded);
    if (!textfold::HoldsAll(folded, words)) continue;
    auto ranges = textfold::MatchRanges(text, words);
    found.emplace_back(order[k], ranges.empty() ? std::string() : LineAround(text, ranges.front().first));
  }
  std::sort(found.begin(), found.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  run.hits.reserve(found.size());
  for (auto& f : found) run.hits.push_back(SearchHit{scope[f.first], std::move(f.second)});
  return run;
}

void AppendThreadOrder(Board* board, std::vector<Article*>* out) {
  for (Article* a = board ? board->firstArticle : nullptr; a; a = a->threadNext) out->push_back(a);
}
