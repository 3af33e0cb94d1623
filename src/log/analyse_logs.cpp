// Logs analysed at once: each (or each stretch of a big one) on a thread of its own into boards of
// its own, then joined to the reader's boards in the logs' order. What a log's analysis cannot
// know of the logs before it (whether they hold a number it shows, how many free-board visits
// they had, how many lines come before a stretch) it leaves as events in its order and as counts;
// joining settles them, as the analysis of one log after another would have. Whatever a log
// analysed apart would print is printed by the join.
#include "log/analyse_logs.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <new>

#include "model/exit_status.h"
#include "log/article_pool.h"
#include "log/number_index.h"
#include "log/log_scanner.h"
#include "log/log_start.h"
#include "log/progress.h"
#include "log/board_walks.h"
#include "model/record_lists.h"
#include "model/records.h"
#include "platform/cpus.h"
#include "platform/memory.h"
#include "platform/text.h"

namespace {

// A job's attention strings as the list the analysis reads.
class AttentionList {
 public:
  explicit AttentionList(const std::vector<std::string>& texts) {
    AttentionNode** tail = &head_;
    for (const std::string& t : texts) {
      *tail = new AttentionNode{nullptr, t};
      tail = &(*tail)->next;
    }
  }
  ~AttentionList() {
    while (head_) {
      AttentionNode* next = head_->next;
      delete head_;
      head_ = next;
    }
  }
  AttentionList(const AttentionList&) = delete;
  AttentionList& operator=(const AttentionList&) = delete;
  AttentionNode* head() const { return head_; }

 private:
  AttentionNode* head_ = nullptr;
};

// What the start of each log is, for the odd-log check, when asked for.
using LogStarts = std::vector<std::optional<LogStart>>;

// Where the start of job `i` goes, or NULL when it is not asked for.
std::optional<LogStart>* StartOf(LogStarts* all, size_t i) { return all ? &(*all)[i] : nullptr; }

// ScanLog on the reader's boards with the job's options, or ScanPart from the stretch `rest` on;
// the log's start classified into `start`.
int AnalyseAsUsual(BoardList* boards, const LogJob& job, BoardNumbers* numbers,
                   std::optional<LogStart>* start, LogPart* rest = nullptr) {
  AttentionList attention(job.attention);
  std::string head;
  const ScanSettings settings{job.flags, attention.head(), start ? &head : nullptr};
  int code = rest ? ScanPart(boards, settings, job.name, numbers, rest)
                  : ScanLog(boards, settings, job.name, numbers);
  if (start) *start = ClassifyLogStart(head);
  return code;
}

// A log analysed apart, or a stretch of one: its boards and its events.
struct Apart {
  explicit Apart(const LogJob& job)
      : attention(job.attention), settings{job.flags, attention.head(), &firstBytes} {}
  ~Apart() { FreeBoards(&boards); }
  AttentionList attention;
  std::string firstBytes;  // of the log, when the piece is its start, until classified
  std::optional<LogStart> start;
  ScanSettings settings;
  BoardList boards;
  LogEvents events;
  LogPart part;  // of a big log split
  int code = 0;
};

// Line numbers are 64-bit: a log of more than 2^31 lines still opens the editor at the right one.
int64_t AddLines(int64_t lineNo, int64_t base) { return lineNo + base; }

// The articles of a stretch analysed apart carry the stretch's tag in their line numbers
// (LogPart::lineTag) until the lines before the stretch are known: the join notes those here, and
// PointAtBoards, which visits every article anyway, puts the numbers right. So the joining thread
// visits no record (they were written on other cores: a cache miss each).
class StretchLines {
 public:
  // A stretch of fewer than 2^40 lines, at most 2^22 stretches: the tag stays clear of the sign.
  static constexpr int kShift = 40;
  static constexpr size_t kMostStretches = (size_t{1} << 22) - 1;
  static int64_t Tag(size_t stretch) { return static_cast<int64_t>(stretch + 1) << kShift; }

  explicit StretchLines(size_t stretches) : before_(stretches + 1, 0) {}
  void setBefore(const LogPart& part, int64_t lines) {
    before_[static_cast<size_t>(part.lineTag >> kShift)] = lines;
  }
  // The line number of an article, tagged or not.
  int64_t lineOf(int64_t lineNo) const {
    const size_t tag = static_cast<size_t>(lineNo >> kShift);
    if (tag == 0 || tag >= before_.size()) return lineNo;
    return AddLines(lineNo & ((int64_t{1} << kShift) - 1), before_[tag]);
  }

 private:
  std::vector<int64_t> before_;  // by tag; 0: no stretch
};

// A board of a log analysed apart beside the reader's board of the same name.
struct JoinedBoard {
  Board* own;
  Board* readerBoard;
  NumberIndex* index = nullptr;  // the reader's board's, once asked for
};

// The log's boards and the reader's, in the log's order (the events' board slots), the boards
// the reader lacks added. The logs of a member name mostly the same boards in the same order, so
// the board after the one found last is tried by name first. The log's boards were made on
// another thread: those a few places ahead are fetched, with their names, while one is matched
// (one after another, each was two cache misses). False when memory ran out for a board.
bool MatchBoards(BoardList* boards, const std::vector<Board*>& ownBoards, std::vector<JoinedBoard>* joined) {
  joined->reserve(ownBoards.size());
  constexpr size_t kBoardsAhead = 4;
  for (size_t i = 0; i < ownBoards.size() && i < kBoardsAhead; ++i) __builtin_prefetch(ownBoards[i]);
  Board* found = nullptr;
  for (size_t i = 0; i < ownBoards.size(); ++i) {
    if (i + kBoardsAhead < ownBoards.size()) __builtin_prefetch(ownBoards[i + kBoardsAhead]);
    if (i + 1 < ownBoards.size()) __builtin_prefetch(ownBoards[i + 1]->name.data());
    Board* own = ownBoards[i];
    Board* guess = found ? found->next : boards->firstBoard;
    Board* b = guess && guess->name == own->name ? guess : FindOrAddBoard(own->name, boards);
    if (!b) return false;
    joined->push_back({own, b});
    found = b;
  }
  return true;
}

// The log's events in their order: a number shown again is reported, and a number probed is
// settled against the reader's index (the reader's article of that number, if any, is a duplicate
// the log's replaces). Line numbers count on from the `lineBase` lines before the piece.
// A number shown again unlinks a record written on another thread: cache misses this thread
// waits for, a log of many repeats at a time. The record of the probe a few events ahead is
// asked for while these are settled (a look that only reads: what the settling changes in
// between makes it a wasted fetch, no more).
void SettleEvents(const std::vector<LogEvents::Event>& events, std::vector<JoinedBoard>& joined,
                  const LogJob& job, BoardNumbers& numbers, int64_t lineBase) {
  constexpr size_t kAhead = 8;
  uint32_t aheadSlot = UINT32_MAX;
  const NumberIndex* aheadIndex = nullptr;
  auto fetchAhead = [&](const LogEvents::Event& e) {
    if (e.kind != LogEvents::Probe) return;
    if (e.boardSlot != aheadSlot) {
      aheadSlot = e.boardSlot;
      const JoinedBoard& j = joined[aheadSlot];
      aheadIndex = j.index ? j.index : numbers.made(j.readerBoard);
    }
    if (aheadIndex)
      if (const Article* dup = aheadIndex->find(e.number)) __builtin_prefetch(dup, 1);
  };
  for (size_t i = 0; i < events.size(); ++i) {
    if (i + kAhead < events.size()) fetchAhead(events[i + kAhead]);
    const LogEvents::Event& e = events[i];
    const int64_t lineNo = AddLines(e.lineNo, lineBase);
    if (e.kind == LogEvents::Duplicate) {
      progress::Duplicate(job.name, lineNo, e.number, job.flags);
      continue;
    }
    JoinedBoard& j = joined[e.boardSlot];
    Board* b = j.readerBoard;
    if (!j.index) j.index = &numbers.of(b);
    NumberIndex& known = *j.index;
    // The log's own article is indexed as its number is settled, from the probe (its record,
    // written on another thread, is not read here); a number probed twice finds it the second
    // time, which is no duplicate.
    Article* dup = known.find(e.number);
    if (dup && dup == e.article) continue;
    if (dup) {
      progress::Duplicate(job.name, lineNo, e.number, job.flags);
      --b->articleCount;
      known.erase(e.number);
      RemoveArticle(&b->firstArticle, &b->lastArticle, dup);
    }
    if (e.article) known.add(e.number, e.article);
  }
}

// Each board's articles follow the reader's board's, its counts and flags added; the log's board
// is left empty. The articles' board (and a stretch's line numbers) are set once all logs are
// joined (PointAtBoards): only the last article's is set here, for the status line.
void MoveArticlesToReaderBoards(const std::vector<JoinedBoard>& joined, const LogJob& job) {
  for (const JoinedBoard& j : joined) {
    Board* own = j.own;
    Board* b = j.readerBoard;
    SpliceArticles(&b->firstArticle, &b->lastArticle, own->firstArticle, own->lastArticle);
    b->articleCount += own->articleCount;
    b->flags |= own->flags;
    if (own->lastArticle) {
      own->lastArticle->board = b;
      progress::Status(own->lastArticle, job.flags);
    }
    own->firstArticle = own->lastArticle = nullptr;
  }
}

// The log's boards join the reader's in the order the log named them, its events are settled in
// their order, and its articles follow the reader's board by board. The events of a stretch of a
// log are numbered on from the `lineBase` lines before it (its articles, by StretchLines); the
// first stretch begins the log's summary of duplicates, the last ends it.
int Join(BoardList* boards, Apart& log, const LogJob& job, BoardNumbers& numbers, int64_t lineBase = 0,
         bool first = true, bool last = true) {
  std::vector<JoinedBoard> joined;  // by the events' board slots
  if (!MatchBoards(boards, log.events.boards, &joined)) return exit_status::NoBoardSpace;
  // Free-board visits are numbered on from those of the logs before.
  for (const JoinedBoard& j : joined) {
    if (!(j.own->flags & BoardFreePost)) continue;
    const int32_t before = j.readerBoard->articleCount;
    for (Article* a = j.own->firstArticle; a; a = a->next) a->number += before;
  }
  if (first) progress::BeginLog();
  SettleEvents(log.events.events, joined, job, numbers, lineBase);
  if (last) progress::EndLog(job.name);
  MoveArticlesToReaderBoards(joined, job);
  return 0;
}

// Every article's board is the one whose list holds it: after joining, those of the logs analysed
// apart still name their log's board, and those of stretches carry their stretch's tag in their
// line numbers. On a few threads, a board each at a time.
// It runs however the joining ends, memory running out included: then on this thread alone.
void PointAtBoards(BoardList* list, const StretchLines& lines) noexcept {
  std::vector<Board*> boards;
  try {
    for (Board* b = list->firstBoard; b; b = b->next) boards.push_back(b);
  } catch (const std::bad_alloc&) {
    for (Board* b = list->firstBoard; b; b = b->next)
      for (Article* a = b->firstArticle; a; a = a->next) {
        a->board = b;
        a->lineNo = lines.lineOf(a->lineNo);
      }
    return;
  }
  WalkBoards(boards, true, [&](size_t i, Article* a) {
    a->board = boards[i];
    a->lineNo = lines.lineOf(a->lineNo);
  });
}

// What the threads analyse: a whole log, or a stretch of a big one.
struct Piece {
  size_t job;
  LogPart part;
  bool split = false;
  // A regular file, found when the pieces were planned: only such a log is read ahead, as opening
  // a FIFO would wait for its writer and take what it writes from the analysis that counts.
  bool regular = false;
};

// A big log is split where a channel mark begins a line: there the analysis of the whole log is
// back at its top whatever section was open (which the stretch before tells when it is done).
// A log of less than a few MB stays whole: its analysis takes less than handing it out.
// Stretches are a couple of MB: the records of the stretches analysed ahead of the join are kept
// beside the ones they will replace, so their size is what a big log costs beyond its articles.
SplitCounts g_counts;
int64_t g_splitAt = 8 << 20;
int64_t g_stretch = 2 << 20;
constexpr size_t kWindow = 64 << 10;  // read at a time looking for a channel mark

// The start of the first channel-mark line at or after `from` and the end of that line (after its
// LF), or false when none begins within `within` bytes. `window` is the caller's buffer of kWindow
// bytes, made once for all the marks of a log.
bool FindChannelMark(int fd, int64_t from, int64_t size, int64_t within, char* window, int64_t* start,
                     int64_t* end) {
  for (int64_t at = from; at < size && at < from + within;) {
    ssize_t got = pread(fd, window, std::min<int64_t>(kWindow, size - at), at);
    if (got <= 0) return false;
    const char* b = window;
    const char* e = b + got;
    // A line begins after an LF.
    for (const char* p = b; (p = static_cast<const char*>(memchr(p, '\n', static_cast<size_t>(e - p))));) {
      ++p;
      if (e - p < 4) break;
      if (!IsChannelMarkLine(p, e)) continue;
      const void* lf = memchr(p, '\n', static_cast<size_t>(e - p));
      if (!lf) break;  // a line longer than the window: look on from it
      *start = at + (p - b);
      *end = at + (static_cast<const char*>(lf) + 1 - b);
      return true;
    }
    // The last bytes again with the next window: a line may begin in them.
    at += std::max<ssize_t>(got - 64, 1);
  }
  return false;
}

// The boundary lines of a big log (start and end of each), about a stretch apart: from each
// target on, the first channel mark, or none when the next stretch holds none. The targets are
// looked at on a few threads (a gigabyte has hundreds); where a mark found lies past the next
// target, that one is looked at again here, from the mark's end, as one search after another
// would have.
std::vector<std::pair<int64_t, int64_t>> FindBoundaries(int fd, int64_t size, size_t threads) {
  const int64_t parts = size / g_stretch;
  if (parts < 2) return {};  // less than two stretches stays whole
  const int64_t within = size / parts;
  auto target = [&](int64_t k) { return size * k / parts; };
  struct Found {
    bool found = false;
    int64_t start = 0, end = 0;
  };
  std::vector<Found> found(static_cast<size_t>(parts));
  const unsigned helpers = static_cast<unsigned>(std::min<size_t>(threads, static_cast<size_t>(parts) / 32));
  std::vector<std::vector<char>> windows(helpers + 1, std::vector<char>(kWindow));
  std::atomic<int64_t> next{1};
  cpus::RunShared(helpers, [&](unsigned runner) {
    for (int64_t k; (k = next++) < parts;) {
      Found& f = found[static_cast<size_t>(k)];
      f.found = FindChannelMark(fd, target(k), size, within, windows[runner].data(), &f.start, &f.end);
    }
  });

  std::vector<std::pair<int64_t, int64_t>> marks;
  for (int64_t k = 1; k < parts; ++k) {
    Found f = found[static_cast<size_t>(k)];
    if (!marks.empty() && target(k) < marks.back().second)
      f.found = FindChannelMark(fd, marks.back().second, size, within, windows[0].data(), &f.start, &f.end);
    if (f.found && f.start > 0) marks.push_back({f.start, f.end});
  }
  return marks;
}

// The size of each log that is a regular file, else -1; none is looked at without threads (the
// logs are then analysed one after another, as usual). A year of logs is a thousand files: their
// paths are looked up on a few threads (a lookup is some 10 us here).
std::vector<int64_t> RegularSizes(const std::vector<LogJob>& jobs, size_t threads) {
  std::vector<int64_t> sizes(jobs.size(), -1);
  if (threads == 0) return sizes;
  constexpr size_t kJobsAHelper = 64;
  std::atomic<size_t> next{0};
  cpus::RunShared(static_cast<unsigned>(std::min(threads, jobs.size() / kJobsAHelper)), [&](unsigned) {
    for (size_t j; (j = next++) < jobs.size();) {
      struct stat st;
      if (stat(jobs[j].name, &st) == 0 && S_ISREG(st.st_mode)) sizes[j] = st.st_size;
    }
  });
  return sizes;
}

// The pieces of the jobs: big regular files in stretches, the rest whole.
std::vector<Piece> Plan(const std::vector<LogJob>& jobs, size_t threads) {
  std::vector<Piece> pieces;
  const std::vector<int64_t> sizes = RegularSizes(jobs, threads);
  for (size_t j = 0; j < jobs.size(); ++j) {
    const bool regular = sizes[j] >= 0;
    int fd = -1;
    if (sizes[j] >= g_splitAt) fd = open(jobs[j].name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      pieces.push_back({j, {}, false, regular});
      continue;
    }
    const int64_t size = sizes[j];
    const std::vector<std::pair<int64_t, int64_t>> marks = FindBoundaries(fd, size, threads);
    ::close(fd);
    if (marks.empty() || pieces.size() + marks.size() + 1 > StretchLines::kMostStretches) {
      pieces.push_back({j, {}, false, regular});
      continue;
    }
    int64_t from = 0;
    for (size_t k = 0; k <= marks.size(); ++k) {
      Piece p{j, {}, true, regular};
      p.part.lineTag = StretchLines::Tag(pieces.size());
      p.part.from = from;
      p.part.logSize = size;
      if (k < marks.size()) {
        p.part.to = marks[k].second;  // the boundary line belongs to both stretches
        p.part.boundary = marks[k].first;
        from = marks[k].first;
      } else {
        p.part.to = size;
      }
      pieces.push_back(p);
    }
  }
  return pieces;
}

// The analysis of a piece apart, on the calling thread (a helper's, or the joining one's). Memory running out
// there is not reported: the piece comes back failed (or NULL when not even its record could be made) and its
// log is analysed again as usual, where running out is reported.
std::unique_ptr<Apart> AnalyseApart(const LogJob& job, const Piece& piece) {
  std::unique_ptr<Apart> log;
  try {
    log = std::make_unique<Apart>(job);
    if (piece.split) {
      log->part = piece.part;
      log->code = ScanPartApart(&log->boards, log->settings, job.name, &log->part, &log->events);
    } else {
      log->code = piece.regular ? ScanLogApart(&log->boards, log->settings, job.name, &log->events) : -1;
    }
    // The log's start is classified here, on this thread, and its bytes go.
    if (!piece.split || piece.part.from == 0) log->start = ClassifyLogStart(log->firstBytes);
    log->firstBytes = std::string();
  } catch (const std::bad_alloc&) {
    if (log) log->code = -1;
  }
  return log;
}

// Pieces analysed apart on a few threads, a bounded number ahead of the one being joined.
class Workers {
 public:
  Workers(const std::vector<LogJob>& jobs, const std::vector<Piece>& pieces, size_t want)
      : jobs_(jobs), pieces_(pieces), done_(pieces.size()), finished_(pieces.size()), want_(want) {}
  ~Workers() { stop(); }

  bool start() {
    // Two pieces a thread: pieces take unequal times, and with one each the threads stood idle
    // while the join waited for a slow one.
    ahead_ = 2 * want_ + 2;
    // A stretch of a big log makes far more records than a day's log, and those of the stretches
    // begun ahead stand beside the ones they will replace: fewer of them are begun ahead.
    stretchesAhead_ = want_ + 4;
    try {
      team_ = std::make_unique<cpus::Team>(
          static_cast<unsigned>(want_), [](void* self, unsigned) { static_cast<Workers*>(self)->run(); },
          this);
    } catch (const std::bad_alloc&) {
      return false;
    }
    // Joining a piece takes this thread about an eighth of what analysing one takes a helper: with
    // a few helpers the analysis keeps the join waiting, and this thread analyses pieces too;
    // with more, a piece begun here would keep the join, and every helper, waiting for it.
    analyseHere_ = team_->started() < kHelpersOutpacingTheJoin;
    return team_->started() > 0;
  }
  // The analysis of piece i, once it is done. While it is not, this thread analyses piece i when
  // no helper has begun it, or, with few helpers, the next piece not begun, if any may be: the
  // pieces of a big log are all needed before its join.
  std::unique_ptr<Apart> take(size_t i) {
    std::unique_lock<std::mutex> lock(m_);
    while (!finished_[i]) {
      if ((analyseHere_ || next_ == i) && mayBegin()) {
        const size_t j = next_++;
        lock.unlock();
        std::unique_ptr<Apart> log = AnalyseApart(jobs_[pieces_[j].job], pieces_[j]);
        lock.lock();
        finished_[j] = 1;
        done_[j] = std::move(log);
        continue;
      }
      done_cv_.wait(lock);
    }
    joined_ = i + 1;
    room_cv_.notify_one();  // one more piece may be begun
    return std::move(done_[i]);
  }
  // A piece joined, whose records all went to the reader's boards: what is left of it (its boards,
  // its events) is freed on a thread of the pool, before its next piece, and not on the joining
  // thread, which every log waits for.
  void discard(std::unique_ptr<Apart> joined) {
    std::lock_guard<std::mutex> lock(m_);
    try {
      discarded_.push_back(std::move(joined));
    } catch (const std::bad_alloc&) {
      // Freed here then (`joined` still holds it).
    }
  }
  void stop() {
    {
      std::lock_guard<std::mutex> lock(m_);
      stopped_ = true;
    }
    room_cv_.notify_all();
    team_.reset();
  }

 private:
  // Whether the next piece may be begun (under m_).
  bool mayBegin() const {
    return next_ < pieces_.size() && next_ < joined_ + (pieces_[next_].split ? stretchesAhead_ : ahead_);
  }
  void run() {
    for (;;) {
      size_t i;
      std::vector<std::unique_ptr<Apart>> joined;
      {
        std::unique_lock<std::mutex> lock(m_);
        room_cv_.wait(lock, [&] { return stopped_ || next_ >= pieces_.size() || mayBegin(); });
        if (stopped_ || next_ >= pieces_.size()) return;
        i = next_++;
        joined.swap(discarded_);
      }
      joined.clear();
      std::unique_ptr<Apart> log = AnalyseApart(jobs_[pieces_[i].job], pieces_[i]);
      std::lock_guard<std::mutex> lock(m_);
      finished_[i] = 1;
      done_[i] = std::move(log);
      done_cv_.notify_one();  // only the joining thread waits for it
    }
  }

  const std::vector<LogJob>& jobs_;
  const std::vector<Piece>& pieces_;
  std::vector<std::unique_ptr<Apart>> done_;
  std::vector<std::unique_ptr<Apart>> discarded_;  // freed by the next thread to begin a piece
  std::vector<char> finished_;                     // set with done_: a NULL piece ran out of memory
  size_t want_;
  std::unique_ptr<cpus::Team> team_;  // the threads running run()
  std::mutex m_;
  // Waited on by the joining thread for a piece, and by the threads for room to begin one: apart,
  // so that neither wakes the others for nothing.
  std::condition_variable done_cv_, room_cv_;
  // From this many helpers on, pieces are done faster than one thread joins them (measured with
  // 1 to 9 helpers: with 5 or fewer, this thread analysing pieces was faster).
  static constexpr unsigned kHelpersOutpacingTheJoin = 6;
  size_t next_ = 0, joined_ = 0, ahead_ = 2, stretchesAhead_ = 2;
  bool analyseHere_ = true;  // this thread analyses pieces besides the one it joins next
  bool stopped_ = false;
};

// The stretches of a big log, pieces [first, end), joined in order as each is done: the
// records of the stretches waiting are all that is kept beyond the reader's. A stretch that begins
// inside a stretch the analysis passes over is analysed again so; from one whose end line did not
// close what was open (it was read as a line of a header), or that fails, the log's analysis goes
// on in the usual way to its end; the stretches after a Ctrl-Z are not in the log. 0, or the code
// of the log's failure.
int JoinStretches(BoardList* boards, Workers& workers, const std::vector<Piece>& pieces, size_t first,
                  size_t end, const LogJob& job, BoardNumbers& numbers, StretchLines& lines,
                  std::optional<LogStart>* start) {
  auto drop = [&](size_t from) {
    for (size_t k = from; k < end; ++k) workers.take(k);
  };
  int64_t base = 0;       // lines before the stretch
  bool ignoring = false;  // the stretch begins inside a stretch passed over
  for (size_t k = first; k < end; ++k) {
    std::unique_ptr<Apart> part = workers.take(k);
    if (part && k == first && start) *start = part->start;
    if (ignoring) {
      ++g_counts.again;
      Piece again = pieces[k];
      again.part.startIgnoring = true;
      part = AnalyseApart(job, again);
    }
    const bool last = k + 1 == end;
    // NULL: memory ran out for the stretch on its thread.
    if (!part || part->code != 0 || part->events.reported ||
        (!last && part->part.reached && !part->part.synced && !part->part.ignoring)) {
      ++g_counts.asUsual;
      part.reset();
      LogPart rest = pieces[k].part;
      rest.to = rest.logSize;
      rest.boundary = -1;
      rest.startIgnoring = ignoring;
      rest.linesBefore = base;
      rest.lineTag = 0;  // analysed as usual: its lines are numbered from the log's start
      rest.continues = k != first;
      int code = AnalyseAsUsual(boards, job, &numbers, k == first ? start : nullptr, &rest);
      drop(k + 1);
      return code;
    }
    const LogPart p = part->part;
    const bool endsHere = last || !p.reached;
    lines.setBefore(p, base);
    if (int code = Join(boards, *part, job, numbers, base, k == first, endsHere)) return code;
    ++g_counts.joined;
    workers.discard(std::move(part));
    article_pool::Share();  // the room of the records replaced, for the stretches being analysed
    if (endsHere) {
      if (!last) ++g_counts.endedEarly;
      drop(k + 1);
      return 0;
    }
    base += p.boundaryLineNo - 1;
    ignoring = p.ignoring;
  }
  return 0;
}

// A whole log, piece `piece`, joined once it is done. A log that failed or reported on its thread,
// or that is not a regular file, is analysed again as usual, which fails and reports alike. 0, or
// the code of the log's failure.
int JoinWholeLog(BoardList* boards, Workers& workers, size_t piece, const LogJob& job, BoardNumbers& numbers,
                 std::optional<LogStart>* start) {
  std::unique_ptr<Apart> log = workers.take(piece);
  if (!log || log->code != 0 || log->events.reported) {
    log.reset();
    return AnalyseAsUsual(boards, job, &numbers, start);
  }
  const int code = Join(boards, *log, job, numbers);
  if (start) *start = log->start;
  if (code == 0) workers.discard(std::move(log));
  log.reset();
  article_pool::Share();  // the room of the records replaced, for the logs being analysed
  return code;
}

int AnalyseAll(BoardList* boards, std::vector<const char*>* logFiles, const std::vector<LogJob>& jobs,
               bool announce, LogStarts* starts) {
  if (starts) starts->assign(jobs.size(), std::nullopt);
  // The log being read is a line that stays; the status line shows how far it got.
  auto begin = [&](const LogJob& job) {
    if (announce) {
      progress::PutLocal(job.name);
      progress::Put(" : 解析中...\n");
      progress::FlushSoon();
    }
    logFiles->push_back(job.name);
  };
  auto end = [&] {
    progress::ClearStatus();
    progress::FlushSoon();
  };
  BoardNumbers numbers;
  // With allocations that may fail (tests), the checks must come in the order of one log after
  // another.
  // Up to twelve helpers: on fifteen processors here, twelve analysed a 100 MB log a fifth faster
  // than eight, and fourteen no faster than twelve.
  const size_t threads = mem::Unlimited() ? cpus::Helpers(~0ul, 12) : 0;
  const std::vector<Piece> pieces = Plan(jobs, threads);
  // Each thread's heap grows in steps that change the mapping, which stops the page faults of
  // every other thread while it does: larger steps, far fewer stops.
  if (pieces.size() >= 2 && threads > 0) mallopt(M_TOP_PAD, 8 << 20);
  Workers workers(jobs, pieces, std::min(threads, pieces.size()));
  if (pieces.size() < 2 || threads == 0 || !workers.start()) {
    for (size_t i = 0; i < jobs.size(); ++i) {
      const LogJob& job = jobs[i];
      begin(job);
      int code = AnalyseAsUsual(boards, job, &numbers, StartOf(starts, i));
      end();
      if (code != 0) return code;
    }
    return 0;
  }
  // However the joining ends, the articles joined name their boards.
  StretchLines lines(pieces.size());
  struct Pointing {
    BoardList* boards;
    const StretchLines& lines;
    ~Pointing() { PointAtBoards(boards, lines); }
  } pointing{boards, lines};
  for (size_t i = 0, next = 0; i < jobs.size(); ++i) {
    begin(jobs[i]);
    const size_t first = next;
    while (next < pieces.size() && pieces[next].job == i) ++next;
    int code;
    if (pieces[first].split) {
      code = JoinStretches(boards, workers, pieces, first, next, jobs[i], numbers, lines, StartOf(starts, i));
    } else {
      code = JoinWholeLog(boards, workers, first, jobs[i], numbers, StartOf(starts, i));
    }
    end();
    if (code != 0) return code;
  }
  return 0;
}

}  // namespace

SplitCounts LastSplitCounts() { return g_counts; }

void SetSplitSizes(int64_t from, int64_t stretch) {
  g_splitAt = from > 0 ? from : 8 << 20;
  g_stretch = stretch > 0 ? stretch : 2 << 20;
}

int AnalyseLogs(BoardList* boards, std::vector<const char*>* logFiles, const std::vector<LogJob>& jobs,
                bool announce, LogStarts* starts) {
  g_counts = SplitCounts();
  // What the progress gathered is written however the analysis ends.
  struct Progress {
    Progress() { progress::BeginAnalysis(); }
    ~Progress() {
      try {
        progress::EndAnalysis();
      } catch (const std::bad_alloc&) {
        // Nothing more can be said then.
      }
    }
  } shown;
  int code = AnalyseAll(boards, logFiles, jobs, announce, starts);
  article_pool::Trim();  // no thread is left making records
  return code;
}
