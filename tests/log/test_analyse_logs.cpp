// Logs analysed at once and joined in their order against the same logs analysed one after
// another: the same boards, articles, listing, progress output and reports, and the same stop at
// a log that fails.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "log/analyse_logs.h"
#include "platform/cpus.h"
#include "platform/memory.h"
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
  o.out = CaptureStdout([&] { o.code = AnalyseLogs(&r.boards, &r.logFiles, jobs, progress); });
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
      log += Header(i, "W" + std::to_string(i), 12, "Programming", i % 4 ? "Re:" + std::to_string(i - 1) + ") re" : "new");
    log += Join({"《 気軽な伝言板 》", "free text", "*CH01*"});
    log += Header(3, "AGAIN", 12, "Programming", "shown twice") + Header(3, "THIRD", 12, "Programming", "in a row");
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
  ExpectSame(jobs, true);
  ExpectSame(jobs, false);
  Outcome o = Analyse(jobs, true, false);
  EXPECT_EQ(o.code, 0);
  // Numbers the logs share: summed up for each log, listed with -v, where they stay readable.
  EXPECT_NE(o.err.find(text::ToLocale("が重複しています")), std::string::npos);
  EXPECT_NE(o.err.find(text::ToLocale("ｱｰﾃｨｸﾙ番号の重複")), std::string::npos);
  EXPECT_EQ(o.logFiles.size(), jobs.size());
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
