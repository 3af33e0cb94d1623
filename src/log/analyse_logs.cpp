// Logs analysed at once: each on a thread of its own into boards of its own, then joined to the
// reader's boards in the logs' order. What a log's analysis cannot know of the logs before it
// (whether they hold a number it shows, how many free-board visits they had) it leaves as events
// at their place in its captured progress; joining settles them there, as the analysis of one
// log after another would have.
#include "log/analyse_logs.h"

#include <sys/stat.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "log/article_pool.h"
#include "log/number_index.h"
#include "log/log_scanner.h"
#include "log/progress.h"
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

// ScanLog on the reader's boards with the job's options.
int AnalyseAsUsual(BoardList* boards, const LogJob& job, BoardNumbers* numbers) {
  AttentionList attention(job.attention);
  return ScanLog(boards, ScanSettings{job.flags, attention.head()}, job.name, numbers);
}

// A log analysed apart: its boards, its captured progress and its events.
struct Apart {
  explicit Apart(const LogJob& job) : attention(job.attention), settings{job.flags, attention.head()} {}
  ~Apart() { FreeBoards(&boards); }
  AttentionList attention;
  ScanSettings settings;
  BoardList boards;
  LogEvents events;
  int code = 0;
};

// The log's boards join the reader's in the order the log named them, its events are settled at
// their place in its progress, and its articles follow the reader's board by board.
int Join(BoardList* boards, Apart& log, const LogJob& job, BoardNumbers& numbers) {
  std::unordered_map<const Board*, Board*> to;
  for (Board* own = log.boards.firstBoard; own; own = own->next) {
    Board* b = FindOrAddBoard(own->name, boards);
    if (!b) return 251;
    to[own] = b;
  }
  // Free-board visits are numbered on from those of the logs before.
  for (Board* own = log.boards.firstBoard; own; own = own->next) {
    if (!(own->flags & BoardFreePost)) continue;
    const int32_t before = to[own]->articleCount;
    for (Article* a = own->firstArticle; a; a = a->next) a->number += before;
  }
  progress::BeginLog();
  for (const LogEvents::Event& e : log.events.events) {
    if (e.kind == LogEvents::Duplicate) {
      progress::Duplicate(job.name, e.lineNo, e.number, job.flags);
      continue;
    }
    Board* b = to[e.board];
    NumberIndex& known = numbers.of(b);
    if (Article* dup = known.find(e.number)) {
      progress::Duplicate(job.name, e.lineNo, e.number, job.flags);
      --b->articleCount;
      known.erase(e.number);
      RemoveArticle(&b->firstArticle, &b->lastArticle, dup);
    }
  }
  progress::EndLog(job.name);
  for (Board* own = log.boards.firstBoard; own; own = own->next) {
    Board* b = to[own];
    NumberIndex* known = numbers.made(b);
    for (Article* a = own->firstArticle; a; a = a->next) {
      a->board = b;
      if (known) known->add(a);
    }
    if (own->firstArticle) {
      own->firstArticle->prev = b->lastArticle;
      if (b->lastArticle) b->lastArticle->next = own->firstArticle;
      else b->firstArticle = own->firstArticle;
      b->lastArticle = own->lastArticle;
    }
    b->articleCount += own->articleCount;
    b->flags |= own->flags;
    if (own->lastArticle) progress::Status(own->lastArticle, job.flags);
    own->firstArticle = own->lastArticle = nullptr;
  }
  return 0;
}

// Logs analysed apart on a few threads, a bounded number ahead of the one being joined.
class Workers {
 public:
  explicit Workers(const std::vector<LogJob>& jobs) : jobs_(jobs), done_(jobs.size()) {}
  ~Workers() { stop(); }

  bool start() {
    const size_t want = cpus::Helpers(jobs_.size(), 8);
    ahead_ = 2 * want;
    for (size_t k = 0; k < want; ++k) {
      try {
        threads_.emplace_back([this] { run(); });
      } catch (const std::system_error&) {
        break;
      }
    }
    return !threads_.empty();
  }
  // The analysis of log i, once it is done.
  std::unique_ptr<Apart> take(size_t i) {
    std::unique_lock<std::mutex> lock(m_);
    done_cv_.wait(lock, [&] { return done_[i] != nullptr; });
    joined_ = i + 1;
    room_cv_.notify_one();  // one more log may be begun
    return std::move(done_[i]);
  }
  void stop() {
    {
      std::lock_guard<std::mutex> lock(m_);
      stopped_ = true;
    }
    room_cv_.notify_all();
    for (std::thread& t : threads_) t.join();
    threads_.clear();
  }

 private:
  void run() {
    for (;;) {
      size_t i;
      {
        std::unique_lock<std::mutex> lock(m_);
        room_cv_.wait(lock, [&] { return stopped_ || next_ >= jobs_.size() || next_ < joined_ + ahead_; });
        if (stopped_ || next_ >= jobs_.size()) return;
        i = next_++;
      }
      auto log = std::make_unique<Apart>(jobs_[i]);
      // Only a regular file is read ahead: opening a FIFO would wait for its writer and take what
      // it writes from the analysis that counts.
      struct stat st;
      if (stat(jobs_[i].name, &st) == 0 && S_ISREG(st.st_mode))
        log->code = ScanLogApart(&log->boards, log->settings, jobs_[i].name, &log->events);
      else
        log->code = -1;
      std::lock_guard<std::mutex> lock(m_);
      done_[i] = std::move(log);
      done_cv_.notify_one();  // only the joining thread waits for it
    }
  }

  const std::vector<LogJob>& jobs_;
  std::vector<std::unique_ptr<Apart>> done_;
  std::vector<std::thread> threads_;
  std::mutex m_;
  // Waited on by the joining thread for a log, and by the threads for room to begin one: apart,
  // so that neither wakes the others for nothing.
  std::condition_variable done_cv_, room_cv_;
  size_t next_ = 0, joined_ = 0, ahead_ = 2;
  bool stopped_ = false;
};

int AnalyseAll(BoardList* boards, std::vector<const char*>* logFiles, const std::vector<LogJob>& jobs,
               bool announce) {
  // The log being read is a line that stays; the status line shows how far it got.
  auto begin = [&](const LogJob& job) {
    if (announce) {
      progress::PutLocal(job.name);
      progress::Put(" : 解析中...\n");
      progress::Flush();
    }
    logFiles->push_back(job.name);
  };
  auto end = [&] {
    progress::ClearStatus();
    progress::Flush();
  };
  BoardNumbers numbers;
  // With allocations that may fail (tests), the checks must come in the order of one log after
  // another.
  Workers workers(jobs);
  if (jobs.size() < 2 || !mem::Unlimited() || !workers.start()) {
    for (const LogJob& job : jobs) {
      begin(job);
      int code = AnalyseAsUsual(boards, job, &numbers);
      end();
      if (code != 0) return code;
    }
    return 0;
  }
  for (size_t i = 0; i < jobs.size(); ++i) {
    begin(jobs[i]);
    std::unique_ptr<Apart> log = workers.take(i);
    int code;
    if (log->code != 0 || log->events.reported) {
      // A log that fails or reports, or that is not a regular file, is analysed as usual, which
      // fails and reports alike.
      log.reset();
      code = AnalyseAsUsual(boards, jobs[i], &numbers);
    } else {
      code = Join(boards, *log, jobs[i], numbers);
      log.reset();
      article_pool::Share();  // the room of the records replaced, for the logs being analysed
    }
    end();
    if (code != 0) return code;
  }
  return 0;
}

}  // namespace

int AnalyseLogs(BoardList* boards, std::vector<const char*>* logFiles, const std::vector<LogJob>& jobs,
                bool announce) {
  int code = AnalyseAll(boards, logFiles, jobs, announce);
  article_pool::Trim();  // no thread is left making records
  return code;
}
