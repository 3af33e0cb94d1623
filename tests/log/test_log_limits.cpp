// Logs made to hurt: many boards, lines of megabytes. The analysis must keep to what it does with
// ordinary logs (the same boards, articles, places and marks) without the cost growing with the
// square of the boards or the length of a line.
#include <gtest/gtest.h>
#include <time.h>

#include <cstdio>
#include <string>

#include "log/line_reader.h"
#include "log_scanner_fixture.h"

using logtest::Header;
using logtest::Join;
using logtest::LogRun;

namespace {

double Seconds() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

std::string ListLine(int no, const std::string& title, const char* marker = "･･･ 未読なし") {
  char head[16];
  snprintf(head, sizeof head, "%04d: ", no % 10000);
  return std::string(head) + "xxxxxxxxx" + title + " " + marker;
}

}  // namespace

TEST(LogLimits, EightyThousandBoardsKeepTheirOrder) {
  LogRun r;
  std::string log;
  for (int i = 0; i < 80000; ++i) log += ListLine(i, "board " + std::to_string(i)) + "\r\n";
  // Shown again, and with an article each for a few: found, not made twice.
  for (int i = 0; i < 80000; i += 997) log += ListLine(i, "board " + std::to_string(i)) + "\r\n";
  log += Header(1, "W", 5, "board 5", "s") + Header(2, "W", 79999 % 10000, "board 79999", "s");
  double t0 = Seconds();
  EXPECT_EQ(r.analyse(log), 0);
  std::printf("[ timing ] 80,000 boards analysed in %.3f s\n", Seconds() - t0);
  std::vector<std::string> names = r.boardNames();
  ASSERT_EQ(names.size(), 80002u);
  for (int i = 0; i < 80000; i += 4999) {
    char want[64];
    snprintf(want, sizeof want, "#%02d board %d", i % 10000, i);
    EXPECT_EQ(names[static_cast<size_t>(i) + 2], want);
  }
  EXPECT_EQ(r.board("#05 board 5")->articleCount, 1);
  EXPECT_EQ(r.board("#9999 board 79999")->articleCount, 1);
  // A list emptied and filled again by other hands is indexed afresh.
  FreeBoards(&r.boards);
  r.analyse(ListLine(7, "again") + "\r\n");
  EXPECT_EQ(r.boardNames(), (std::vector<std::string>{MailBoardName, FreeBoardName, "#07 again"}));
}

TEST(LogLimits, LinesOfMegabytesAreSearchedWhole) {
  const size_t held = logscan::LineReader::kHeldLine;
  LogRun r;
  r.attention({"注目"});
  std::string big(3 * held, 'z');
  std::string hot = big;
  hot.replace(2 * held + 1, 4, "注目");  // far past the part of the line held
  std::string a1 = Header(1, "W", 12, "Programming", "s") + Join({big});
  std::string a2 = Header(2, "W", 12, "Programming", "s") + Join({hot});
  // A board-list line whose marker lies past the part held: the board is named from that part.
  std::string list = ListLine(42, std::string(2 * held, 'n'), "･･･ スキップ");
  std::string a3 = Header(3, "W", 12, "Programming", "s") + Join({"text"});
  EXPECT_EQ(r.analyse(a1 + a2 + list + "\r\n" + a3 + "*CH01*\r\n"), 0);
  std::vector<Article*> v = LogRun::articles(r.board("#12 Programming"));
  ASSERT_EQ(v.size(), 3u);
  EXPECT_FALSE(v[0]->flags & ArticleAttention);
  EXPECT_TRUE(v[1]->flags & ArticleAttention);
  EXPECT_FALSE(v[2]->flags & ArticleAttention);
  EXPECT_EQ(v[0]->length, a1.size());
  EXPECT_EQ(v[1]->length, a2.size());
  EXPECT_EQ(v[2]->offset, static_cast<int64_t>((a1 + a2 + list + "\r\n").size()));
  EXPECT_EQ(v[2]->lineNo, 7 + 7 + 1 + 7);  // every long line counts once
  std::vector<std::string> names = r.boardNames();
  ASSERT_EQ(names.size(), 4u);
  EXPECT_EQ(names[3], "#42 " + std::string(held - 15, 'n'));
}

// A line of a megabyte of CRs and a few bytes of text is a short line once its CRs are dropped:
// read as such, with its line end, and not as a line too long to hold.
TEST(LogLimits, LinesOfMegabytesOfCarriageReturnsAreShortLines) {
  const std::string crs(logscan::LineReader::kHeldLine + 100, '\r');
  // The same log with and without the CRs: the same records but for their places in the log.
  auto log = [](const std::string& pad) {
    return "Private Message   From:  ZNB00002 HANAKO" + pad + "\r\nTime: x\r\nSubj: mail" + pad +
           "\r\nbody\r\nEDIT (S:\r\n" + Header(1, "TARO", 12, "Programming", "x" + pad) + Join({"text"}) +
           "0013: xxxxxxxxxLast ･･･ スキップ" + pad + "\r\n*CH01*\r\n";
  };
  LogRun plain, padded;
  ASSERT_EQ(plain.analyse(log("")), 0);
  ASSERT_EQ(padded.analyse(log(crs)), 0);
  EXPECT_EQ(padded.boardNames(), plain.boardNames());
  for (const char* board : {MailBoardName, "#12 Programming"}) {
    SCOPED_TRACE(board);
    std::vector<Article*> p = LogRun::articles(plain.board(board)), q = LogRun::articles(padded.board(board));
    ASSERT_EQ(q.size(), 1u);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(q[0]->writer(), p[0]->writer());
    EXPECT_EQ(q[0]->title(), p[0]->title());
    EXPECT_EQ(q[0]->lineNo, p[0]->lineNo);
  }
  EXPECT_EQ(LogRun::articles(padded.board(MailBoardName))[0]->writer(), "HANAKO\n");
  EXPECT_EQ(LogRun::articles(padded.board("#12 Programming"))[0]->title(), "x");
}

// A board-list line too long to hold whose text comes after a megabyte of CRs: its markers are
// looked for all the same (what a line begins with is its first byte after the CRs).
TEST(LogLimits, LongBoardListLineAfterAMegabyteOfCarriageReturns) {
  const size_t held = logscan::LineReader::kHeldLine;
  LogRun r;
  const std::string list = std::string(held + 100, '\r') + ListLine(42, std::string(2 * held, 'n'), "･･･ スキップ");
  ASSERT_EQ(r.analyse(list + "\r\n*CH01*\r\n"), 0);
  std::vector<std::string> names = r.boardNames();
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[2], "#42 " + std::string(held - 15, 'n'));
}
