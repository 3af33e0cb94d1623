// The resume file: the reading state (flags of every article, the board and article open) kept
// from one run to the next. X writes it; the next start reads it back before the reader opens.
#include "output/resume_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/context.h"
#include "log/board_walks.h"
#include "log/progress.h"
#include "output/save_articles.h"
#include "platform/cpus.h"
#include "platform/signal_cleanup.h"
#include "platform/text.h"
#include "screen/keep_screen_state.h"
#include "screen/menu.h"
#include "screen/panes.h"

namespace {

constexpr char TimePrefix[] = "レジューム実行日時＝";
constexpr char BoundaryLine[] = "●●●●●●●●●●ボード境界●●●●●●●●●●";

// Bits that describe this run's analysis (thread roots, the tree builder's and the chainer's
// marks) and not the reader's state: taking them from an older analysis would break the threads.
constexpr uint16_t AnalysisBits = ArticleChainSpare | ArticleInTree | ArticleRoot;

std::string ShownName() { return text::ForDisplay(ResumeFileName()); }

void ShowFileError(ReaderContext* rc, int err) { FileErrorPane(rc, ResumeFileName(), err); }

// Writes all of `s` to fd; false with errno set.
bool WriteAll(int fd, const std::string& s) {
  const char* p = s.data();
  size_t left = s.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

// The temporary file the resume file is written to before it takes the name: a write that fails
// midway leaves neither a half file nor the temporary one, and an older resume file stays whole.
class TempFile {
 public:
  bool create() {
    path_ = std::string(ResumeFileName()) + ".XXXXXX";
    // A signal while it is written (X, then the terminal closed) must not leave it behind.
    fd_ = signal_cleanup::CreateTemporary(path_.data(), O_CLOEXEC);
    if (fd_ < 0) path_.clear();
    return fd_ >= 0;
  }
  ~TempFile() { discard(); }
  // Buffered writes: one write call per block keeps a large board list quick.
  bool put(const std::string& s) {
    buffer_ += s;
    return buffer_.size() < 65536 || flush();
  }
  bool flush() {
    bool ok = WriteAll(fd_, buffer_);
    buffer_.clear();
    return ok || failed();
  }
  // Everything written, on the disk, read-only, and under the real name.
  bool commit() {
    if (!flush() || fsync(fd_) != 0) return failed();
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) return failed();
    if (chmod(path_.c_str(), 0444) != 0) return failed();
    if (rename(path_.c_str(), ResumeFileName()) != 0) return failed();
    signal_cleanup::Forget();
    path_.clear();
    return true;
  }
  // The error of the first step that failed (the screen work in between may change errno).
  int error() const { return error_; }
  void discard() {
    int err = errno;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!path_.empty()) {
      unlink(path_.c_str());
      signal_cleanup::Forget();
    }
    path_.clear();
    errno = err;
  }

 private:
  bool failed() {
    if (error_ == 0) error_ = errno ? errno : EIO;
    return false;
  }
  std::string path_;
  std::string buffer_;
  int fd_ = -1;
  int error_ = 0;
};

std::string Line(const std::string& s) { return s + "\r\n"; }

}  // namespace

const char* ResumeFileName() {
  // "(__)｡zZ.｡zZ" in Shift-JIS, as the host side names it, given to the file system in the
  // locale's character set.
  static const std::string name = text::ToLocale("(__)｡zZ.｡zZ");
  return name.c_str();
}

int WriteResumeFile(ReaderContext* rc, ResumeFrom from) {
  // The question's menu sets the open menu, the selected data and the last key; the screen
  // that called sees its own again.
  KeepScreenState keep(rc, KeepMenu | KeepSelected | KeepLastKey);
  const bool inViewer = from == ResumeFrom::Viewer;
  const bool inTree = from == ResumeFrom::ThreadTree;

  if (!AskYesNo(rc, " レジューム処理 ", " 実      行 ", " キャンセル ")) return 1;

  TempFile file;
  if (!file.create()) {
    ShowFileError(rc, errno);
    return 2;
  }

  time_t now = con::now();
  struct tm t {};
  localtime_r(&now, &t);
  std::string head = Line(text::Format("%s%02d/%02d/%02d,%02d:%02d:%02d", TimePrefix, t.tm_year, t.tm_mon + 1,
                                       t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec));
  const Board* openBoard = nullptr;
  if (inViewer || inTree) openBoard = rc->currentArticle ? rc->currentArticle->board : rc->currentBoard;
  head += Line(openBoard ? openBoard->name : std::string());
  head += Line(inViewer && rc->currentArticle ? std::to_string(rc->currentArticle->number) : std::string());
  bool ok = file.put(head);

  {
    ProgressPane pane(rc);
    if (!pane.open()) return 2;  // the pane has said why; the temporary file goes
    for (const Board* b = rc->firstBoard; b && ok; b = b->next) {
      pane.board(b->name);
      if (!b->firstArticle) continue;
      ok = file.put(Line(BoundaryLine)) && file.put(Line(b->name));
      for (const Article* a = b->firstArticle; a && ok; a = a->next) {
        pane.article(a->number, a->flags);
        ok = file.put(
            Line(text::Format("%d,%04x", static_cast<int>(a->number), static_cast<unsigned>(a->flags))));
      }
    }
  }
  if (!ok || !file.commit()) {
    file.discard();
    ShowFileError(rc, file.error());
    return 2;
  }
  rc->flags |= FlagResume;
  return 0;
}

namespace {

// What reading the file tells the console. Lines go out in order, the progress on stdout; what
// must stay readable after the program ended at once (it then leaves the alternate screen) goes to
// stderr, which is shown again on the main screen. The numbers taken may go by on the analysis'
// status line, which is taken off before any line.
void StatusOff() {
  progress::ClearStatus();
  progress::Flush();
}
void Say(const std::string& cp932) {
  StatusOff();
  text::Out(cp932);
}
void Complain(const std::string& cp932) {
  StatusOff();
  text::Err(cp932);
}
// Whatever way the reading ends, the status line is gone.
struct StatusOffAtTheEnd {
  ~StatusOffAtTheEnd() { StatusOff(); }
};

void ComplainFile(int err) {
  Complain(text::Format("%s : %s\n", ShownName().c_str(), text::ErrorText(err).c_str()));
}

// The six numbers of line 1; false when the line does not hold them.
bool ReadTimeLine(const std::string& line, int out[6]) {
  size_t n = sizeof TimePrefix - 1;
  if (line.compare(0, n, TimePrefix) != 0) return false;
  return sscanf(line.c_str() + n, "%d/%d/%d,%d:%d:%d", &out[0], &out[1], &out[2], &out[3], &out[4],
                &out[5]) == 6;
}

// A board's articles with their numbers, in list order.
using ArticlesByPlace = std::vector<std::pair<int32_t, Article*>>;

ArticlesByPlace ListOf(const Board* b) {
  ArticlesByPlace listed;
  for (Article* a = b->firstArticle; a; a = a->next) listed.emplace_back(a->number, a);
  return listed;
}

// The same for every board, on a few threads each walking several lists in turns: the walk of one
// list waits on a cache miss a record, and a year of calls has hundreds of thousands.
std::vector<ArticlesByPlace> ListsOf(const std::vector<Board*>& boards) {
  std::vector<ArticlesByPlace> lists(boards.size());
  for (size_t i = 0; i < boards.size(); ++i)
    lists[i].reserve(static_cast<size_t>(std::max(boards[i]->articleCount, 0)));
  WalkBoards(boards, true, [&](size_t i, Article* a) { lists[i].emplace_back(a->number, a); });
  return lists;
}

// The articles of one board by number, each number's articles in list order, so that the k-th
// line of a number goes to the k-th article of that number (several mails of one sender share it).
// Their places in the list in number order, with a run for each number: a board of a year of calls
// has hundreds of thousands of articles, and a map of lists took longer to make than the file to
// read.
class NumberedArticles {
 public:
  static constexpr uint32_t kNone = UINT32_MAX;
  explicit NumberedArticles(const ArticlesByPlace& listed) {
    places_.resize(listed.size());
    for (uint32_t i = 0; i < places_.size(); ++i) places_[i] = i;
    // Sorted boards are in number order already; the stable sort keeps a number's list order.
    auto lower = [&](uint32_t x, uint32_t y) { return listed[x].first < listed[y].first; };
    if (!std::is_sorted(places_.begin(), places_.end(), lower))
      std::stable_sort(places_.begin(), places_.end(), lower);
    for (uint32_t k = 0; k < places_.size(); ++k) {
      const int32_t number = listed[places_[k]].first;
      if (runs_.empty() || runs_.back().number != number) runs_.push_back({number, k, 0, 0});
      ++runs_.back().count;
    }
  }
  // The place in the list of the next article of that number, kNone when there is none left.
  uint32_t next(int32_t number) {
    Run* run = find(number);
    if (!run || run->used == run->count) return kNone;
    return places_[run->first + run->used++];
  }

 private:
  struct Run {
    int32_t number;
    uint32_t first, count, used;  // where its articles begin, how many, how many were given
  };
  Run* find(int32_t number) {
    // The lines X wrote follow the list: the number asked for last, or the next one.
    for (size_t i = last_; i < runs_.size() && i <= last_ + 1; ++i)
      if (runs_[i].number == number) return &runs_[last_ = i];
    auto it = std::lower_bound(runs_.begin(), runs_.end(), number,
                               [](const Run& r, int32_t n) { return r.number < n; });
    if (it == runs_.end() || it->number != number) return nullptr;
    last_ = static_cast<size_t>(it - runs_.begin());
    return &*it;
  }
  std::vector<uint32_t> places_;
  std::vector<Run> runs_;
  size_t last_ = 0;
};

// The flag words the lines give each board's articles, gathered by their places in the list and
// put on once the file is read. A record is a cache miss: ORed in line by line, a year of calls'
// words took longer than reading the lines did; a few threads, a board each at a time and fetching
// records ahead, put them on in a fraction of that, and articles given no bit are not touched.
class FlagWords {
 public:
  explicit FlagWords(const std::vector<ArticlesByPlace>& lists) : lists_(lists), words_(lists.size()) {}
  void add(size_t board, uint32_t place, uint16_t word) {
    std::vector<uint16_t>& words = words_[board];
    if (words.empty()) words.resize(lists_[board].size());
    words[place] |= word;
  }
  void putOn() {
    constexpr size_t kAhead = 16;
    std::atomic<size_t> next{0};
    cpus::RunShared(cpus::Helpers(words_.size(), 8), [&](unsigned) {
      for (size_t b; (b = next++) < words_.size();) {
        const std::vector<uint16_t>& words = words_[b];
        const ArticlesByPlace& listed = lists_[b];
        for (size_t i = 0; i < words.size(); ++i) {
          if (i + kAhead < words.size() && words[i + kAhead])
            __builtin_prefetch(&listed[i + kAhead].second->flags, 1);
          if (words[i]) listed[i].second->flags |= words[i];
        }
      }
    });
    words_.assign(words_.size(), {});
  }

 private:
  const std::vector<ArticlesByPlace>& lists_;
  std::vector<std::vector<uint16_t>> words_;
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// An article line, "number,flags". The form X writes (a number of up to nine digits, four hex
// digits) is read directly; any other goes through sscanf, so that it reads as it always did
// (signs, blanks, "0x", numbers past the int's range). False when it holds no two values.
bool ReadArticleLine(const std::string& line, int32_t* number, uint16_t* word) {
  const char* p = line.c_str();
  size_t digits = 0;
  int64_t n = 0;  // ten digits at most, so that a tenth (sscanf's case) is seen
  while (digits < 10 && p[digits] >= '0' && p[digits] <= '9') n = n * 10 + (p[digits++] - '0');
  if (digits >= 1 && digits <= 9 && p[digits] == ',') {
    const char* hex = p + digits + 1;
    unsigned w = 0;
    int k = 0;
    for (int v; k < 4 && (v = HexDigit(hex[k])) >= 0; ++k) w = w << 4 | static_cast<unsigned>(v);
    if (k == 4) {
      *number = static_cast<int32_t>(n);
      *word = static_cast<uint16_t>(w);
      return true;
    }
  }
  int scannedNumber = 0;
  unsigned scannedWord = 0;
  if (sscanf(p, "%d,%4x", &scannedNumber, &scannedWord) < 2) return false;
  *number = static_cast<int32_t>(scannedNumber);
  *word = static_cast<uint16_t>(scannedWord);
  return true;
}

// The lines of the resume file as DOS text (every CR dropped, a Ctrl-Z ends the file), read in
// blocks. A line is kept up to a bound far above any board name; the rest of a longer one is
// passed over (such a line names nothing that is there).
class ResumeLines {
 public:
  explicit ResumeLines(int fd) : fd_(fd) {}
  ~ResumeLines() { close(); }
  ResumeLines(const ResumeLines&) = delete;
  ResumeLines& operator=(const ResumeLines&) = delete;
  // The next line; false at the end of the file or on a read error (error() then).
  bool next(std::string* line) {
    line->clear();
    for (;;) {
      // A last line without its line end counts unless nothing but CRs was there.
      if (pos_ == end_ && !fill()) return !line->empty();
      const char* b = buf_ + pos_;
      const char* lf = static_cast<const char*>(memchr(b, '\n', end_ - pos_));
      const char* e = lf ? lf : buf_ + end_;
      for (const char* q = b; q < e && line->size() < kMaxLine;) {
        const char* cr = static_cast<const char*>(memchr(q, '\r', static_cast<size_t>(e - q)));
        const char* stop = cr ? cr : e;
        line->append(q, std::min(static_cast<size_t>(stop - q), kMaxLine - line->size()));
        q = cr ? cr + 1 : e;
      }
      pos_ = static_cast<size_t>(e - buf_) + (lf ? 1 : 0);
      if (lf) return true;
    }
  }
  int error() const { return err_; }
  // False with errno set when closing failed.
  bool close() {
    int fd = fd_;
    fd_ = -1;
    return fd < 0 || ::close(fd) == 0;
  }

 private:
  static constexpr size_t kMaxLine = 1 << 21;
  bool fill() {
    if (eof_) return false;
    ssize_t got;
    do got = read(fd_, buf_, sizeof buf_);
    while (got < 0 && errno == EINTR);
    if (got <= 0) {
      if (got < 0) err_ = errno;
      eof_ = true;
      return false;
    }
    pos_ = 0;
    end_ = static_cast<size_t>(got);
    if (const void* z = memchr(buf_, 0x1A, end_)) {
      end_ = static_cast<size_t>(static_cast<const char*>(z) - buf_);
      eof_ = true;
    }
    return end_ > 0;
  }
  int fd_;
  char buf_[65536];
  size_t pos_ = 0, end_ = 0;
  bool eof_ = false;
  int err_ = 0;
};

// Messages of one kind: the first few are told, the rest counted.
class Repeats {
 public:
  explicit Repeats(const char* what) : what_(what) {}
  bool tell() { return ++count_ <= kTold; }
  std::string summary() const {
    if (count_ <= kTold) return std::string();
    return text::Format("\n%s : ほか %lld 件\n", what_, count_ - kTold);
  }

 private:
  static constexpr long long kTold = 30;
  const char* what_;
  long long count_ = 0;
};

// The first three lines: when the file was written, and the board and article open then.
struct ResumeHead {
  int when[6] = {};
  std::string board;
  int article = 0;
};

// 0, or the number of the first of those lines that is not what it should be (1: the time,
// 2: the article), as the start-up reports it.
int ReadHead(const std::string first[3], ResumeHead* head) {
  if (!ReadTimeLine(first[0], head->when)) return 1;
  head->board = first[1];
  if (!first[2].empty() && sscanf(first[2].c_str(), "%d", &head->article) != 1) return 2;
  return 0;
}

// The lines after the first three. `board(name)` tells whether a board of that name is there and
// makes it the one the lines after it go to; the lines of a board that is not there are passed
// over unread. `article(number, word)` takes each line of a board that is. Returns 0 at the end of
// the file (file.error() tells whether all of it was read), or 3 at a line among a board's
// articles that is none, with nothing after it read.
template <typename TakeBoard, typename TakeArticle>
int ReadBoards(ResumeLines& file, TakeBoard&& board, TakeArticle&& article) {
  // Its length is compared first: an article line is far shorter.
  constexpr std::string_view boundary = BoundaryLine;
  enum class State { SeekBoard, BoardName, Articles } state = State::SeekBoard;
  std::string line;
  while (file.next(&line)) {
    switch (state) {
      case State::SeekBoard:
        if (line == boundary) state = State::BoardName;
        break;
      case State::BoardName:
        state = board(line) ? State::Articles : State::SeekBoard;
        break;
      case State::Articles: {
        if (line == boundary) {
          state = State::BoardName;
          break;
        }
        int32_t number = 0;
        uint16_t word = 0;
        if (!ReadArticleLine(line, &number, &word)) return 3;
        article(number, word);
        break;
      }
    }
  }
  return 0;
}

// The board list, and the place there of the first board of each name, as the list would be
// searched.
struct BoardsByName {
  std::vector<Board*> list;
  std::unordered_map<std::string_view, size_t> places;
  explicit BoardsByName(Board* first) {
    for (Board* b = first; b; b = b->next) {
      places.emplace(b->name, list.size());
      list.push_back(b);
    }
  }
  // SIZE_MAX when no board has that name.
  size_t find(const std::string& name) const {
    auto it = places.find(name);
    return it == places.end() ? SIZE_MAX : it->second;
  }
};

}  // namespace

int ApplyResumeFile(ReaderContext* rc) {
  const char* name = ResumeFileName();
  // Opened first, never through a link and never waiting on a pipe, so the mode change is made on
  // this very file and not on whatever a link of that name points at.
  int fd = open(name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) {
    // Opening is where the mode would have been changed: a file that cannot be reached (a link
    // of that name, no permission) is reported and the reader starts without it.
    if (errno != ENOENT) ComplainFile(errno);
    return 0;
  }
  StatusOffAtTheEnd statusOff;
  int openErr = 0;
  struct stat st {};
  if (fstat(fd, &st) != 0) openErr = errno;
  else if (!S_ISREG(st.st_mode)) openErr = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
  if (openErr == 0 && fchmod(fd, 0644) != 0) {
    ComplainFile(errno);
    close(fd);
    return 0;
  }
  Say("\nレジューム情報の復旧を開始します\n\n");
  if (rc->flags & FlagNoNextBoard) {
    rc->flags &= ~FlagNoNextBoard;
    Say("オプション［-ns］を無効にします\n");
  }
  if (openErr != 0) {
    close(fd);
    ComplainFile(openErr);
    return -1;
  }
  // One line at a time: a resume file of any size is read in the room of a buffer and a line.
  ResumeLines file(fd);
  std::string first[3];
  for (std::string& line : first) {
    if (file.next(&line)) continue;
    file.close();
    ComplainFile(file.error() ? file.error() : ENODATA);  // an empty or cut file cannot give the
    return -1;                                            // time, the board and the article
  }

  auto formatError = [](int n) {
    Complain(text::Format("レジュームデータの形式異常(%d)\n", n));
    return 0;
  };
  ResumeHead head;
  const int badHead = ReadHead(first, &head);
  if (badHead == 1) return formatError(1);
  for (int i = 0; i < 6; ++i) rc->resumeTime[i] = head.when[i];
  rc->resumeBoard = head.board;
  if (badHead != 0) return formatError(badHead);
  rc->resumeArticle = head.article;

  const BoardsByName boards(rc->firstBoard);
  const std::vector<ArticlesByPlace> lists = ListsOf(boards.list);
  std::unique_ptr<NumberedArticles> index;
  size_t indexed = 0;  // the board of the index, its place in the board list
  FlagWords flagWords(lists);
  // On the terminal the numbers taken go by on the status line, as the analysis shows its
  // articles: a year of calls lists hundreds of thousands, and the start waited for the terminal
  // to take them all in. With -v, or into a file, every one is listed.
  const bool numbersAsStatus = !(rc->flags & FlagVerbose) && progress::StatusOnTerminal();
  progress::StatusFromNow();
  // The status line is offered every few articles: the call, cheap as it is, cost more than a
  // line's reading.
  constexpr unsigned kStatusEvery = 16;
  unsigned untilStatus = 1;
  std::string out;  // collected and sent in pieces: a board can have thousands of articles
  auto sendSome = [&out] {
    if (out.size() > 4096) {
      Say(out);
      out.clear();
    }
  };
  // A file made by hand or damaged can name millions of things that are not there: after a few
  // dozen messages of one kind the rest are counted and the count is told at the end.
  Repeats missingBoard("ボード名がありません"), missingArticle("アーティクルがありません");
  auto takeBoard = [&](const std::string& name) {
    sendSome();
    const size_t place = boards.find(name);
    if (place == SIZE_MAX) {
      if (missingBoard.tell()) out += text::Format("\n%s : ボード名がありません\n", name.c_str());
      return false;
    }
    out += text::Format("\nボード名 : %s\n", name.c_str());
    index = std::make_unique<NumberedArticles>(lists[place]);
    indexed = place;
    return true;
  };
  auto takeArticle = [&](int32_t number, uint16_t word) {
    sendSome();
    if (const uint32_t place = index->next(number); place != NumberedArticles::kNone) {
      flagWords.add(indexed, place, word & ~AnalysisBits);
      const Article* a = lists[indexed][place].second;
      if (numbersAsStatus) {
        if (!out.empty()) {  // the lines before it first
          Say(out);
          out.clear();
        }
        if (--untilStatus == 0) {
          untilStatus = kStatusEvery;
          progress::Status(a, rc->flags);
        }
        return;
      }
      char digits[16];
      char* end = std::to_chars(digits, digits + sizeof digits, number).ptr;
      *end++ = ' ';
      out.append(digits, end);
    } else if (missingArticle.tell()) {
      out += text::Format("\n%d : アーティクルがありません\n", number);
    }
  };
  const int bad = ReadBoards(file, takeBoard, takeArticle);
  flagWords.putOn();  // those before a line that is none too
  if (bad) {
    Say(out);
    return formatError(bad);
  }
  for (const Repeats* r : {&missingBoard, &missingArticle}) out += r->summary();
  Say(out);
  if (file.error()) {
    file.close();
    ComplainFile(file.error());
    return -1;
  }
  if (!file.close()) {
    ComplainFile(errno);
    return -3;
  }
  Say("\nレジューム情報の復旧を終了しました\n\n");
  rc->flags |= FlagResume;
  if (unlink(name) != 0) ComplainFile(errno);
  return 0;
}

bool ReadResumeState(const char* path, Board* firstBoard, ResumeState* state, std::string* why) {
  auto fail = [&](const std::string& what) {
    *why = text::Format("%s : %s", text::ForDisplay(path).c_str(), what.c_str());
    return false;
  };
  auto malformed = [&](int n) { return fail(text::Format("レジュームデータの形式異常(%d)", n)); };
  // Never waiting on a pipe of that name.
  int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return fail(text::ErrorText(errno));
  ResumeLines file(fd);
  struct stat st {};
  if (fstat(fd, &st) != 0) return fail(text::ErrorText(errno));
  if (!S_ISREG(st.st_mode)) return fail(text::ErrorText(S_ISDIR(st.st_mode) ? EISDIR : EINVAL));
  std::string first[3];
  for (std::string& line : first)
    if (!file.next(&line)) return fail(text::ErrorText(file.error() ? file.error() : ENODATA));
  ResumeHead head;
  if (int bad = ReadHead(first, &head)) return malformed(bad);

  const BoardsByName boards(firstBoard);
  auto takeBoard = [&](const std::string& name) {
    const size_t place = boards.find(name);
    if (place == SIZE_MAX) return false;
    state->blocks.push_back({boards.list[place], {}});
    return true;
  };
  auto takeArticle = [&](int32_t number, uint16_t word) {
    state->blocks.back().lines.emplace_back(number, word);
  };
  if (int bad = ReadBoards(file, takeBoard, takeArticle)) return malformed(bad);
  if (file.error()) return fail(text::ErrorText(file.error()));
  return true;
}

void ApplyResumeState(Board* b, const ResumeState& state, uint16_t keep) {
  for (const ResumeState::Block& block : state.blocks) {
    if (block.board != b) continue;
    const ArticlesByPlace listed = ListOf(b);
    NumberedArticles index(listed);
    for (const auto& [number, word] : block.lines)
      if (const uint32_t place = index.next(number); place != NumberedArticles::kNone)
        listed[place].second->flags |= word & keep;
  }
}
