// The scanner and its section parsers, on small logs written for each case.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "platform/memory.h"
#include "platform/text.h"
#include "log_scanner_fixture.h"

using logtest::CaptureStdout;
using logtest::Header;
using logtest::Join;
using logtest::LogRun;

namespace {

const std::string kProg = "#12 Programming";

std::string Board12(int no, const std::string& writer = "TARO", const std::string& subj = "hello") {
  return Header(no, writer, 12, "Programming", subj);
}

TEST(ScanLog, LogWithNothingStillMakesMailAndFreeBoards) {
  LogRun r;
  EXPECT_EQ(r.analyse(Join({"ATDT0312345678", "CONNECT 2400", "NO CARRIER"})), 0);
  ASSERT_EQ(r.boardNames(), (std::vector<std::string>{MailBoardName, FreeBoardName}));
  EXPECT_EQ(r.boards.firstBoard->flags, BoardMail);
  EXPECT_EQ(r.boards.firstBoard->next->flags, 0);
  EXPECT_EQ(r.analyse(""), 0);  // an empty log is a clean analysis too
}

struct ListCase {
  std::string line;
  std::string name;  // "" when the line registers nothing
};

TEST(ScanLog, BoardListLinesAndTheirMarkers) {
  const ListCase cases[] = {
      {"0012: xxxxxxxxxProgramming  ･･･ スキップ", "#12 Programming"},
      {"0013: xxxxxxxxx雑談  ･･･ 未読なし", "#13 雑談"},
      {"0014: xxxxxxxxxNews ･･･ No messages found.", "#14 News"},
      {"0015: xxxxxxxxxGames･･････ 検索中", "#15 Games"},
      {"0016: xxxxxxxxxMusic.. ･･･ Skipped.", "#16 Music"},
      // け is 82 A5: its second byte is no half-width dot.
      {"0020: xxxxxxxxxおまけ ･･･ 未読なし", "#20 おまけ"},
      {"0021: xxxxxxxxxおまけ･･････ スキップ", "#21 おまけ"},
      {"0025: xxxxxxxxxｹﾞｰﾑ. ･ ･･･ 未読なし", "#25 ｹﾞｰﾑ"},  // half-width katakana stay
      {"0026: xxxxxxxxx . ･･･ 未読なし", "#26 "},           // nothing but what goes
      {"0005: xxxxxxxxxFive ･･･ 未読なし", "#05 Five"},
      {"0123: xxxxxxxxxBig ･･･ 未読なし", "#123 Big"},
      {"7: x ･･･ 未読なし", "#07 "},  // the cut lies before column 15
      // Two markers: the name ends at the first of those asked first, wherever the other lies.
      {"0022: xxxxxxxxxTwo ･･･ スキップ ･･･ 未読なし", "#22 Two ･･･ スキップ"},
      {"0024: xxxxxxxxxTwo ･･･ Skipped. ･･･ No messages found.", "#24 Two ･･･ Skipped"},
      {"0023: xxxxxxxxx･･･X ･･ ･･･ 検索中", "#23 ･･･X"},  // dots that are no lead before the marker
      {"0017: xxxxxxxxxNothing here", ""},                // no marker
      {"12345: xxxxxxxxxFive digits ･･･ 未読なし", ""},   // not "%04d: "
      {"0018:xxxxxxxxxxNo blank ･･･ 未読なし", ""},
      {" 0019: xxxxxxxxxBlank first ･･･ 未読なし", ""},
  };
  for (const ListCase& c : cases) {
    LogRun r;
    r.analyse(Join({c.line}));
    std::vector<std::string> names = r.boardNames();
    if (c.name.empty()) {
      EXPECT_EQ(names.size(), 2u) << c.line;
    } else {
      ASSERT_EQ(names.size(), 3u) << c.line;
      EXPECT_EQ(names[2], c.name) << c.line;
      EXPECT_EQ(r.board(c.name)->articleCount, 0);
    }
  }
}

// Titles of random bytes, double-byte characters and half ones among blanks, dots and 0xA5, some
// straddling the title's start: the name is the title up to the marker, less the blanks and dots
// at its end, walked a character at a time from the line's start.
TEST(ScanLog, BoardListTitlesOfAnyBytesLoseOnlyWhatEndsThem) {
  const std::string marker = "･･･ 未読なし";
  const unsigned char bytes[] = {' ',  '.', 0xA5, 0x82, 0x81, 0x9F, 0xE0, 0xFC, 0x40, 0x7F,
                                 0xB1, 'A', '7',  ':',  '\t', 0x3F, 0x80, 0xA0, 0xFD, 0x5C};
  uint32_t seed = 12345;
  auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 16;
  };
  for (int k = 0; k < 3000; ++k) {
    std::string line = "0042: ";
    const size_t n = 9 + next() % 14;
    for (size_t i = 0; i < n; ++i) line += static_cast<char>(bytes[next() % sizeof bytes]);
    line += marker;
    const size_t cut = line.find(marker);
    size_t kept = 0;
    for (size_t i = 0; i < cut;) {
      const unsigned char c = static_cast<unsigned char>(line[i]);
      const bool pair = ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) && i + 1 < cut &&
                        static_cast<unsigned char>(line[i + 1]) >= 0x40 &&
                        static_cast<unsigned char>(line[i + 1]) <= 0xFC && line[i + 1] != 0x7F;
      i += pair ? 2 : 1;
      if (pair || (c != ' ' && c != 0xA5 && c != '.')) kept = i;
    }
    const std::string name = "#42 " + (kept > 15 ? line.substr(15, kept - 15) : "");
    LogRun r;
    r.analyse(Join({line}));
    std::vector<std::string> names = r.boardNames();
    ASSERT_EQ(names.size(), 3u) << k;
    ASSERT_EQ(names[2], name) << k;
  }
}

// Boards are told apart by their whole name: one number with two titles, and numbers alike in
// their low bits, each keep their own articles however the headers and board-list lines mix them.
TEST(ScanLog, BoardsOfOneNumberOrAlikeNumbersStayApart) {
  LogRun r;
  r.analyse(Header(1, "A", 12, "Prog", "t") + Header(1, "B", 268, "Far", "t") +
            Header(2, "C", 12, "Prog", "t") + Header(3, "D", 12, "Other", "t") +
            Header(4, "E", 12, "Prog", "t") +
            Join({"0012: xxxxxxxxxOther ･･･ 未読なし", "0268: xxxxxxxxxFar ･･･ 未読なし",
                  "0012: xxxxxxxxxNew ･･･ 未読なし"}) +
            Header(5, "F", 268, "Far", "t") + Header(6, "G", 12, "New", "t") + Join({"*CH01*"}));
  std::vector<std::string> names = r.boardNames();
  ASSERT_EQ(names.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(names.begin() + 2, names.end()),
            (std::vector<std::string>{"#12 Prog", "#268 Far", "#12 Other", "#12 New"}));
  EXPECT_EQ(r.board("#12 Prog")->articleCount, 3);
  EXPECT_EQ(r.board("#268 Far")->articleCount, 2);
  EXPECT_EQ(r.board("#12 Other")->articleCount, 1);
  EXPECT_EQ(r.board("#12 New")->articleCount, 1);
}

// Headers one after another of one number, with titles that begin alike or end alike.
TEST(ScanLog, NextHeaderOfOneNumberComparesTheWholeTitle) {
  LogRun r;
  r.analyse(Header(1, "A", 7, "Prog", "t") + Header(2, "B", 7, "Pro", "t") + Header(3, "C", 7, "Progs", "t") +
            Header(4, "D", 7, "rog", "t") + Header(5, "E", 7, "Prog", "t") + Header(6, "F", 7, "Prog", "t") +
            Join({"*CH01*"}));
  std::vector<std::string> names = r.boardNames();
  ASSERT_EQ(names.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(names.begin() + 2, names.end()),
            (std::vector<std::string>{"#07 Prog", "#07 Pro", "#07 Progs", "#07 rog"}));
  EXPECT_EQ(r.board("#07 Prog")->articleCount, 3);
}

// A header's board is the one named "#%02d title" after the number it gives, however the number
// is written, whether it follows a header of that board or of another.
TEST(ScanLog, BoardNumbersAsTheNameWritesThem) {
  auto header = [](int no, const std::string& section) {
    char b[64];
    snprintf(b, sizeof b, "Message  #%04d  of 9999  W", no);
    return Join({b, "Time: 96/05/01 21:03:11 Section " + section, "Subj: s", "----", "", ""});
  };
  LogRun r;
  r.analyse(header(1, "5 T") + header(2, "05 T") + header(3, "123 T") + header(4, "0123 T") +
            header(5, "5 T") + header(6, "0 T") + header(7, "00 T") + header(8, "1234 T") +
            header(9, "123 T") + header(10, "12 T") + header(11, "120 T") + Join({"*CH01*"}));
  std::vector<std::string> names = r.boardNames();
  ASSERT_EQ(names.size(), 8u);
  EXPECT_EQ(std::vector<std::string>(names.begin() + 2, names.end()),
            (std::vector<std::string>{"#05 T", "#123 T", "#00 T", "#1234 T", "#12 T", "#120 T"}));
  EXPECT_EQ(r.board("#05 T")->articleCount, 3);
  EXPECT_EQ(r.board("#123 T")->articleCount, 3);
  EXPECT_EQ(r.board("#00 T")->articleCount, 2);
}

TEST(ScanLog, BoardsFollowTheOrderTheLogsShowThem) {
  LogRun r;
  r.analyse(Join({"0014: xxxxxxxxxB ･･･ 未読なし", "0012: xxxxxxxxxA ･･･ 未読なし"}) + Board12(1));
  r.analyse(Join({"0013: xxxxxxxxxC ･･･ 未読なし", "0012: xxxxxxxxxA ･･･ 未読なし"}));
  EXPECT_EQ(r.boardNames(),
            (std::vector<std::string>{MailBoardName, FreeBoardName, "#14 B", "#12 A", kProg, "#13 C"}));
}

TEST(ScanLog, SkippedStretchesHideHeaders) {
  LogRun r;
  r.analyse(Join({"ENTER (B,M) : 12"}) + Board12(1) + Join({"MAIN (B,M,F)"}) + Board12(2) +
            Join({"*CH01*", "FILE NEWS: 3 files"}) + Board12(3) + Join({"more", "MAIN ("}) + Board12(4) +
            Join({"*CH01*", "MAIN ( outside a stretch changes nothing"}) + Board12(5));
  EXPECT_EQ(LogRun::numbers(r.board(kProg)), (std::vector<int>{2, 4, 5}));
}

TEST(ScanLog, ArticleRecordsItsPlaceInTheLog) {
  LogRun r;
  std::string before = Join({"0012: xxxxxxxxxProgramming ･･･ 検索中"});
  std::string a1 = Board12(100, "Taro Yamada", "first") + Join({"text one", "text two"});
  std::string a2 = Board12(101, "Hanako", "Re:100) second") + Join({"reply"});
  std::string end = Join({"*CH01*", "after"});
  r.analyse(before + a1 + a2 + end);
  std::vector<Article*> v = LogRun::articles(r.board(kProg));
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0]->offset, static_cast<int64_t>(before.size()));
  EXPECT_EQ(v[0]->length, a1.size());
  EXPECT_EQ(v[0]->lineNo, 2 + 6);
  EXPECT_EQ(v[0]->writer(), "Taro Yamada");
  EXPECT_EQ(v[0]->title(), "first");
  EXPECT_EQ(v[0]->parentNumber, -1);
  EXPECT_EQ(v[0]->logSize(), static_cast<int64_t>((before + a1 + a2 + end).size()));
  EXPECT_EQ(v[1]->offset, static_cast<int64_t>((before + a1).size()));
  EXPECT_EQ(v[1]->length, a2.size());  // ends where the end mark starts
  EXPECT_EQ(v[1]->parentNumber, 100);
  EXPECT_EQ(v[1]->title(), " second");
  EXPECT_EQ(v[1]->lineNo, 10 + 6);
  EXPECT_EQ(r.board(kProg)->articleCount, 2);
}

struct SubjCase {
  std::string subj;
  std::string title;
  int parent;
};

TEST(ScanLog, SubjectLines) {
  const SubjCase cases[] = {
      {"", " ", -1},
      {"Re:123) Hello", " Hello", 123},
      {"Re:abc", "Re:abc", -1},
      {"Re:123456) long", " long", 123456},  // more than four digits, kept as read
      {"Re:77 no bracket", "Re:77 no bracket", 77},
      {"x", "x", -1},
  };
  for (const SubjCase& c : cases) {
    LogRun r;
    r.analyse(Board12(1, "W", c.subj) + Join({"*CH01*"}));
    std::vector<Article*> v = LogRun::articles(r.board(kProg));
    ASSERT_EQ(v.size(), 1u) << c.subj;
    EXPECT_EQ(v[0]->title(), c.title) << c.subj;
    EXPECT_EQ(v[0]->parentNumber, c.parent) << c.subj;
  }
}

TEST(ScanLog, HeadersThatDoNotReadAreText) {
  LogRun r;
  std::string log = Board12(1) +
                    Join({"Message  #abc      no number here",
                          "Time: 96/05/01 21:03:11 Section 12 Programming", "Subj: x"}) +
                    Join({"Message  #0002 short"}) +  // no blank at column 24
                    Join({"Message  #0003  of 9999  W", "Time: no section here", "Subj: x"}) +
                    Join({"Message  #0004  of 9999  W", "Time: 96/05/01 21:03:11 Section 12 Programming",
                          "Not a subject"}) +
                    Join({"*CH01*"});
  r.analyse(log);
  std::vector<Article*> v = LogRun::articles(r.board(kProg));
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0]->length, log.size() - Join({"*CH01*"}).size());
}

TEST(ScanLog, EndMarksAndHandingBack) {
  LogRun r;
  std::string a = Board12(1) + Join({"body"});
  std::string mail = Join({"Private Message   From:  ZNB01234 TARO", "Time: 96/05/01", "Subj: mail", "text"});
  std::string b = Board12(2) + Join({"body"});
  std::string list = Join({"0013: xxxxxxxxxOther ･･･ 未読なし"});
  std::string c = Board12(3);
  std::string clear = Join({"\x1b[2J"});
  std::string d = Board12(4);
  r.analyse(a + mail + b + list + c + clear + d);
  std::vector<Article*> v = LogRun::articles(r.board(kProg));
  ASSERT_EQ(v.size(), 4u);
  EXPECT_EQ(v[0]->length, a.size());  // a "Private Message" line ends it and opens the mail
  ASSERT_EQ(LogRun::articles(r.board(MailBoardName)).size(), 1u);
  EXPECT_EQ(LogRun::articles(r.board(MailBoardName))[0]->length, mail.size());  // the header ends the mail
  EXPECT_EQ(v[1]->length, b.size());                                            // the board-list line ends it
  EXPECT_NE(r.board("#13 Other"), nullptr);                                     // and is registered
  EXPECT_EQ(v[2]->length, c.size());
  // The last article runs up to the start of the log's last line.
  EXPECT_EQ(v[3]->length, d.size() - 2);
}

TEST(ScanLog, MailSenders) {
  LogRun r;
  std::string log = Join({
      "Private Message   From:  SYSOP    Sysop",
      "Time: 1",
      "Subj: one",
      "t",
      "Private Message   From:  sYsOp 123 Op",
      "Time: 2",
      "Subj: two",
      "t",
      "Private Message   From:  ZNB45678 HANAKO",
      "Time: 3",
      "Subj: three",
      "t",
      "Private Message   From:  ZNBG0042 GUEST",
      "Time: 4",
      "Subj: four",
      "t",
      "Private Message   From:  nobody here",
      "Time: 5",
      "Subj: five",
      "t",
      "Private Message   From:  ZNB01234 TARO",
      "Time: 6",
      "Subj: ",
      "t",
      "Private Message   From:  ZNB01234 TARO",
      "Time: 7",
      "Subj: seven",
      "t",
      "EDIT (S:保存)",
  });
  r.analyse(log);
  Board* mail = r.board(MailBoardName);
  EXPECT_EQ(LogRun::numbers(mail), (std::vector<int>{0, 0, 45678, 42, 1234, 1234}));
  std::vector<Article*> v = LogRun::articles(mail);
  ASSERT_EQ(v.size(), 6u);
  EXPECT_EQ(v[0]->writer(), "Sysop\n");  // a word that ends the line keeps the line end
  EXPECT_EQ(v[1]->writer(), "123");
  EXPECT_EQ(v[2]->title(), "three");
  EXPECT_EQ(v[2]->lineNo, 9 + 3);
  EXPECT_EQ(v[4]->title(), " ");
  EXPECT_EQ(v[3]->length, Join({"Private Message   From:  ZNBG0042 GUEST", "Time: 4", "Subj: four", "t",
                                "Private Message   From:  nobody here", "Time: 5", "Subj: five", "t"})
                              .size());
  for (Article* a : v) EXPECT_EQ(a->parentNumber, -1);
  EXPECT_EQ(mail->articleCount, 6);
  EXPECT_EQ(mail->flags, BoardMail);
}

TEST(ScanLog, MailSectionEnds) {
  for (const char* end : {"*CH03*", "EDIT (S:", "[RET]:next"}) {
    LogRun r;
    std::string m = Join({"Private Message   From:  ZNB00001 A", "Time: 1", "Subj: s", "t"});
    r.analyse(m + Join({end}) + Board12(5));
    ASSERT_EQ(LogRun::articles(r.board(MailBoardName)).size(), 1u) << end;
    EXPECT_EQ(LogRun::articles(r.board(MailBoardName))[0]->length, m.size()) << end;
    EXPECT_EQ(LogRun::numbers(r.board(kProg)), (std::vector<int>{5})) << end;
  }
}

TEST(ScanLog, FreeBoardVisitsAreNumberedAcrossLogs) {
  LogRun r;
  std::string visit = Join({"《 気軽な伝言板 》", "22:10 TARO : hello",
                            "Private Message without an ID does not end the visit", "*CH02*"});
  r.analyse(visit + Join({"between"}) + visit);
  r.analyse(Join({"《 気軽な伝言板 》", "x"}) + Board12(9));
  Board* free = r.board(FreeBoardName);
  EXPECT_EQ(LogRun::numbers(free), (std::vector<int>{1, 2, 3}));
  std::vector<Article*> v = LogRun::articles(free);
  EXPECT_EQ(v[0]->length, visit.size() - Join({"*CH02*"}).size());
  EXPECT_EQ(v[0]->lineNo, 1);
  EXPECT_EQ(v[1]->lineNo, 6);
  EXPECT_EQ(v[0]->writer(), "Free Post");
  EXPECT_EQ(v[0]->title(), FreeBoardName);
  EXPECT_EQ(v[2]->length, Join({"《 気軽な伝言板 》", "x"}).size());  // the header ends it
  EXPECT_EQ(free->flags, BoardFreePost);
  EXPECT_EQ(free->articleCount, 3);
  EXPECT_EQ(LogRun::numbers(r.board(kProg)), (std::vector<int>{9}));
}

TEST(ScanLog, DuplicatesWithinAndAcrossLogs) {
  LogRun r;
  r.analyse(Board12(1, "OLD") + Board12(2) + Board12(1, "NEWER") + Join({"*CH01*"}));
  std::string out = logtest::CaptureStderr([&] {
    SetAnalysisProgress(true);
    r.analyse(Board12(2, "LATEST") + Join({"*CH01*"}));
    SetAnalysisProgress(false);
  });
  Board* b = r.board(kProg);
  EXPECT_EQ(LogRun::numbers(b), (std::vector<int>{1, 2}));
  EXPECT_EQ(LogRun::articles(b)[0]->writer(), "NEWER");
  EXPECT_EQ(LogRun::articles(b)[1]->writer(), "LATEST");
  EXPECT_EQ(LogRun::articles(b)[1]->logFile(), r.paths.back());
  EXPECT_EQ(b->articleCount, 2);
  // Counted in the log's summary; listed one by one only with -v; on stderr, to be shown again
  // after the full-screen interface.
  const std::string listed =
      text::ToLocale(" : 7 ｱｰﾃｨｸﾙ番号=2 が重複しています。\n前のｱｰﾃｨｸﾙの内容を置換えます。\n");
  EXPECT_EQ(out,
            r.paths.back() + text::ToLocale(" : ｱｰﾃｨｸﾙ番号の重複 1 件: 前のｱｰﾃｨｸﾙの内容を置換えました。\n"));
  r.settings.flags |= FlagVerbose;
  out = logtest::CaptureStderr([&] {
    SetAnalysisProgress(true);
    r.analyse(Board12(2, "AGAIN") + Board12(1, "AGAIN") + Board12(5) + Join({"*CH01*"}));
    SetAnalysisProgress(false);
  });
  EXPECT_EQ(out,
            r.paths.back() + listed + r.paths.back() +
                text::ToLocale(" : 13 ｱｰﾃｨｸﾙ番号=1 が重複しています。\n前のｱｰﾃｨｸﾙの内容を置換えます。\n") +
                r.paths.back() +
                text::ToLocale(" : ｱｰﾃｨｸﾙ番号の重複 2 件: 前のｱｰﾃｨｸﾙの内容を置換えました。\n"));
  // A log without duplicates has no summary.
  out = logtest::CaptureStderr([&] {
    SetAnalysisProgress(true);
    r.analyse(Board12(9) + Join({"*CH01*"}));
    SetAnalysisProgress(false);
  });
  EXPECT_EQ(out, "");
}

TEST(ScanLog, TheSameNumberTwiceInARowKeepsOnlyTheLater) {
  LogRun r;
  r.analyse(Board12(7, "FIRST") + Board12(7, "SECOND") + Join({"*CH01*"}));
  Board* b = r.board(kProg);
  ASSERT_EQ(LogRun::numbers(b), (std::vector<int>{7}));
  EXPECT_EQ(LogRun::articles(b)[0]->writer(), "SECOND");
  EXPECT_EQ(b->articleCount, 1);
}

TEST(ScanLog, PostingPromptKeepsTheArticleBeforeIt) {
  const std::string prompt = "メッセージを入力して下さい (. で終了)";
  for (int at = 3; at <= 5; ++at) {  // the prompt as the fourth, fifth or sixth header line
    LogRun r;
    std::string a = Board12(10) + Join({"body"});
    std::vector<std::string> h = {"Message  #0011  of 0011  TARO",
                                  "Time: 96/05/01 21:03:11 Section 12 Programming",
                                  "Subj: Re:10) mine",
                                  "----",
                                  "",
                                  ""};
    h[static_cast<size_t>(at)] = prompt;
    std::string posting;
    for (int i = 0; i <= at; ++i) posting += h[static_cast<size_t>(i)] + "\r\n";
    r.analyse(a + posting + Join({"typed text", ".", "Message  #0012  of 0012  W"}));
    Board* b = r.board(kProg);
    ASSERT_EQ(LogRun::numbers(b), (std::vector<int>{10})) << at;
    EXPECT_EQ(LogRun::articles(b)[0]->length, a.size()) << at;
    EXPECT_EQ(b->articleCount, 1) << at;
  }
}

TEST(ScanLog, PostingPromptAfterADroppedHeader) {
  LogRun r;
  std::string a = Board12(10) + Join({"body"});
  // The posting's header has no board on its time line: dropped; the prompt comes five lines on.
  std::string posting = Join(
      {"Message  #0011  of 0011  TARO", "Time: now", "Subj: mine", "", "", "メッセージを入力して下さい"});
  r.analyse(a + posting + Board12(12));
  Board* b = r.board(kProg);
  ASSERT_EQ(LogRun::numbers(b), (std::vector<int>{10, 12}));
  EXPECT_EQ(LogRun::articles(b)[0]->length, a.size());
  EXPECT_EQ(b->articleCount, 2);
}

TEST(ScanLog, AttentionDescribesTheArticlesOwnText) {
  LogRun r;
  r.attention({"オフ会", "XYZ"});
  std::string log = Board12(1) + Join({"plain"}) +        // 1: none
                    Board12(2, "W", "オフ会") +           // 2: in its header
                    Board12(3) + Join({"abcXYZ"}) +       // 3: in its text
                    Board12(4) + Join({"\x82XYZ"}) +      // 4: XYZ would begin on a trail byte
                    Board12(5) + Join({"\x82\xA0XYZ"}) +  // 5: after a whole character
                    Board12(6) + Join({"ok"}) +           // 6: the posting cuts it short;
                    Join({"Message  #0007  of 9999  XYZ", "Time: 96/05/01 21:03:11 Section 12 Programming",
                          "Subj: s", "メッセージを入力して下さい"}) +  // the posting's lines are not its own
                    Board12(8) +
                    Join({"last line XYZ"});  // 8: the log's last line lies outside it
  r.analyse(log);
  std::vector<Article*> v = LogRun::articles(r.board(kProg));
  ASSERT_EQ(v.size(), 7u);
  std::vector<int> attn;
  for (Article* a : v) attn.push_back((a->flags & ArticleAttention) ? a->number : 0);
  EXPECT_EQ(attn, (std::vector<int>{0, 2, 3, 0, 5, 0, 0}));
}

TEST(ScanLog, AttentionInFreeBoardButNotInMail) {
  LogRun r;
  r.attention({"オフ会"});
  r.analyse(Join({"Private Message   From:  ZNB00001 A", "Time: 1", "Subj: オフ会", "オフ会", "EDIT (S:",
                  "《 気軽な伝言板 》", "オフ会です", "*CH01*", "《 気軽な伝言板 》", "nothing", "*CH01*"}));
  EXPECT_EQ(LogRun::articles(r.board(MailBoardName))[0]->flags & ArticleAttention, 0);
  std::vector<Article*> f = LogRun::articles(r.board(FreeBoardName));
  ASSERT_EQ(f.size(), 2u);
  EXPECT_EQ(f[0]->flags & ArticleAttention, ArticleAttention);
  EXPECT_EQ(f[1]->flags & ArticleAttention, 0);
}

TEST(ScanLog, EmptyAttentionStringMatchesEveryLine) {
  LogRun r;
  r.attention({""});
  r.analyse(Board12(1) + Join({"*CH01*"}));
  EXPECT_EQ(LogRun::articles(r.board(kProg))[0]->flags, ArticleAttention);
}

TEST(ScanLog, AttentionNeedsTheFlag) {
  LogRun r;
  r.attention({"hello"});
  r.settings.flags &= static_cast<uint16_t>(~FlagAttention);
  r.analyse(Board12(1) + Join({"*CH01*"}));
  EXPECT_EQ(LogRun::articles(r.board(kProg))[0]->flags, 0);
}

TEST(ScanLog, CtrlZEndsTheLog) {
  LogRun r;
  std::string a = Board12(1) + Join({"text"});
  r.analyse(a + "tail\x1a" + Join({"after"}) + Board12(2));
  std::vector<Article*> v = LogRun::articles(r.board(kProg));
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0]->length, a.size());  // the partial line before Ctrl-Z is the log's last line
}

TEST(ScanLog, NulFirstLinesAndCarriageReturns) {
  LogRun r;
  // A NUL-first line at the top level is passed over but counted; CRs anywhere are dropped.
  std::string log = std::string("\0Message  #0009  of 9999  W\r\n", 29) +
                    "Mes\rsage  #0001  of 9999  Wri\rter\r\n" +
                    Join({"Time: 96/05/01 21:03:11 Section 12 Programming", "Subj: s", "", "", ""}) +
                    std::string("\0\r\n", 3) + Join({"*CH01*"});
  r.analyse(log);
  std::vector<Article*> v = LogRun::articles(r.board(kProg));
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0]->number, 1);
  EXPECT_EQ(v[0]->writer(), "Writer");
  EXPECT_EQ(v[0]->lineNo, 8);
  EXPECT_EQ(v[0]->offset, 29);
}

TEST(ScanLog, LongRunsOfTextAcrossReadBuffers) {
  LogRun r;
  // More text than one read of the file holds, then a header that a CR hides at first sight.
  std::string text;
  for (int i = 0; i < 60000; ++i) text += "body line of an article, plain text\r\n";
  std::string a = Board12(1) + text;
  std::string b = "\rMessage  #0002  of 9999  W\r\n" +
                  Join({"Time: 96/05/01 21:03:11 Section 12 Programming", "Subj: s", "", "", ""});
  r.analyse(a + b + text + "end");
  std::vector<Article*> v = LogRun::articles(r.board(kProg));
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0]->length, a.size());
  EXPECT_EQ(v[1]->lineNo, 6 + 60000 + 6 + 1);
  EXPECT_EQ(v[1]->length, (b + text).size());  // up to the start of the last line
}

TEST(ScanLog, LongLinesKeepRealLineNumbers) {
  LogRun r;
  std::string longWriter(9000, 'w');
  std::string log = Join({std::string(10000, 'x'), std::string(5000, 'y')}) + Board12(3, longWriter) +
                    Join({std::string(70000, 'z')}) + Board12(4) + Join({"*CH01*"});
  r.analyse(log);
  std::vector<Article*> v = LogRun::articles(r.board(kProg));
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0]->writer(), longWriter);
  EXPECT_EQ(v[0]->lineNo, 3 + 6);
  EXPECT_EQ(v[1]->lineNo, 10 + 6);
  EXPECT_GT(v[0]->length, 70000u);  // not cut to 16 bits
}

TEST(ScanLog, LastLineWithoutLineEnd) {
  LogRun r;
  std::string a = Board12(1) + Join({"text"});
  r.analyse(a + "0013: xxxxxxxxxLast ･･･ 未読なし");
  ASSERT_EQ(LogRun::articles(r.board(kProg)).size(), 1u);
  EXPECT_EQ(LogRun::articles(r.board(kProg))[0]->length, a.size());
  EXPECT_NE(r.board("#13 Last"), nullptr);
  // A mail writer that ends a line keeps its line end, but not on a last line that has none.
  r.analyse("Private Message   From:  ZNB00002 NOEOL");
  r.analyse("Private Message   From:  ZNB00003 EOL\r\nTime: x\r\nSubj: s\r\nend");
  std::vector<Article*> m = LogRun::articles(r.board(MailBoardName));
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0]->writer(), "EOL\n");
  EXPECT_EQ(m[0]->length,
            std::string("Private Message   From:  ZNB00003 EOL\r\nTime: x\r\nSubj: s\r\n").size());
}

TEST(ScanLog, InvalidShiftJisAndBinaryBytes) {
  LogRun r;
  std::string junk;
  for (int i = 0; i < 4096; ++i) junk += static_cast<char>((i * 7919 + 13) & 0xFF);
  EXPECT_EQ(r.analyse(junk + Board12(1, "\x81\xFF\x82") + junk), 0);
  EXPECT_EQ(r.analyse(std::string(100000, '\x82')), 0);
}

TEST(ScanLog, FailureCodes) {
  LogRun r;
  EXPECT_EQ(ScanLog(&r.boards, r.settings, "/nonexistent/revuva/none.log"), 253);
  EXPECT_EQ(ScanLog(&r.boards, r.settings, r.dir.c_str()), 253);  // a directory
  mkfifo((r.dir + "/fifo").c_str(), 0600);
  int fd = open((r.dir + "/fifo").c_str(), O_RDWR | O_NONBLOCK);              // keeps the open from blocking
  EXPECT_EQ(ScanLog(&r.boards, r.settings, (r.dir + "/fifo").c_str()), 245);  // cannot be measured
  close(fd);
  unlink((r.dir + "/fifo").c_str());
  EXPECT_EQ(ScanLog(&r.boards, r.settings, "/dev/zero"),
            0);  // a device without end is read as far as its size
}

TEST(ScanLog, OutOfMemory) {
  {
    LogRun r;
    mem::FailAfter(0);
    EXPECT_EQ(r.analyse("x\r\n"), 251);
    mem::FailAfter(-1);
  }
  {
    LogRun r;
    r.analyse("");      // the two boards exist
    mem::FailAfter(2);  // board, name, then the article's writer fails
    EXPECT_EQ(r.analyse(Board12(1) + Board12(2) + Join({"*CH01*"})), 0);
    mem::FailAfter(-1);
    EXPECT_EQ(LogRun::articles(r.board(kProg)).size(), 0u);
    // Scanning went on after the failed section.
    r.analyse(Board12(3));
    EXPECT_EQ(LogRun::numbers(r.board(kProg)), (std::vector<int>{3}));
  }
}

// The status line drawn at every article (interval 0): board and number, the number in yellow
// for an attention string; with -v the writer (its line end left out) and the title, control
// bytes as '?', cut to stay on one line; taken off at the end of the log.
TEST(ScanLog, ProgressOutput) {
  LogRun r;
  r.attention({"hot"});
  progress::SetStatusInterval(0);
  std::string out = CaptureStdout([&] {
    SetAnalysisProgress(true);
    r.analyse(Board12(1) + Board12(2, "W", "hot") + Join({"*CH01*"}));
    SetAnalysisProgress(false);
  });
  EXPECT_EQ(out, "\r#12 Programming : 0001\x1b[K\r#12 Programming : \x1b[33;1m0002\x1b[0m\x1b[K\r\x1b[K");
  r.settings.flags |= FlagVerbose;
  const std::string longTitle(200, 'x');
  out = CaptureStdout([&] {
    SetAnalysisProgress(true);
    r.analyse(Board12(3, "TARO", "sub\x1b[2Jject") + Board12(4, "W", longTitle) +
              Join({"Private Message   From:  ZNB00042 A", "Time: 1", "Subj: mail", "*CH01*"}));
    SetAnalysisProgress(false);
  });
  const std::string cut = "\r#12 Programming : 0004 : W : " + std::string(71 - 29, 'x') + "\x1b[K";
  EXPECT_EQ(out, "\r#12 Programming : 0003 : TARO : sub?[2Jject\x1b[K" + cut +
                     text::ToLocale("\r《 電子メール 》") + " : 0042 : A : mail\x1b[K\r\x1b[K");
  // Drawn at most every interval: a log of a few articles goes by without a drawing.
  progress::SetStatusInterval(1000);
  out = CaptureStdout([&] {
    SetAnalysisProgress(true);
    r.analyse(Board12(5) + Board12(6) + Join({"*CH01*"}));
    SetAnalysisProgress(false);
  });
  EXPECT_EQ(out, "");
  progress::SetStatusInterval(-1);
}

TEST(ScanLog, NothingPrintedWhenProgressIsOff) {
  LogRun r;
  std::string out = CaptureStdout([&] { r.analyse(Board12(1) + Board12(1) + Join({"*CH01*"})); });
  EXPECT_EQ(out, "");
}

}  // namespace
