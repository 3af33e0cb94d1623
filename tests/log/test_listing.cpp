// The listing of --list, and the fuzz findings kept as fixtures.
#include <gtest/gtest.h>
#include <dirent.h>

#include <random>
#include <string>
#include <vector>

#include "log/log_files.h"
#include "platform/cpus.h"
#include "log_scanner_fixture.h"

using logtest::Header;
using logtest::Join;
using logtest::LogRun;

namespace {

TEST(PrintListing, BoardsThenArticlesInThreadOrder) {
  LogRun r;
  const char* p = r.write(
      Header(11, "B", 12, "Prog", "Re:10) two") + Header(10, "A", 12, "Prog", "one") + Join({"*CH01*"}),
      "x.log");
  ASSERT_EQ(ScanLog(&r.boards, r.settings, p), 0);
  std::string path = r.paths.back();
  EXPECT_EQ(r.listing(), "B\t" + text::ToLocale(MailBoardName) + "\t0\t0001\n" + "B\t" +
                             text::ToLocale(FreeBoardName) + "\t0\t0000\n" + "B\t#12 Prog\t2\t0000\n" +
                             "A\t10\t-1\t0010\t97\t90\t13\t" + path + "\tA\tone\n" +
                             "A\t11\t10\t0000\t0\t97\t7\t" + path + "\tB\t two\n");
}

TEST(PrintListing, TextFieldsAreConvertedAndEscaped) {
  LogRun r;
  // Writer: backslash, TAB, a control byte, 0x7F, 0x80, 0xA0, 0xFD, a lead byte without a trail,
  // a pair CP932 leaves unassigned, half-width katakana and a kanji.
  std::string writer =
      "a\\b\tc\x01"
      "d\x7f\x80\xa0\xfd\x81 \x85\x40\xb1\x8a\xbf";
  r.analyse(Header(1, writer, 12, "Prog", "t") + Join({"*CH01*"}));
  std::string l = r.listing();
  std::string want =
      "\ta\\\\b\\tc\\x01d\\x7f\\x80\\xa0\\xfd\\x81 \\x85\\x40" + text::ToLocale("\xb1\x8a\xbf") + "\tt\n";
  EXPECT_NE(l.find(want), std::string::npos) << l;
  // A mail writer's line end shows as \n.
  LogRun m;
  m.analyse(Join({"Private Message   From:  ZNB00001 W", "Time: 1", "Subj: s", "*CH01*"}));
  EXPECT_NE(m.listing().find("\tW\\n\ts\n"), std::string::npos);
}

// Writers and titles shown again are written as the first time, and texts that look alike (same
// length, same first and last bytes), texts too long to be kept and texts whose escapes make them
// long are each written as their own, in any order.
TEST(PrintListing, TextsShownAgainAreWrittenAsTheirOwn) {
  const std::string ctl56(56, '\x01'), ctl57(57, '\x01');
  std::string esc56;
  for (size_t i = 0; i < 56; ++i) esc56 += "\\x01";
  const std::string esc57 = esc56 + "\\x01";
  std::vector<std::pair<std::string, std::string>> texts;  // as read, as listed
  for (char mid : std::string("abcdefgh")) {
    std::string t = "Writer--" + std::string(1, mid) + "--retirW";
    texts.push_back({t, t});
    std::string kanji = "\x8a\xbf\x8e\x9a" + std::string(1, mid) + "\x8a\xbf\x8e\x9a";
    texts.push_back({kanji, text::ToLocale(kanji)});
  }
  texts.push_back({std::string(60, 'x'), std::string(60, 'x')});
  texts.push_back({std::string(59, 'x') + "y", std::string(59, 'x') + "y"});
  texts.push_back({ctl56, esc56});
  texts.push_back({ctl57, esc57});
  texts.push_back({"x", "x"});
  texts.push_back({"y", "y"});
  std::string log;
  std::string want;
  std::mt19937 rng(5);
  std::vector<size_t> order;
  for (int round = 0; round < 4; ++round)
    for (size_t i = 0; i < texts.size(); ++i) order.push_back(i);
  std::shuffle(order.begin(), order.end(), rng);
  int no = 1;
  for (size_t i : order) {
    size_t j = order[(no * 7) % order.size()];
    log += Header(no, texts[i].first, 12, "Prog", texts[j].first);
    want += "\t" + texts[i].second + "\t" + texts[j].second + "\n";
    ++no;
  }
  LogRun r;
  r.analyse(log + Join({"*CH01*"}));
  std::string got;
  std::string l = r.listing();
  for (size_t at = 0; (at = l.find("\nA\t", at)) != std::string::npos; ++at) {
    size_t from = at;
    for (int tab = 0; tab < 8; ++tab) from = l.find('\t', from + 1);
    got += l.substr(from, l.find('\n', from) + 1 - from);
  }
  EXPECT_EQ(got, want);
}

// A thread whose articles come from log after log shows each article's own log, a path with a
// TAB in its name escaped, however often the logs alternate.
TEST(PrintListing, EachArticleShowsItsOwnLog) {
  LogRun r;
  const char* plain = r.write(Header(1, "A", 12, "Prog", "root") + Header(3, "C", 12, "Prog", "Re:1) c") +
                                  Header(5, "E", 12, "Prog", "Re:1) e") + Join({"*CH01*"}),
                              "plain.log");
  const char* tabbed = r.write(
      Header(2, "B", 12, "Prog", "Re:1) b") + Header(4, "D", 12, "Prog", "Re:1) d") + Join({"*CH01*"}),
      "tab\tbed.log");
  ASSERT_EQ(ScanLog(&r.boards, r.settings, plain), 0);
  ASSERT_EQ(ScanLog(&r.boards, r.settings, tabbed), 0);
  std::string escaped = tabbed;
  escaped.replace(escaped.find('\t'), 1, "\\t");
  std::vector<std::string> shown;  // the log of each article line, in listing order
  std::string l = r.listing();
  for (size_t at = 0; (at = l.find("\nA\t", at)) != std::string::npos; ++at) {
    size_t from = at;
    for (int tab = 0; tab < 7; ++tab) from = l.find('\t', from + 1);
    shown.push_back(l.substr(from + 1, l.find('\t', from + 1) - from - 1));
  }
  EXPECT_EQ(shown, (std::vector<std::string>{plain, escaped, plain, escaped, plain})) << l;
}

// A log's path stays the system's bytes (a byte above 0x7F too, whatever the locale makes of it);
// only what would break the record's line is escaped, as in a text field.
TEST(PrintListing, PathFieldEscapesOnlyWhatBreaksTheLine) {
  const struct {
    const char* name;
    const char* shown;
  } cases[] = {
      {"back\\slash.log", "back\\\\slash.log"},
      {"new\nline.log", "new\\nline.log"},
      {"carriage\rreturn.log", "carriage\\rreturn.log"},
      {"ctl\x01\x1f.log", "ctl\\x01\\x1f.log"},
      {"del\x7f.log", "del\\x7f.log"},
      {"high\x82\xa0\xff.log", "high\x82\xa0\xff.log"},
  };
  for (const auto& c : cases) {
    LogRun r;
    const char* p = r.write(Header(1, "A", 12, "Prog", "t") + Join({"*CH01*"}), c.name);
    ASSERT_EQ(ScanLog(&r.boards, r.settings, p), 0) << c.name;
    const std::string l = r.listing();
    const std::string field = "\t" + r.dir + "/" + c.shown + "\tA\tt\n";
    EXPECT_NE(l.find(field), std::string::npos) << c.shown << "\n" << l;
  }
}

// Every number field is written whole, whatever its count of digits: each side of each power of
// ten, the 32-bit and 64-bit limits, negative parents.
TEST(PrintListing, NumbersOfEveryLengthAreWrittenWhole) {
  std::vector<long long> values = {0,
                                   1,
                                   9,
                                   10,
                                   99,
                                   100,
                                   999,
                                   1000,
                                   9999,
                                   10000,
                                   43698,
                                   43699,
                                   65535,
                                   99999999,
                                   100000000,
                                   999999999,
                                   1000000000,
                                   2147483647,
                                   4294967295LL,
                                   4294967296LL,
                                   9999999999LL,
                                   123456789012345678LL,
                                   999999999999999999LL,
                                   1000000000000000000LL,
                                   INT64_MAX};
  for (long long p = 10; p <= INT64_MAX / 10; p *= 10) values.insert(values.end(), {p - 1, p, p + 1});
  std::vector<Article> articles(values.size());
  Board board;
  board.name = "#01 N";
  BoardList list;
  list.firstBoard = list.lastBoard = &board;
  std::string want = "B\t#01 N\t0\t0000\n";
  for (size_t i = 0; i < values.size(); ++i) {
    const long long v = values[i];
    Article& a = articles[i];
    a.number = static_cast<int32_t>(std::min<long long>(v, INT32_MAX));
    a.parentNumber = -a.number;
    a.length = static_cast<uint32_t>(std::min<long long>(v, UINT32_MAX));
    a.offset = v;
    a.lineNo = v;
    a.log = logfiles::Keep("l", a.logSize());
    if (i) articles[i - 1].threadNext = &a;
    want += "A\t" + std::to_string(a.number) + "\t" + std::to_string(a.parentNumber) + "\t0000\t" +
            std::to_string(v) + "\t" + std::to_string(a.length) + "\t" + std::to_string(v) + "\tl\t\t\n";
  }
  board.firstArticle = &articles.front();
  board.lastArticle = &articles.back();
  char* buf = nullptr;
  size_t len = 0;
  FILE* f = open_memstream(&buf, &len);
  ASSERT_EQ(PrintListing(&list, f), 0);
  fclose(f);
  std::string got(buf, len);
  free(buf);
  EXPECT_EQ(got, want);
}

TEST(PrintListing, CountsEqualArticlesAfterReplacingAndPosting) {
  LogRun r;
  r.analyse(Header(1, "A", 12, "Prog", "t") + Header(1, "B", 12, "Prog", "t") +
            Header(2, "C", 12, "Prog", "t") +
            Join({"Message  #0003  of 0003  D", "Time: 96/05/01 21:03:11 Section 12 Prog", "Subj: s",
                  "メッセージを入力して下さい"}));
  std::string l = r.listing();
  EXPECT_NE(l.find("B\t#12 Prog\t2\t0000\n"), std::string::npos) << l;
}

// Boards sorted, chained and listed on threads give exactly the one-thread listing, boards in
// their order, and a write error is reported.
TEST(SortChainAndPrintListing, SameAsOneBoardAfterAnother) {
  std::string log;
  std::mt19937 rng(11);
  for (int i = 0; i < 3000; ++i) {
    int board = 1 + static_cast<int>(rng() % 23);
    int no = 1 + static_cast<int>(rng() % 900);
    int parent = static_cast<int>(rng() % 900);
    log += Header(no, "W" + std::to_string(i), board, "Board" + std::to_string(board),
                  rng() % 3 ? "Re:" + std::to_string(parent) + ") answer" : "new thread") +
           Join({"text of the article"});
    if (i % 500 == 0)
      log += Join(
          {"Private Message   From:  ZNB0" + std::to_string(1000 + i) + " SENDER", "Time: 1", "Subj: mail"});
  }
  log += Join({"*CH01*"});
  cpus::Assume(4);  // threads even where the tests run on one processor
  LogRun one, many, third;
  const char* path = one.write(log);
  ASSERT_EQ(ScanLog(&one.boards, one.settings, path), 0);
  ASSERT_EQ(ScanLog(&many.boards, many.settings, path), 0);
  std::string expected = one.listing();
  char* buf = nullptr;
  size_t len = 0;
  FILE* f = open_memstream(&buf, &len);
  ASSERT_EQ(SortChainAndPrintListing(&many.boards, f), 0);
  fclose(f);
  std::string got(buf, len);
  free(buf);
  EXPECT_GT(many.boardNames().size(), 20u);
  EXPECT_EQ(got, expected);

  FILE* full = fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  ASSERT_EQ(ScanLog(&third.boards, third.settings, path), 0);
  EXPECT_NE(SortChainAndPrintListing(&third.boards, full), 0);
  fclose(full);
  cpus::Assume(0);
}

// Every file the fuzzer found a fault with, run through the whole analysis once more.
TEST(FuzzFindings, AnalyseCleanly) {
  std::string dir = std::string(REVUVA_SOURCE_DIR) + "/tests/fixtures";
  DIR* d = opendir(dir.c_str());
  ASSERT_NE(d, nullptr);
  int seen = 0;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name.rfind("fuzz-", 0) != 0) continue;
    ++seen;
    LogRun r;
    std::string path = dir + "/" + name;
    r.attention({"ZNB", "ﾃｽﾄ", "漢字", "B"});
    EXPECT_EQ(ScanLog(&r.boards, r.settings, path.c_str()), 0) << name;
    EXPECT_EQ(ScanLog(&r.boards, r.settings, path.c_str()), 0) << name;
    r.listing();
    for (Board* b = r.boards.firstBoard; b; b = b->next) {
      int n = 0, t = 0;
      for (Article* a = b->firstArticle; a; a = a->next) ++n;
      for (Article* a = b->firstArticle; a && t <= n; a = a->threadNext) ++t;
      EXPECT_EQ(n, t) << name;
      EXPECT_EQ(n, b->articleCount) << name;
    }
  }
  closedir(d);
  EXPECT_GT(seen, 0);
}

}  // namespace
