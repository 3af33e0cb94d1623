// The start-up check of odd logs: no article, not text, or UTF-8.
#include "main/odd_logs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <new>
#include <unordered_map>
#include <vector>

#include "app/context.h"
#include "log/analyse_logs.h"
#include "log/board_walks.h"
#include "log/log_scanner.h"
#include "platform/text.h"

namespace {

// Whether a log that has no article left on the boards held one: a later log that shows each of
// its articles again replaces them all, and such a log is no log without articles. It is read
// again, printing nothing, into boards of its own; only a regular file, as for its start.
bool HeldAnArticle(const char* name) {
  struct stat st;
  if (stat(name, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  struct Scratch {
    BoardList boards;
    ~Scratch() { FreeBoards(&boards); }
  };
  try {
    Scratch scratch;
    LogEvents events;
    if (ScanLogApart(&scratch.boards, ScanSettings{}, name, &events) != 0) return false;
    for (const Board* b = scratch.boards.firstBoard; b; b = b->next)
      if (b->firstArticle) return true;
  } catch (const std::bad_alloc&) {
    // Not known then: the warning stands as the boards tell it.
  }
  return false;
}

}  // namespace

OddLog OddLogOf(LogStart start, long articles) {
  switch (start) {
    case LogStart::Utf8:
      return OddLog::Utf8;
    case LogStart::NotText:
      return OddLog::NotText;
    case LogStart::Text:
      break;
  }
  return articles == 0 ? OddLog::NoArticle : OddLog::None;
}

OddLog ClassifyLog(std::string_view head, long articles) {
  return OddLogOf(ClassifyLogStart(head), articles);
}

std::string OddLogWarning(const char* name, OddLog kind) {
  std::string shown = text::ForDisplay(name);
  switch (kind) {
    case OddLog::None:
      return "";
    case OddLog::NotText:
      return text::Format("%s: 警告: テキストのログではないようです\n", shown.c_str());
    case OddLog::Utf8:
      return text::Format(
          "%s: 警告: UTF-8 のログです。シフトJISに変換して下さい (iconv -f UTF-8 -t CP932 %s > %s.sjis)\n",
          shown.c_str(), shown.c_str(), shown.c_str());
    case OddLog::NoArticle:
      return text::Format("%s: 警告: 記事が一つもありません\n", shown.c_str());
  }
  return "";
}

void WarnOfOddLogs(const ReaderContext* rc, const std::vector<LogJob>& jobs,
                   const std::vector<std::optional<LogStart>>& starts) {
  // Only whether a log has an article matters: the walk ends once every log has one, and the
  // articles of one log mostly follow each other on a board, so a log just seen there is not
  // looked up again. Several boards are walked in turns, their cache misses overlapping.
  std::unordered_map<const char*, long> articles;
  for (const LogJob& job : jobs) articles[job.name] = 0;
  size_t without = articles.size();
  std::vector<Board*> boards;
  for (Board* b = rc->firstBoard; b; b = b->next) boards.push_back(b);
  std::vector<const char*> seen(boards.size(), nullptr);  // by board
  if (without > 0)
    WalkBoards(boards, false, [&](size_t i, const Article* a) {
      if (a->logFile() == seen[i]) return true;
      seen[i] = a->logFile();
      auto it = articles.find(a->logFile());
      if (it != articles.end() && it->second++ == 0) --without;
      return without > 0;
    });
  for (size_t i = 0; i < jobs.size(); ++i) {
    const LogJob& job = jobs[i];
    // The analysis classified the start of each log it read; one it did not is read here. Only a
    // regular file is opened again: a FIFO would wait for a writer, and what it gave is gone.
    std::optional<LogStart> start = i < starts.size() ? starts[i] : std::nullopt;
    if (!start) {
      std::string head;
      struct stat st;
      if (stat(job.name, &st) == 0 && S_ISREG(st.st_mode)) {
        int fd = open(job.name, O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
          head = ReadLogStart(fd);
          close(fd);
        }
      }
      start = ClassifyLogStart(head);
    }
    OddLog kind = OddLogOf(*start, articles[job.name]);
    if (kind == OddLog::NoArticle && HeldAnArticle(job.name)) kind = OddLog::None;
    std::string line = OddLogWarning(job.name, kind);
    if (!line.empty()) text::Err(line);
  }
}
