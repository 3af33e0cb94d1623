// The platform services: text conversions and formatting, command quoting, reading logs back and
// DOS text, file status, work shared by threads.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/command.h"
#include "platform/cpus.h"
#include "platform/dos_text.h"
#include "platform/text.h"

namespace {

std::string U8(const char8_t* s) { return text::U8(s); }

TEST(Text, ShiftJisToUtf8AndBack) {
  EXPECT_EQ(text::ToLocale("･･･ 未読なし"), U8(u8"･･･ 未読なし"));
  EXPECT_EQ(text::FromLocale(U8(u8"注目 ┃┣┗ ～")), "注目 ┃┣┗ ～");
  EXPECT_EQ(text::ToLocale("plain ascii"), "plain ascii");
}

TEST(Text, WhatCannotBeShownIsMarkedAndWhatCannotBeHeldIsDropped) {
  // A lead byte without its trail byte, then an unassigned pair, then a valid character.
  EXPECT_EQ(text::ToLocale("\x82 "
                           "\x82\x41"
                           "あ"),
            "? ?" + U8(u8"あ"));
  // An emoji (U+1F600) has no Shift-JIS form.
  EXPECT_EQ(text::FromLocale(std::string("a\xf0\x9f\x98\x80"
                                         "b")),
            "ab");
  EXPECT_EQ(text::ForDisplay(std::string("a\xf0\x9f\x98\x80"
                                         "b")),
            "a?b");
}

TEST(Text, UserFilesInTheLocaleAreConvertedAndShiftJisFilesKept) {
  EXPECT_EQ(text::UserFileText(U8(u8"表計算 100% %s\n")), "表計算 100% %s\n");
  EXPECT_EQ(text::UserFileText("表計算 100% %s\n"), "表計算 100% %s\n");  // already Shift-JIS
  EXPECT_EQ(text::UserFileText("plain %d\n"), "plain %d\n");
}

// Whatever is printed passes ShowControls: control bytes become the screens' stand-ins, C1
// controls (as UTF-8 and as bytes of no character) become '?', line ends and tabs stay.
TEST(Text, PrintedTextShowsItsControlBytes) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"plain\tline\n", "plain\tline\n"},
      {"\x1b]0;T\x07", U8(u8"␛]0;T␇")},
      {"a\rb\x7f\x01", U8(u8"a␍b␡␁")},
      {"\xc2\x9b"
       "31m",
       "?31m"},  // CSI as a C1 character
      {"\x9b"
       "31m\x85",
       "?31m?"},                                   // and as bytes of no character
      {U8(u8"表 é \u00a0"), U8(u8"表 é \u00a0")},  // characters stay, U+00A0 too
      {"\xe3\x81", "??"},                          // a character cut short
  };
  for (const Case& c : cases) EXPECT_EQ(text::ShowControls(c.in), c.out) << c.in;
}

// The progress output's own sequences, set apart by NUL bytes, alone go out as they are.
TEST(Text, OwnSequencesAloneGoOutAsTheyAre) {
  const std::string marked =
      std::string("\x1b]0;x\x07") + '\0' + "\x1b[33;1m" + '\0' + "0012 " + '\0' + "\x1b[0m" + '\0';
  const std::string shown = U8(u8"␛]0;x␇") + "\x1b[33;1m0012 \x1b[0m";
  testing::internal::CaptureStderr();
  text::ErrWithSequences(marked);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), shown);
  testing::internal::CaptureStdout();
  text::OutWithSequences(marked);
  text::FlushOut();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), shown);
}

// A screen that keeps nothing scrolled off it, as the progress lines reach it: printable bytes,
// CR, a line end (to the next line's start, as the terminal's output processing makes of it
// while the analysis runs; scrolling at the bottom), erasing to the line's end, the cursor home,
// clearing; colours change nothing it holds.
class ScrollingScreen {
 public:
  ScrollingScreen(int rows, int cols, int row, int col) : rows_(rows), cols_(cols), row_(row), col_(col) {
    for (int r = 0; r < rows; ++r) grid_.push_back("old row " + std::to_string(r));
    for (std::string& g : grid_) g.resize(static_cast<size_t>(cols), ' ');
  }
  void feed(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) {
      const char c = bytes[i];
      if (c == '\r') {
        col_ = 0;
      } else if (c == '\n') {
        col_ = 0;
        down();
      } else if (c == '\x1b') {
        const size_t end = bytes.find_first_of("KmHJ", i);
        if (bytes[end] == 'K')
          std::fill(grid_[static_cast<size_t>(row_)].begin() + col_, grid_[static_cast<size_t>(row_)].end(),
                    ' ');
        if (bytes[end] == 'H') row_ = col_ = 0;
        if (bytes[end] == 'J')
          for (std::string& g : grid_) g.assign(static_cast<size_t>(cols_), ' ');
        i = end;
      } else {
        if (col_ == cols_) {  // the line wraps
          col_ = 0;
          down();
        }
        grid_[static_cast<size_t>(row_)][static_cast<size_t>(col_++)] = c;
      }
    }
  }
  std::string shown() const {
    std::string all;
    for (const std::string& g : grid_) all += g + "|\n";
    return all + "cursor " + std::to_string(row_) + "," + std::to_string(col_);
  }

 private:
  void down() {
    if (row_ + 1 < rows_) {
      ++row_;
      return;
    }
    grid_.erase(grid_.begin());
    grid_.push_back(std::string(static_cast<size_t>(cols_), ' '));
  }
  int rows_, cols_, row_, col_;
  std::vector<std::string> grid_;
};

// Of many progress lines only those the screen can still show are sent, and the screen ends as
// all of them would leave it: whichever row the cursor starts on, with lines that wrap, a status
// line drawn in place (its sequences set apart by NULs) and taken back, a last line unfinished.
TEST(Text, OnAScreenWithoutScrollbackOnlyTheLinesItCanShowAreSent) {
  const std::string status = std::string("\0\r\0") + "board : 0012" + std::string("\0\x1b[K\0", 5);
  const std::string takeBack = std::string("\0\r\0", 3) + std::string("\0\x1b[K\0", 5);
  auto lines = [](int from, int n, size_t width) {
    std::string s;
    for (int k = from; k < from + n; ++k) {
      std::string line = "log" + std::to_string(k) + " : ";
      line.resize(width, static_cast<char>('a' + k % 26));
      s += line + "\n";
    }
    return s;
  };
  const std::string inputs[] = {
      "",
      lines(0, 3, 10),
      lines(0, 6, 10),
      lines(0, 7, 10),
      lines(0, 40, 10),
      lines(0, 40, 30),  // each takes two rows
      lines(0, 5, 10) + lines(5, 3, 45) + lines(8, 20, 8),
      status + takeBack + lines(0, 30, 12) + status,
      lines(0, 30, 12) + "unfinished",
      std::string("\0\x1b[33;1m\0", 9) + "yellow" + std::string("\0\x1b[0m\0", 6) + "\n" + lines(0, 12, 5),
  };
  const int rows = 6, cols = 20;
  for (const std::string& in : inputs) {
    for (const auto& [row, col] : {std::pair{0, 0}, {rows - 1, 0}, {2, 7}, {rows - 1, 12}}) {
      ScrollingScreen all(rows, cols, row, col), some(rows, cols, row, col);
      testing::internal::CaptureStdout();
      text::OutLocalWithSequences(in);
      text::FlushOut();
      const std::string every = testing::internal::GetCapturedStdout();
      testing::internal::CaptureStdout();
      text::OutLocalWithSequencesOnScreen(in, rows);
      text::FlushOut();
      const std::string sent = testing::internal::GetCapturedStdout();
      all.feed(every);
      some.feed(sent);
      EXPECT_EQ(some.shown(), all.shown()) << "from " << row << "," << col << ":\n" << every;
      const size_t lineEnds = static_cast<size_t>(std::count(every.begin(), every.end(), '\n'));
      EXPECT_EQ(static_cast<size_t>(std::count(sent.begin(), sent.end(), '\n')),
                std::min<size_t>(lineEnds, rows));
    }
  }
}

// The export names its failures from several threads, maybe at once: a conversion on threads
// gives what it gives on one.
TEST(Text, ConversionsOnSeveralThreadsAtOnce) {
  const std::string local = U8(u8"ログ.log : そのようなファイルやディレクトリはありません");
  const std::string want = text::ForDisplay(local);
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 20000; ++i)
        if (text::ForDisplay(local) != want) ++wrong;
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(text::ToLocale(want), local);
}

TEST(Text, FormatHasNoLengthLimit) {
  std::string big(5000, 'x');
  EXPECT_EQ(text::Format("<%s>", big.c_str()).size(), 5002u);
}

TEST(Cpus, SharedWorkIsDoneOnceWhateverTheHelpers) {
  for (unsigned helpers : {0u, 1u, 7u}) {
    std::vector<std::atomic<int>> done(500);
    std::atomic<size_t> next{0};
    std::atomic<unsigned> highest{0};
    cpus::RunShared(helpers, [&](unsigned runner) {
      unsigned seen = highest.load();
      while (runner > seen && !highest.compare_exchange_weak(seen, runner)) {
      }
      for (size_t i; (i = next++) < done.size();) ++done[i];
    });
    for (const std::atomic<int>& d : done) EXPECT_EQ(d.load(), 1) << helpers;
    EXPECT_LE(highest.load(), helpers);
  }
}

// The helpers of one piece of work serve the next: no thread ends between them (an ending thread
// costs the whole process a flush of its address translations).
TEST(Cpus, HelpersAreKeptForTheNextWork) {
  auto helperThreads = [] {
    std::mutex m;
    std::set<pid_t> ids;  // the kernel's: a thread's library id may be that of one ended
    std::atomic<int> arrived{0};
    cpus::RunShared(3, [&](unsigned runner) {
      // Every runner waits for the others, so that no helper serves two runners of one team.
      ++arrived;
      while (arrived.load() < 4) std::this_thread::yield();
      if (runner == 0) return;
      std::lock_guard<std::mutex> lock(m);
      ids.insert(gettid());
    });
    return ids;
  };
  std::set<pid_t> first = helperThreads();
  ASSERT_EQ(first.size(), 3u);
  EXPECT_EQ(helperThreads(), first);
}

// A signal sent to the process reaches the main thread: a resize wakes its wait for a key, and a
// termination held there around a temporary file's making is not run on a helper meanwhile.
TEST(Cpus, HelpersHoldTheSignalsSentToTheProcess) {
  std::atomic<int> checked{0};
  cpus::RunShared(2, [&](unsigned runner) {
    if (runner == 0) return;
    sigset_t mask;
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, nullptr, &mask), 0);
    for (int s : {SIGWINCH, SIGINT, SIGTERM, SIGHUP, SIGCONT, SIGTSTP})
      EXPECT_TRUE(sigismember(&mask, s)) << s;
    EXPECT_FALSE(sigismember(&mask, SIGSEGV));
    ++checked;
  });
  EXPECT_EQ(checked.load(), 2);
}

// Work on a helper may share its own work out again, and a team waits for all its tasks even
// when they end in any order.
TEST(Cpus, WorkOnAHelperSharesItsOwnWork) {
  std::atomic<int> leaves{0};
  cpus::RunShared(4, [&](unsigned) {
    cpus::RunShared(3, [&](unsigned runner) {
      if (runner % 2) usleep(2000);
      ++leaves;
    });
  });
  EXPECT_EQ(leaves.load(), 5 * 4);
}

TEST(Command, QuotingKeepsOneWordAndRunsNothing) {
  const char* dir = "/tmp/revuva quote test; touch /tmp/revuva-quote-pwned '\"$(x)";
  std::string cmd = "printf '%s' " + command::Quote(dir) + " >/tmp/revuva-quote-out";
  ASSERT_EQ(system(cmd.c_str()), 0);
  FILE* f = fopen("/tmp/revuva-quote-out", "r");
  ASSERT_NE(f, nullptr);
  char buf[256] = {};
  size_t n = fread(buf, 1, sizeof buf - 1, f);
  fclose(f);
  EXPECT_EQ(std::string(buf, n), dir);
  EXPECT_NE(access("/tmp/revuva-quote-pwned", F_OK), 0);
  unlink("/tmp/revuva-quote-out");
}

class ArticleText : public ::testing::Test {
 protected:
  std::string path;
  void SetUp() override {
    char name[] = "/tmp/revuva-dostext-XXXXXX";
    int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    path = name;
  }
  void TearDown() override { unlink(path.c_str()); }
  void write(const std::string& bytes) {
    FILE* f = fopen(path.c_str(), "wb");
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
  }
  struct Stretch {
    const char* path;
    int64_t offset;
    uint32_t length;
  };
  Stretch article(int64_t offset, uint32_t length) { return {path.c_str(), offset, length}; }
};

TEST_F(ArticleText, BytesAreReadUntranslated) {
  write("head\r\nMessage  #1\r\nbody\r\n\x1a tail");
  Stretch a = article(6, 20);
  std::string bytes;
  int err = 0;
  ASSERT_TRUE(dostext::ReadBytes(a.path, a.offset, a.length, &bytes, &err));
  EXPECT_EQ(bytes, "Message  #1\r\nbody\r\n\x1a");
}

TEST_F(ArticleText, DosLinesDropCrStopAtCtrlZAndKeepALastLineWithoutLineEnd) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb", {"a", "b"}},
      {"a\r\n\r\nb\r\n", {"a", "", "b"}},
      {"a\r\n\x1a"
       "b\r\n",
       {"a"}},
      {"a\rb\r\n", {"ab"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines;
    dostext::SplitDosLines(c.bytes, &lines);
    EXPECT_EQ(lines, c.lines);
  }
}

TEST_F(ArticleText, ALogThatShrankIsAReadFailure) {
  write("short\r\n");
  Stretch a = article(2, 100);
  std::string bytes;
  int err = 0;
  EXPECT_FALSE(dostext::ReadBytes(a.path, a.offset, a.length, &bytes, &err));
  EXPECT_NE(err, 0);
  Stretch gone = article(0, 1);
  gone.path = "/nonexistent/revuva.log";
  EXPECT_FALSE(dostext::ReadBytes(gone.path, gone.offset, gone.length, &bytes, &err));
  EXPECT_EQ(err, ENOENT);
}

// A log replaced by a pipe since it was analysed: the read fails at once instead of waiting for
// a writer.
TEST_F(ArticleText, ALogThatBecameAPipeIsAReadFailure) {
  unlink(path.c_str());
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  Stretch a = article(0, 10);
  std::string bytes;
  int err = 0;
  EXPECT_FALSE(dostext::ReadBytes(a.path, a.offset, a.length, &bytes, &err));
  EXPECT_EQ(err, EINVAL);
}

// Written out, the DOS text lines are the lines SplitDosLines cuts, each with CR LF.
TEST_F(ArticleText, DosTextIsTheSplitLinesEachWithCrLf) {
  const std::string cases[] = {
      "a\r\nb\r\n",
      "a\nb",
      "a\r\n\r\nb\r\n",
      "a\r\n\x1a"
      "b\r\n",
      "a\rb\r\n",
      "",
      "\r",
      "\n",
      "a\r\n\r",
      "\r\r\n\r",
      "last line\r",
      "\x1a",
      "x\n\n\n",
      std::string("nul\0byte\r\n", 11),
  };
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(bytes);
    std::vector<std::string> lines;
    dostext::SplitDosLines(bytes, &lines);
    std::string joined = "kept";
    for (const std::string& l : lines) joined += l + "\r\n";
    std::string out = "kept";
    dostext::AppendDosText(bytes, &out);
    EXPECT_EQ(out, joined);
  }
}

// The reader of bulk reads: logs given by name, the last few of them kept open.
class LogReaderTest : public ::testing::Test {
 protected:
  std::string dir;
  void SetUp() override {
    char name[] = "/tmp/revuva-logreader-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir = name;
  }
  void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }
  // A log of `size` bytes that differ from place to place and from log to log, with line ends.
  std::string log(const std::string& name, size_t size, int seed) {
    std::string bytes(size, ' ');
    for (size_t i = 0; i < size; ++i)
      bytes[i] = i % 61 == 59 ? '\r' : i % 61 == 60 ? '\n' : static_cast<char>('A' + (i * 7 + seed) % 57);
    std::string path = dir + "/" + name;
    FILE* f = fopen(path.c_str(), "wb");
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    contents[path] = bytes;
    return path;
  }
  std::map<std::string, std::string> contents;
};

// More logs than are kept open, taken in turns, forward, backward, across the window's edge and
// longer than a read ahead: every stretch is the log's bytes.
TEST_F(LogReaderTest, StretchesOfLogsTakenInTurnsAreTheirBytes) {
  const std::string a = log("a.log", 300000, 1), b = log("b.log", 20000, 2), c = log("c.log", 70000, 3);
  struct Stretch {
    std::string path;
    int64_t offset;
    uint32_t length;
  } stretches[] = {
      {a, 0, 100},        {b, 10, 50},     {a, 100, 300},     {c, 5000, 60000},  {a, 50, 10},
      {b, 19990, 10},     {a, 400, 0},     {a, 4000, 200},    {a, 4190, 9000},   {a, 13190, 8000},
      {c, 0, 70000},      {a, 21190, 100}, {a, 299000, 1000}, {b, 0, 20000},     {a, 1, 1},
      {a, 150000, 40000}, {c, 69999, 1},   {b, 300, 300},     {a, 190000, 3000}, {a, 193000, 3000},
  };
  for (size_t keep : {1, 2, 4}) {
    dostext::LogReader logs(keep, 8192);
    for (const Stretch& s : stretches) {
      SCOPED_TRACE(s.path.substr(dir.size()) + " " + std::to_string(s.offset) + " keep " +
                   std::to_string(keep));
      std::string bytes = "old";
      int err = 0;
      ASSERT_TRUE(logs.Read(s.path.c_str(), s.offset, s.length, &bytes, &err)) << strerror(err);
      EXPECT_EQ(bytes, contents[s.path].substr(static_cast<size_t>(s.offset), s.length));
    }
  }
}

// A log that is gone, or a directory or a pipe in its place, is refused when it is opened again,
// with the error ReadBytes gives, at once; the other logs read on. One still open is read as it
// was opened.
TEST_F(LogReaderTest, ALogGoneOrReplacedMidwayIsRefusedWhenOpenedAgain) {
  const std::string a = log("a.log", 5000, 1), b = log("b.log", 100000, 2);
  dostext::LogReader logs(1, 4096);
  std::string bytes;
  int err = 0;
  ASSERT_TRUE(logs.Read(a.c_str(), 0, 100, &bytes, &err));
  ASSERT_TRUE(logs.Read(b.c_str(), 0, 100, &bytes, &err));  // a is let go
  struct Replacement {
    const char* what;
    std::function<void()> make, undo;
    int err;
  } replacements[] = {
      {"gone", [&] { unlink(a.c_str()); }, [] {}, ENOENT},
      {"directory", [&] { mkdir(a.c_str(), 0700); }, [&] { rmdir(a.c_str()); }, EISDIR},
      {"pipe", [&] { mkfifo(a.c_str(), 0600); }, [&] { unlink(a.c_str()); }, EINVAL},
  };
  for (const Replacement& r : replacements) {
    SCOPED_TRACE(r.what);
    r.make();
    std::string ours;
    int theirs = 0;
    EXPECT_FALSE(dostext::ReadBytes(a.c_str(), 0, 100, &ours, &theirs));
    err = 0;
    EXPECT_FALSE(logs.Read(a.c_str(), 0, 100, &bytes, &err));
    EXPECT_EQ(err, r.err);
    EXPECT_EQ(err, theirs);
    EXPECT_TRUE(bytes.empty());
    r.undo();
    // b stays open through the failures.
    ASSERT_TRUE(logs.Read(b.c_str(), 50000, 100, &bytes, &err));
    EXPECT_EQ(bytes, contents[b].substr(50000, 100));
  }
  // b moved away and another file put under its name while it is open: the bytes of the log read.
  const std::string analysed = contents[b];
  ASSERT_EQ(rename(b.c_str(), (b + ".old").c_str()), 0);
  log("b.log", 100000, 9);
  ASSERT_TRUE(logs.Read(b.c_str(), 70000, 100, &bytes, &err));
  EXPECT_EQ(bytes, analysed.substr(70000, 100));
}

// A stretch the log does not hold to its end (it shrank since the analysis) is a read failure,
// EIO, also when the log shrinks while it is open; the reads after it go on.
TEST_F(LogReaderTest, AStretchPastTheLogsEndIsAReadFailure) {
  const std::string a = log("a.log", 100000, 1);
  dostext::LogReader logs(4, 8192);
  std::string bytes;
  int err = 0;
  EXPECT_FALSE(logs.Read(a.c_str(), 99990, 20, &bytes, &err));
  EXPECT_EQ(err, EIO);
  EXPECT_FALSE(logs.Read(a.c_str(), 200000, 1, &bytes, &err));
  EXPECT_EQ(err, EIO);
  err = 0;
  EXPECT_FALSE(logs.Read(a.c_str(), -1, 1, &bytes, &err));
  EXPECT_EQ(err, EINVAL);
  ASSERT_TRUE(logs.Read(a.c_str(), 0, 10, &bytes, &err));
  EXPECT_EQ(bytes, contents[a].substr(0, 10));
  ASSERT_EQ(truncate(a.c_str(), 50000), 0);
  EXPECT_FALSE(logs.Read(a.c_str(), 49990, 20, &bytes, &err));
  EXPECT_EQ(err, EIO);
  ASSERT_TRUE(logs.Read(a.c_str(), 49990, 10, &bytes, &err));
  EXPECT_EQ(bytes, contents[a].substr(49990, 10));
}

TEST_F(ArticleText, WriteDosLineEndsWithCrLf) {
  FILE* f = fopen(path.c_str(), "wb");
  ASSERT_TRUE(dostext::WriteDosLine(f, "abc"));
  ASSERT_TRUE(dostext::WriteDosLine(f, ""));
  fclose(f);
  f = fopen(path.c_str(), "rb");
  char buf[16] = {};
  size_t n = fread(buf, 1, sizeof buf, f);
  fclose(f);
  EXPECT_EQ(std::string(buf, n), "abc\r\n\r\n");
}

TEST_F(ArticleText, FileStatusSeesNanoseconds) {
  write("x");
  filestat::Status a, b;
  ASSERT_TRUE(filestat::Get(path, &a));
  struct timespec times[2] = {a.mtime, a.mtime};
  times[1].tv_nsec = (a.mtime.tv_nsec + 1) % 1000000000;
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  ASSERT_TRUE(filestat::Get(path, &b));
  EXPECT_FALSE(a == b);
  EXPECT_TRUE(filestat::IsDirectory("/tmp"));
  EXPECT_FALSE(filestat::IsDirectory(path));
}

}  // namespace
