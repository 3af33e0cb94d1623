// Logs analysed at once and joined in their order against the same logs analysed one after
// another: the same boards, articles, listing, progress output and reports, and the same stop at
// a log that fails.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "log/analyse_logs.h"
#include "log/log_scanner.h"
#include "log/progress.h"
#include "platform/cpus.h"
#include "platform/memory.h"
#include "platform/text.h"
#include "log_scanner_fixture.h"

using logtest::CaptureStdout;
using logtest::Header;
using logtest::Join;
using logtest::LogRun;

namespace {

struct Outcome {
  int code;
  std::string out, err, listing;
  std::vector<const char*> logFiles;
  std::vector<std::optional<LogStart>> starts;
  long strays = 0;  // articles whose board is not the one listing them
};

std::string ReadAll(int fd) {
  std::string s;
  lseek(fd, 0, SEEK_SET);
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) s.append(buf, static_cast<size_t>(n));
  return s;
}

// The jobs analysed into a fresh context; one after another when `oneByOne` (allocation checks
// that cannot fail still keep the analysis on one thread).
Outcome Analyse(const std::vector<LogJob>& jobs, bool progress, bool oneByOne) {
  LogRun r;
  SetAnalysisProgress(progress);
  mem::FailAfter(oneByOne ? LONG_MAX : -1);
  Outcome o;
  char tmpl[] = "/tmp/revuva-stderr-XXXXXX";
  int errFd = mkstemp(tmpl);
  int savedErr = dup(2);
  dup2(errFd, 2);
  o.out = CaptureStdout(
      [&] { o.code = AnalyseLogs(&r.boards, &r.logFiles, jobs, progress, &o.starts); });
  fflush(stderr);
  dup2(savedErr, 2);
  close(savedErr);
  o.err = ReadAll(errFd);
  close(errFd);
  unlink(tmpl);
  mem::FailAfter(-1);
  SetAnalysisProgress(false);
  o.listing = r.listing();
  o.logFiles = r.logFiles;
  for (const Board* b = r.boards.firstBoard; b; b = b->next)
    for (const Article* a = b->firstArticle; a; a = a->next) o.strays += a->board != b;
  return o;
}

void ExpectSame(const std::vector<LogJob>& jobs, bool progress) {
  Outcome one = Analyse(jobs, progress, true);
  Outcome many = Analyse(jobs, progress, false);
  EXPECT_EQ(many.code, one.code);
  EXPECT_EQ(many.listing, one.listing);
  EXPECT_EQ(many.out, one.out);
  EXPECT_EQ(many.err, one.err);
  EXPECT_EQ(many.logFiles, one.logFiles);
  EXPECT_EQ(many.starts, one.starts);
  EXPECT_EQ(one.strays, 0);
  EXPECT_EQ(many.strays, 0);
}

// A file's start as the odd-log check would read it.
std::string Head(const char* path) {
  struct stat st;
  if (stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return std::string();
  int fd = open(path, O_RDONLY);
  std::string s(kLogHeadBytes, '\0');
  ssize_t n = read(fd, s.data(), s.size());
  close(fd);
  s.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return s;
}

class AnalyseLogs : public ::testing::Test {
 protected:
  void TearDown() override { cpus::Assume(0); }
  void SetUp() override {
    cpus::Assume(4);  // threads even where the tests run on one processor
    std::string dir = std::string(REVUVA_SOURCE_DIR) + "/samples/";
    for (const char* s : {"znb-960502.log", "znb-960503.log", "znb-960504.log"}) samples.push_back(dir + s);
    // A log whose numbers other logs show too, with free-board visits and postings.
    std::string log;
    for (int i = 1; i <= 40; ++i)
      log += Header(i, "W" + std::to_string(i), 12, "Programming",
                    i % 4 ? "Re:" + std::to_string(i - 1) + ") re" : "new");
    log += Join({"《 気軽な伝言板 》", "free text", "*CH01*"});
    log += Header(3, "AGAIN", 12, "Programming", "shown twice") +
           Header(3, "THIRD", 12, "Programming", "in a row");
    log += Join({"Message  #0041  of 0041  P", "Time: 96/05/01 21:03:11 Section 12 Programming", "Subj: s",
                 "メッセージを入力して下さい", "*CH01*"});
    own = files.write(log, "own.log");
  }
  LogRun files;  // keeps the written log
  std::vector<std::string> samples;
  const char* own = nullptr;
};

}  // namespace

TEST_F(AnalyseLogs, JoinedAsOneAfterAnother) {
  const char* s0 = samples[0].c_str();
  const char* s1 = samples[1].c_str();
  const char* s2 = samples[2].c_str();
  std::vector<LogJob> jobs = {{s0, 0, {}},
                              {own, FlagVerbose, {}},
                              {s1, FlagAttention, {"オフ会", "ﾊﾝｶｸ"}},
                              {own, 0, {}},
                              {s0, FlagVerbose, {}},
                              {s2, 0, {}},
                              {"/dev/null", 0, {}},  // not a regular file: analysed as usual
                              {own, FlagVerbose | FlagAttention, {"re"}}};
  // With few helpers the joining thread analyses logs too; with many it only joins.
  for (unsigned processors : {4u, 12u}) {
    cpus::Assume(processors);
    ExpectSame(jobs, true);
    ExpectSame(jobs, false);
  }
  cpus::Assume(4);
  Outcome o = Analyse(jobs, true, false);
  EXPECT_EQ(o.code, 0);
  // Numbers the logs share: summed up for each log, listed with -v, where they stay readable.
  EXPECT_NE(o.err.find(text::ToLocale("が重複しています")), std::string::npos);
  EXPECT_NE(o.err.find(text::ToLocale("ｱｰﾃｨｸﾙ番号の重複")), std::string::npos);
  EXPECT_EQ(o.logFiles.size(), jobs.size());
  // Each log's start comes with the analysis (the odd-log check reads no log again); a device is
  // taken for text.
  ASSERT_EQ(o.starts.size(), jobs.size());
  for (size_t i = 0; i < jobs.size(); ++i)
    EXPECT_EQ(o.starts[i], ClassifyLogStart(Head(jobs[i].name))) << jobs[i].name;
}

// What the analysis with its progress on shows: the bytes written through stdout and stderr, both
// on `fd` (a file's are read back by the caller), and the lines kept to be shown again after the
// full-screen interface. The status line's interval is `statusMs` (-1: drawn never, written
// at once).
struct Shown {
  std::string screen, kept;
};
Shown AnalyseWithProgress(const std::vector<LogJob>& jobs, int fd, int64_t statusMs = -1) {
  LogRun r;
  progress::SetStatusInterval(statusMs);
  Shown shown;
  text::KeepErrors(true);
  SetAnalysisProgress(true);
  fflush(stdout);
  const int savedOut = dup(1), savedErr = dup(2);
  dup2(fd, 1);
  dup2(fd, 2);
  EXPECT_EQ(::AnalyseLogs(&r.boards, &r.logFiles, jobs, true, nullptr), 0);
  text::FlushOut();
  dup2(savedOut, 1);
  dup2(savedErr, 2);
  close(savedOut);
  close(savedErr);
  SetAnalysisProgress(false);
  progress::SetStatusInterval(-1);
  shown.kept = logtest::CaptureStderr([] { text::ReplayErrors(); });
  text::KeepErrors(false);
  return shown;
}

// A terminal whose output is read as it is written (its buffer is small).
class Terminal {
 public:
  // `rows` 0: no size set. `raw`: the bytes as written, no line ends turned into CR LF.
  Terminal(unsigned short rows, bool raw) {
    winsize ws{};
    ws.ws_row = rows;
    ws.ws_col = 80;
    EXPECT_EQ(openpty(&master_, &slave_, nullptr, nullptr, rows ? &ws : nullptr), 0);
    if (raw) {
      termios t;
      tcgetattr(slave_, &t);
      cfmakeraw(&t);
      tcsetattr(slave_, TCSANOW, &t);
    }
    reader_ = std::thread([this] {
      char buf[4096];
      for (ssize_t n; (n = read(master_, buf, sizeof buf)) > 0;) screen_.append(buf, static_cast<size_t>(n));
    });
  }
  int fd() const { return slave_; }
  // Everything the terminal got.
  std::string close() {
    ::close(slave_);  // the reader ends with the last descriptor of the terminal
    reader_.join();
    ::close(master_);
    return screen_;
  }

 private:
  int master_ = -1, slave_ = -1;
  std::string screen_;
  std::thread reader_;
};

// Where stderr is the terminal stdout is, the lines for stderr go out with stdout's: that terminal
// gets the same bytes in the same order as one file written through both descriptors, and the
// same lines are kept to be shown again after the full-screen interface.
TEST_F(AnalyseLogs, ProgressOnOneTerminalAsThroughTwoDescriptors) {
  const char* s0 = samples[0].c_str();
  std::vector<LogJob> jobs = {{s0, 0, {}}, {own, FlagVerbose, {}}, {samples[1].c_str(), 0, {}}, {own, 0, {}}};
  char tmpl[] = "/tmp/revuva-both-XXXXXX";
  const int file = mkstemp(tmpl);
  Shown apart = AnalyseWithProgress(jobs, file);
  apart.screen = ReadAll(file);
  close(file);
  unlink(tmpl);

  Terminal terminal(0, true);
  Shown together = AnalyseWithProgress(jobs, terminal.fd());
  together.screen = terminal.close();

  EXPECT_NE(apart.kept.find(text::ToLocale("ｱｰﾃｨｸﾙ番号の重複")), std::string::npos) << apart.kept;
  EXPECT_NE(apart.screen.find(text::ToLocale("解析中")), std::string::npos);
  EXPECT_EQ(together.screen, apart.screen);
  EXPECT_EQ(together.kept, apart.kept);
}

// A year of logs on the interface's alternate screen: two lines a log would scroll by faster than
// anyone reads, and the terminal took longer to scroll them than the analysis took. Of what is
// gathered between two drawings only what fits the screen is sent, the last log's lines among
// it; every summary of duplicates is still kept to be shown again after the interface.
TEST_F(AnalyseLogs, ManyLogsSendTheAlternateScreenOnlyWhatItCanShow) {
  std::vector<LogJob> jobs;
  for (int i = 0; i < 40; ++i) jobs.push_back({i % 2 ? own : samples[0].c_str(), 0, {}});
  auto run = [&](bool noScrollback) {
    Terminal terminal(8, false);
    progress::ShowOnScreenWithoutScrollback(noScrollback);
    // What the logs print is gathered to the end.
    Shown shown = AnalyseWithProgress(jobs, terminal.fd(), 60'000);
    progress::ShowOnScreenWithoutScrollback(false);
    shown.screen = terminal.close();
    return shown;
  };
  auto count = [](const std::string& s, const char* cp932) {
    const std::string what = text::ToLocale(cp932);
    size_t n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
  };
  const Shown all = run(false), some = run(true);
  EXPECT_EQ(count(all.screen, "解析中"), jobs.size());
  EXPECT_LT(count(some.screen, "解析中"), 10u);
  const std::string lastLines = all.screen.substr(all.screen.rfind(text::ToLocale("解析中")) - 40);
  EXPECT_NE(some.screen.find(lastLines), std::string::npos) << some.screen;
  EXPECT_EQ(count(all.kept, "ｱｰﾃｨｸﾙ番号の重複"), jobs.size() - 1);
  EXPECT_EQ(some.kept, all.kept);
}

TEST_F(AnalyseLogs, StopAtTheFirstLogThatFails) {
  std::string missing = std::string(REVUVA_SOURCE_DIR) + "/no-such-log.log";
  std::vector<LogJob> jobs = {{samples[0].c_str(), 0, {}},
                              {own, 0, {}},
                              {missing.c_str(), 0, {}},
                              {samples[1].c_str(), 0, {}},
                              {REVUVA_SOURCE_DIR, 0, {}}};
  ExpectSame(jobs, true);
  Outcome o = Analyse(jobs, true, false);
  EXPECT_EQ(o.code, 253);
  EXPECT_NE(o.err.find("no-such-log.log"), std::string::npos);
  EXPECT_EQ(o.logFiles.size(), 3u);  // the logs after it are never reached
}

// A log in pieces that put a channel mark wherever one can stand: after an article, in a header
// (where it is read as a header's line and closes nothing), in a mail header, in a stretch the
// analysis passes over, before a Ctrl-Z; with free-board visits, postings, mail, board lists,
// duplicates near and far, NUL and lone CR. Split into stretches of a few hundred bytes, it must
// give what one pass gives.
std::string Jumble(unsigned seed) {
  std::mt19937 rng(seed);
  auto pick = [&](unsigned n) { return static_cast<unsigned>(rng() % n); };
  std::string log;
  for (int i = 0; i < 600; ++i) {
    const int board = 10 + static_cast<int>(pick(3));
    const std::string title = board == 10 ? "雑談" : board == 11 ? "Programming" : "ﾊﾝｶｸ";
    const int no = 1 + static_cast<int>(pick(60));
    switch (pick(seed % 2 ? 30 : 60)) {  // the cases that close nothing are rare: they cost the split
      case 0:
        log += Join({"0011: xxxxxxxxxProgramming ･･･ 検索中", "0012: xxxxxxxxxﾊﾝｶｸ ･･･ スキップ"});
        break;
      case 1:
        log += Join({"Message  #0007  of 0099  CUT", "*CH01*", "Time: x"});
        break;
      case 2:
        log += Join(
            {"Private Message   From:  ZNB00042 A", "Time: 1", "Subj: mail " + std::to_string(i), "body"});
        break;
      case 3:
        log += Join({"Private Message   From:  ZNB00043 B", "*CH02*", "Subj: cut"});
        break;
      case 4:
        log += Join({"《 気軽な伝言板 》", "free " + std::to_string(i), "hot line"});
        break;
      case 5:
        log += Join({"ENTER (B,M) : 12", "*CH03*", "Message  #0005  of 0009  HIDDEN", "MAIN (B,M,F)"});
        break;
      case 6:
        log += Join({"FILE NEWS: 1", "*CH04*"});
        break;
      case 7:
        log += Join({"Message  #0041  of 0041  P", "Time: 96/05/01 21:03:11 Section 11 Programming",
                     "Subj: s", "メッセージを入力して下さい"});
        break;
      case 8:
        log += std::string("a\0b\r\n", 5) + "lone\rCR\r\n\x1b[2J\r\n";
        break;
      default:
        log += Header(no, "W" + std::to_string(i), board, title,
                      pick(2) ? "Re:" + std::to_string(no - 1) + ") re" : "hot new");
        log += Join({"text " + std::to_string(i), pick(2) ? "*CH01*" : "more"});
    }
  }
  if (seed % 3 == 0) log.insert(log.size() / 3, "\x1a");
  return log;
}

TEST_F(AnalyseLogs, BigLogSplitAsOnePass) {
  SetSplitSizes(1, 2000);
  SplitCounts all;
  for (unsigned seed = 1; seed <= 16; ++seed) {
    const char* log = files.write(Jumble(seed), ("jumble" + std::to_string(seed) + ".log").c_str());
    std::vector<LogJob> jobs = {{log, static_cast<uint16_t>(seed % 2 ? FlagVerbose : 0), {}},
                                {samples[0].c_str(), 0, {}},
                                {log, FlagAttention, {"hot"}}};
    // Every other log with helpers enough that the joining thread analyses no stretch but the
    // one it waits for.
    cpus::Assume(seed % 2 ? 4 : 12);
    ExpectSame(jobs, true);
    SplitCounts c = LastSplitCounts();
    all.joined += c.joined;
    all.again += c.again;
    all.asUsual += c.asUsual;
    all.endedEarly += c.endedEarly;
    ExpectSame(jobs, false);
  }
  SetSplitSizes(0, 0);
  // Every way a stretch can end was met.
  EXPECT_GT(all.joined, 100);
  EXPECT_GT(all.again, 0);
  EXPECT_GT(all.asUsual, 0);
  EXPECT_GT(all.endedEarly, 0);
}

// A year of calls: the logs are looked at (which to split) on a few threads once there are many,
// and the big one among them is still split where one pass would be.
TEST_F(AnalyseLogs, ManyLogsWithABigOneAmongThem) {
  cpus::Assume(12);
  SetSplitSizes(1, 2000);
  const char* big = files.write(Jumble(5), "big-among-many.log");
  std::vector<LogJob> jobs;
  for (int k = 0; k < 150; ++k) {
    const char* name = k == 75 ? big : k % 4 == 3 ? own : samples[static_cast<size_t>(k) % 3].c_str();
    jobs.push_back({name, static_cast<uint16_t>(k % 5 ? 0 : FlagVerbose), {}});
  }
  ExpectSame(jobs, true);
  EXPECT_GT(LastSplitCounts().joined, 10);
  SetSplitSizes(0, 0);
}

TEST_F(AnalyseLogs, BoundariesOfAVeryBigLogFoundOnThreads) {
  // Enough stretches for the boundary lines to be looked for on several threads; channel marks
  // now and then, so that many stretches hold none and a search runs past the next one's start.
  std::string log;
  for (int i = 1; i <= 3000; ++i) {
    log += Header(i, "W" + std::to_string(i % 13), 10 + i % 3, "Programming", i % 4 ? "Re:1) re" : "new");
    log += i % 7 ? "text\r\n" : "*CH01*\r\n";
  }
  const char* name = files.write(log, "marks.log");
  for (int64_t stretch : {200, 1500}) {
    SetSplitSizes(1, stretch);
    ExpectSame({{name, 0, {}}, {samples[0].c_str(), 0, {}}, {name, FlagVerbose, {}}}, false);
    EXPECT_GT(LastSplitCounts().joined, 64) << stretch;
  }
  SetSplitSizes(0, 0);
}

TEST_F(AnalyseLogs, FirstBytesKeptAsTheFileHoldsThem) {
  // Longer than what is kept, with a Ctrl-Z in it (the analysis ends there, the check does not);
  // shorter; empty.
  std::string big = Header(1, "A", 12, "Programming", "s") + "\x1a" + std::string(3 * kLogHeadBytes, 'x');
  struct Case {
    std::string bytes, kept;
  };
  for (const Case& c : {Case{big, big.substr(0, kLogHeadBytes)}, Case{"short\r\n", "short\r\n"}, Case{"", ""}}) {
    LogRun r;
    std::string head = "left over";
    r.settings.firstBytes = &head;
    EXPECT_EQ(ScanLog(&r.boards, r.settings, r.write(c.bytes)), 0);
    EXPECT_EQ(head, c.kept);
  }
}

TEST_F(AnalyseLogs, StartsClassifiedFromTheirFirstBytesSplitOrNot) {
  // UTF-8 a few KB in: a log split into stretches shorter than that is classified from its first
  // kLogHeadBytes bytes all the same, not from its first stretch.
  std::string late;
  for (int i = 1; late.size() < 3000; ++i) late += Header(i, "W", 12, "Programming", "ascii only") + "*CH01*\r\n";
  late += "\xe3\x81\x82\xe3\x81\x84\xe3\x81\x86\r\n" + std::string(kLogHeadBytes, 'a') + "\r\n" + Jumble(5);
  std::string binary(3000, '\x01');
  const char* lateLog = files.write(late, "late.log");
  const char* binaryLog = files.write(binary, "binary.log");
  std::vector<LogJob> jobs = {{lateLog, 0, {}}, {binaryLog, 0, {}}, {samples[0].c_str(), 0, {}}};
  ASSERT_EQ(ClassifyLogStart(late.substr(0, kLogHeadBytes)), LogStart::Utf8);
  ASSERT_EQ(ClassifyLogStart(late.substr(0, 2000)), LogStart::Text);
  SetSplitSizes(1, 2000);
  for (bool oneByOne : {true, false}) {
    Outcome o = Analyse(jobs, false, oneByOne);
    ASSERT_EQ(o.starts.size(), jobs.size());
    EXPECT_EQ(o.starts[0], LogStart::Utf8) << oneByOne;
    EXPECT_EQ(o.starts[1], LogStart::NotText) << oneByOne;
    EXPECT_EQ(o.starts[2], LogStart::Text) << oneByOne;
  }
  EXPECT_GT(LastSplitCounts().joined, 2);  // the first stretch ended before the UTF-8
  SetSplitSizes(0, 0);
}
