// The resume file: written by X, read back at the next start.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>

#include "output/resume_file.h"
#include "platform/memory.h"
#include "platform/text.h"
#include "screen/key_codes.h"
#include "screen/menu.h"
#include "save_articles_fixture.h"

using namespace outtest;
namespace hl = con::headless;
using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

namespace {

// Checks the resume file from both ends: what WriteResumeFile puts on disk for a given screen, and
// what ApplyResumeFile and ReadResumeState make of prepared bytes. The tests build a small world
// of boards and articles in an empty scratch directory, queue keys or write a file, make the call,
// and then compare flags, return code, console text and the file itself. The file has three
// opening lines (time, board, article number), then blocks of a boundary line, a board name and
// "number,hexflags" lines. Keys must be queued, or an onEmpty handler set, before a call that asks
// something, because the call does not return until it is answered.
const std::string Boundary = "●●●●●●●●●●ボード境界●●●●●●●●●●";
const std::string Board5 = "#05 ソフトウェア";

// Mail board with three mails of one sender, the free board empty, board #05 with three articles.
struct ResumeWorld : World {
  // These point at articles owned by the world, in the order they are added. The three mails share
  // the number 456 on purpose, so a number alone does not identify an article and its position
  // among equals has to decide.
  Article *mail1, *mail2, *mail3, *a123, *a124, *a125;
  ResumeFrom screen = ResumeFrom::BoardMenu;
  ResumeWorld() {
    Board* mail = board(MailBoardName);
    mail1 = article(mail, 456, "Private Message", ArticleRead, 0);
    mail2 = article(mail, 456, "Private Message", 0, 1);
    mail3 = article(mail, 456, "Private Message", ArticleMarked, 2);
    // The free board gets no articles. The files expected below have no block for it, so a board
    // without articles leaves no trace in the file.
    board(FreeBoardName);
    Board* b5 = board(Board5);
    a123 = article(b5, 123, "Message  #0123", ArticleRead | ArticleMarked | ArticleRoot);
    a124 = article(b5, 124, "Message  #0124", ArticleAttention);
    a125 = article(b5, 125, "Message  #0125", ArticlePrinted | ArticleRead);
  }
  // The article given here decides the file's second and third lines. With a null article, as for
  // the board menu, both lines are empty.
  void openScreen(ResumeFrom from, Article* current) {
    screen = from;
    rc.currentArticle = current;
  }
  int writeResume() { return WriteResumeFile(&rc, screen); }
  // Puts the articles in the state of a fresh analysis: reading state is gone and the thread root
  // bit stays. A test that then finds ArticleRead or ArticleMarked set knows it came from the file
  // or from its own later assignment.
  void clearFlags() {
    for (auto& a : records.articles()) a->flags &= ArticleRoot;
  }
};

// Splits at CR LF and keeps empty lines, since the second and third lines of the file may be
// empty. Text after the last CR LF is not returned but fails the check: "a\r\nb" gives one line,
// with from at 3 and a size of 4.
std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> out;
  size_t from = 0, at;
  while ((at = bytes.find("\r\n", from)) != std::string::npos) {
    out.push_back(bytes.substr(from, at - from));
    from = at + 2;
  }
  EXPECT_EQ(from, bytes.size()) << "every line ends with CR LF";
  return out;
}

std::string Dos(const std::vector<std::string>& lines) {
  std::string s;
  for (auto& l : lines) s += l + "\r\n";
  return s;
}

// 2025-03-04 05:06:07 in the zone the test sets.
time_t SetClock() {
  // The zone is set before the clock so that local time equals the UTC value timegm computes
  // below; otherwise the hour in the file would depend on the machine. tzset makes the C library
  // take up the new TZ value.
  setenv("TZ", "UTC", 1);
  tzset();
  struct tm t {};
  // tm_year counts from 1900 and tm_mon from zero, so 125 and 2 mean March 2025. The writer prints
  // the year offset as it is, which is why the expected time line starts with 125/03.
  t.tm_year = 125;
  t.tm_mon = 2;
  t.tm_mday = 4;
  t.tm_hour = 5;
  t.tm_min = 6;
  t.tm_sec = 7;
  time_t when = timegm(&t);
  hl::setClock(when);
  return when;
}

std::string L(const char* cp932) { return text::ToLocale(cp932); }

struct ReadResult {
  int code;
  std::string out, err;
};

// Runs the start-up's reader with both output streams captured. Both captures must be fetched
// before returning, since gtest allows one running capture per stream and a later Read starts new
// ones. The braces evaluate from left to right, so code is already known when the texts are taken.
ReadResult Read(ReaderContext* rc) {
  CaptureStdout();
  CaptureStderr();
  int code = ApplyResumeFile(rc);
  ReadResult r{code, GetCapturedStdout(), GetCapturedStderr()};
  return r;
}

}  // namespace

TEST(ResumeFile, TheNameIsTheHostSideNameInTheLocale) {
  // The name is checked twice: once as converted bytes, once as readable UTF-8, so an error in the
  // conversion itself cannot hide behind the first comparison. The hex escape ends at the z, which
  // is no hex digit.
  EXPECT_EQ(std::string(ResumeFileName()), text::ToLocale("(__)\xA1zZ.\xA1zZ"));
  EXPECT_EQ(std::string(ResumeFileName()), text::U8(u8"(__)｡zZ.｡zZ"));
}

TEST(WriteResumeFile, WritesTheOpenScreenTheBoardsAndTheFlags) {
  // The position grows with the depth of the screen: the board menu gives neither line, the tree
  // gives the board, the viewer gives the board and the article number. The tree case also has a
  // current article, yet its number must not appear.
  struct Case {
    const char* name;
    ResumeFrom from;
    bool withArticle;
    std::string line2, line3;
  } cases[] = {
      {"board menu", ResumeFrom::BoardMenu, false, "", ""},
      {"tree", ResumeFrom::ThreadTree, true, Board5, ""},
      {"viewer", ResumeFrom::Viewer, true, Board5, "124"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    HeadlessScreen screen;
    SetClock();
    ResumeWorld w;
    w.openScreen(c.from, c.withArticle ? w.a124 : nullptr);
    hl::pushKey('Y');
    EXPECT_EQ(w.writeResume(), 0);
    EXPECT_TRUE(w.rc.flags & FlagResume);
    // The flag words are four hex digits with the bits added up. For 123, read 0001, marked 0004
    // and root 0010 give 0015; for 125, read 0001 and printed 0080 give 0081. An article without
    // flags still gets its line, as the second mail shows, because the reader counts lines of
    // equal number.
    std::vector<std::string> expected = {
        "レジューム実行日時＝125/03/04,05:06:07",
        c.line2,
        c.line3,
        Boundary,
        MailBoardName,
        "456,0001",
        "456,0000",
        "456,0004",
        Boundary,
        Board5,
        "123,0015",
        "124,0040",
        "125,0081",
    };
    EXPECT_EQ(Lines(ReadFile(ResumeFileName())), expected);
    // The finished file is read-only, so both a later write and the reader have to cope with a
    // file of mode 0444.
    EXPECT_EQ(Mode(ResumeFileName()), 0444u);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{ResumeFileName()});  // no temporary file left
  }
}

TEST(WriteResumeFile, DecliningWritesNothing) {
  ScratchDir dir;
  HeadlessScreen screen;
  ResumeWorld w;
  w.openScreen(ResumeFrom::Viewer, w.a123);
  hl::pushKey('N');
  // The return codes are 0 for written, 1 for declined and 2 for failed. FlagResume is set for the
  // first of these alone.
  EXPECT_EQ(w.writeResume(), 1);
  EXPECT_FALSE(w.rc.flags & FlagResume);
  EXPECT_TRUE(dir.entries().empty());
}

TEST(WriteResumeFile, ReplacesAnOlderReadOnlyFile) {
  ScratchDir dir;
  HeadlessScreen screen;
  ResumeWorld w;
  WriteFile(ResumeFileName(), "old\r\n");
  chmod(ResumeFileName(), 0444);
  w.openScreen(ResumeFrom::BoardMenu, nullptr);
  hl::pushKey('Y');
  EXPECT_EQ(w.writeResume(), 0);
  // Three opening lines, then for both boards with articles a boundary, a name and three article
  // lines: 3 + 5 + 5 = 13. The clock is not set here, so the contents are not compared.
  EXPECT_EQ(Lines(ReadFile(ResumeFileName())).size(), 13u);
}

TEST(WriteResumeFile, AWriteThatFailsMidwayLeavesNoHalfFileAndTheOldOneWhole) {
  for (bool older : {false, true}) {
    SCOPED_TRACE(older ? "with an older file" : "without");
    ScratchDir dir;
    HeadlessScreen screen;
    ResumeWorld w;
    if (older) {
      WriteFile(ResumeFileName(), "older\r\n");
      chmod(ResumeFileName(), 0444);
    }
    w.openScreen(ResumeFrom::Viewer, w.a123);
    std::string seen;
    // Runs when the queued keys are used up, that is, while the error pane waits. The screen has
    // to be copied at this moment, because the blank pushed next closes the pane and its text is
    // gone when writeResume returns.
    hl::onEmpty([&] {
      seen = HeadlessScreen::all();
      hl::pushKey(' ');
    });
    struct rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    // Copying the old limits keeps the hard limit as it was. Lowering just the soft one lets the
    // process raise it again afterwards without special rights.
    struct rlimit small = old;
    small.rlim_cur = 60;  // the first lines fit, the boards do not
    // A write past the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored, write fails with EFBIG instead, and that is the error the pane must show. The
    // signal is ignored before the limit drops and handled again after the limit is back, so it
    // cannot strike in between.
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    hl::pushKey('Y');
    int result = w.writeResume();
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(result, 2);
    EXPECT_FALSE(w.rc.flags & FlagResume);
    EXPECT_TRUE(Contains(seen, text::ForDisplay(ResumeFileName()) + " : " + text::ErrorText(EFBIG))) << seen;
    // In both variants the directory must look as it did before the call: the older file with its
    // old bytes and no second entry beside it, or nothing at all.
    if (older) {
      EXPECT_EQ(ReadFile(ResumeFileName()), "older\r\n");
      EXPECT_EQ(dir.entries(), std::vector<std::string>{ResumeFileName()});
    } else {
      EXPECT_TRUE(dir.entries().empty());
    }
  }
}

TEST(WriteResumeFile, AFileThatCannotBeCreatedIsReported) {
  ScratchDir dir;
  HeadlessScreen screen;
  ResumeWorld w;
  w.openScreen(ResumeFrom::BoardMenu, nullptr);
  std::string seen;
  hl::onEmpty([&] {
    seen = HeadlessScreen::all();
    hl::pushKey(' ');
  });
  rmdir(dir.path().c_str());  // the current directory is gone: nothing can be created in it
  hl::pushKey('Y');
  EXPECT_EQ(w.writeResume(), 2);
  EXPECT_FALSE(w.rc.flags & FlagResume);
  EXPECT_TRUE(Contains(seen, text::ForDisplay(ResumeFileName()) + " : " + text::ErrorText(ENOENT))) << seen;
}

TEST(WriteResumeFile, WithoutRoomForTheProgressPaneNothingIsLeft) {
  ScratchDir dir;
  HeadlessScreen screen;
  ResumeWorld w;
  w.openScreen(ResumeFrom::Viewer, w.a123);
  hl::onEmpty([] { hl::pushKey(' '); });  // the memory message waits for a key
  hl::pushKey('Y');
  // Set after the screen and the world are built, so that their own setup does not use up the one
  // allocation that may succeed. It is turned off again before the checks, or the failure would
  // reach later code.
  mem::FailAfter(1);  // the question's menu gets its copy, the progress pane does not
  int result = w.writeResume();
  mem::FailAfter(-1);
  EXPECT_EQ(result, 2);
  EXPECT_FALSE(w.rc.flags & FlagResume);
  EXPECT_TRUE(dir.entries().empty());
}

TEST(ApplyResumeFile, WithoutAFileSaysNothing) {
  ScratchDir dir;
  ResumeWorld w;
  ReadResult r = Read(&w.rc);
  // A missing file is the ordinary start: code 0 with no text and no FlagResume. ReadResumeState,
  // in contrast, reports a missing file as an error.
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  EXPECT_FALSE(w.rc.flags & FlagResume);
}

TEST(ApplyResumeFile, ReadsBackFlagsAndPositionAndRemovesTheFile) {
  ScratchDir dir;
  ResumeWorld w;
  w.clearFlags();
  w.a124->flags |= ArticleAttention;  // set by this analysis: stays
  // The second mail, the third mail and the free board have no lines here, and this is no error.
  // The line "124,0001" is joined to the attention bit set above, so 124 ends with both; 123 gets
  // 0005 on top of its root bit.
  WriteFile(ResumeFileName(),
            Dos({"レジューム実行日時＝95/07/02,21:05:09", Board5, "124", Boundary, MailBoardName, "456,0001",
                 Boundary, Board5, "123,0005", "124,0001", "125,0080"}));
  chmod(ResumeFileName(), 0444);
  ReadResult r = Read(&w.rc);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, L("\nレジューム情報の復旧を開始します\n\n"
                     "\nボード名 : 《 電子メール 》\n456 "
                     "\nボード名 : #05 ソフトウェア\n123 124 125 "
                     "\nレジューム情報の復旧を終了しました\n\n"));
  EXPECT_TRUE(w.rc.flags & FlagResume);
  EXPECT_FALSE(Exists(ResumeFileName()));
  int when[6] = {95, 7, 2, 21, 5, 9};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(w.rc.resumeTime[i], when[i]);
  EXPECT_EQ(w.rc.resumeBoard, Board5);
  EXPECT_EQ(w.rc.resumeArticle, 124);
  EXPECT_EQ(w.a123->flags, ArticleRead | ArticleMarked | ArticleRoot);
  EXPECT_EQ(w.a124->flags, ArticleRead | ArticleAttention);
  EXPECT_EQ(w.a125->flags, ArticlePrinted);
  EXPECT_EQ(w.mail1->flags, ArticleRead);
}

TEST(ApplyResumeFile, WhatXWroteComesBack) {
  ScratchDir dir;
  HeadlessScreen screen;
  SetClock();
  ResumeWorld w;
  w.openScreen(ResumeFrom::Viewer, w.a125);
  std::vector<uint16_t> flags;
  // Taken before writing, for comparison by index: both worlds add the same articles in the same
  // order, so index i means the same article in each. The attention bit of 124 must come back
  // through the file because clearFlags drops it, while the root bit of 123 is there already.
  for (auto& a : w.records.articles()) flags.push_back(a->flags);
  hl::pushKey('Y');
  ASSERT_EQ(w.writeResume(), 0);

  ResumeWorld next;  // the next start: the same logs analysed afresh
  next.clearFlags();
  ReadResult r = Read(&next.rc);
  EXPECT_EQ(r.code, 0);
  for (size_t i = 0; i < flags.size(); ++i) EXPECT_EQ(next.records.articles()[i]->flags, flags[i]) << i;
  EXPECT_EQ(next.rc.resumeBoard, Board5);
  EXPECT_EQ(next.rc.resumeArticle, 125);
  int when[6] = {125, 3, 4, 5, 6, 7};  // a three-digit year reads like a two-digit one
  for (int i = 0; i < 6; ++i) EXPECT_EQ(next.rc.resumeTime[i], when[i]);
  EXPECT_TRUE(next.rc.flags & FlagResume);
  EXPECT_FALSE(Exists(ResumeFileName()));
}

TEST(ApplyResumeFile, TheKthLineOfANumberGoesToTheKthArticleOfThatNumber) {
  ScratchDir dir;
  ResumeWorld w;
  w.clearFlags();
  // Traced: the first 456 line (0001) goes to mail1, the second (0004) to mail2, the third (0081,
  // read and printed) to mail3. The empty second and third lines mean no position and are
  // accepted.
  WriteFile(ResumeFileName(), Dos({"レジューム実行日時＝95/07/02,21:05:09", "", "", Boundary, MailBoardName,
                                   "456,0001", "456,0004", "456,0081", "456,0001"}));
  ReadResult r = Read(&w.rc);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(w.mail1->flags, ArticleRead);
  EXPECT_EQ(w.mail2->flags, ArticleMarked);
  EXPECT_EQ(w.mail3->flags, ArticleRead | ArticlePrinted);
  // A fourth line of the number has no article left.
  EXPECT_TRUE(Contains(r.out, L("456 456 456 \n456 : アーティクルがありません\n"))) << r.out;
}

TEST(ApplyResumeFile, FlagsAreOredInAndNeverCleared) {
  ScratchDir dir;
  ResumeWorld w;
  w.clearFlags();
  w.a123->flags |= ArticleMarked;
  w.a124->flags |= ArticleRead;
  // A word of 0000 for 124 must leave its read bit in place, and 0001 for 123 must leave its mark.
  // The 0018 for 125 includes the root bit 0010 and must add nothing, since thread structure is
  // not taken from the file.
  WriteFile(ResumeFileName(), Dos({"レジューム実行日時＝95/07/02,21:05:09", "", "", Boundary, Board5,
                                   "123,0001", "124,0000", "125,0018"}));
  Read(&w.rc);
  EXPECT_EQ(w.a123->flags, ArticleRead | ArticleMarked | ArticleRoot);
  EXPECT_EQ(w.a124->flags, ArticleRead);
  // Thread bits belong to this run's analysis: an older file's do not count.
  EXPECT_EQ(w.a125->flags, 0);
}

TEST(ApplyResumeFile, MissingBoardsAndArticlesAreNamedAndTheRestApplied) {
  ScratchDir dir;
  ResumeWorld w;
  w.clearFlags();
  WriteFile(ResumeFileName(),
            Dos({"レジューム実行日時＝95/07/02,21:05:09", "#09 もうない", "3", Boundary, "#09 もうない",
                 "3,0001", "4,0001", Boundary, Board5, "123,0001", "999,0001", "125,0004"}));
  ReadResult r = Read(&w.rc);
  EXPECT_EQ(r.code, 0);
  EXPECT_TRUE(Contains(r.out, L("\n#09 もうない : ボード名がありません\n"
                                "\nボード名 : #05 ソフトウェア\n123 \n999 : アーティクルがありません\n125 ")))
      << r.out;
  EXPECT_EQ(w.a123->flags, ArticleRead | ArticleRoot);
  EXPECT_EQ(w.a125->flags, ArticleMarked);
  // The position is stored as the file gives it, even though no such board exists. Code that uses
  // resumeBoard therefore has to expect a name it cannot find.
  EXPECT_EQ(w.rc.resumeBoard, "#09 もうない");
  EXPECT_TRUE(w.rc.flags & FlagResume);
}

TEST(ApplyResumeFile, NoNextBoardIsCancelledWithAMessage) {
  ScratchDir dir;
  ResumeWorld w;
  w.rc.flags |= FlagNoNextBoard;
  // The three opening lines alone make a complete file; no boundary has to follow. FlagNoNextBoard
  // is cleared and announced between the opening and closing messages.
  WriteFile(ResumeFileName(), Dos({"レジューム実行日時＝95/07/02,21:05:09", "", ""}));
  ReadResult r = Read(&w.rc);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, L("\nレジューム情報の復旧を開始します\n\nオプション［-ns］を無効にします\n"
                     "\nレジューム情報の復旧を終了しました\n\n"));
  EXPECT_FALSE(w.rc.flags & FlagNoNextBoard);
  EXPECT_EQ(w.rc.resumeArticle, 0);
  EXPECT_EQ(w.rc.resumeBoard, "");
}

TEST(ApplyResumeFile, AMalformedFileIsKeptWritable) {
  // The number in the message tells which part was bad: 1 for the time line (here without seconds,
  // or with other text), 2 for the article number on the third line, 3 for an article line.
  struct Case {
    int error;
    std::vector<std::string> lines;
  } cases[] = {
      {1, {"レジューム実行日時＝95/07/02,21:05", Board5, "123"}},
      {1, {"something else", Board5, "123"}},
      {2, {"レジューム実行日時＝95/07/02,21:05:09", Board5, "abc"}},
      {3, {"レジューム実行日時＝95/07/02,21:05:09", Board5, "123", Boundary, Board5, "123,0005", "oops"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines[0] + " / " + c.lines.back());
    ScratchDir dir;
    ResumeWorld w;
    w.clearFlags();
    std::string bytes = Dos(c.lines);
    WriteFile(ResumeFileName(), bytes);
    chmod(ResumeFileName(), 0444);
    ReadResult r = Read(&w.rc);
    // Bad content does not stop the start: the code is 0 and FlagResume stays clear. The file
    // remains with its bytes unchanged, and its mode goes from 0444 to 0644 so that the user can
    // edit it.
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(Contains(r.err, L(text::Format("レジュームデータの形式異常(%d)\n", c.error).c_str())))
        << r.err;
    EXPECT_FALSE(w.rc.flags & FlagResume);
    EXPECT_EQ(ReadFile(ResumeFileName()), bytes);
    EXPECT_EQ(Mode(ResumeFileName()), 0644u);
    // Flags applied before the bad line stay applied.
    if (c.error == 3) {
      EXPECT_EQ(w.a123->flags, ArticleRead | ArticleMarked | ArticleRoot);
    }
  }
}

TEST(ApplyResumeFile, AFileWithoutItsFirstThreeLinesEndsTheProgram) {
  // Neither input reaches a third line: one is empty, the other has the time and one empty line.
  // Unlike a malformed line this gives -1, reported as ENODATA after the opening message is
  // already printed.
  for (std::string bytes : {std::string(), std::string("レジューム実行日時＝95/07/02,21:05:09\r\n\r\n")}) {
    SCOPED_TRACE(bytes.size());
    ScratchDir dir;
    ResumeWorld w;
    WriteFile(ResumeFileName(), bytes);
    ReadResult r = Read(&w.rc);
    EXPECT_EQ(r.code, -1);
    EXPECT_EQ(r.err, std::string(ResumeFileName()) + " : " + strerror(ENODATA) + "\n");
    EXPECT_TRUE(Contains(r.out, L("\nレジューム情報の復旧を開始します\n\n")));
    EXPECT_FALSE(w.rc.flags & FlagResume);
    EXPECT_TRUE(Exists(ResumeFileName()));
  }
}

TEST(ApplyResumeFile, AFileThatCannotBeOpenedEndsTheProgram) {
  ScratchDir dir;
  ResumeWorld w;
  std::filesystem::create_directory(ResumeFileName());  // a directory of that name: no lines to read
  ReadResult r = Read(&w.rc);
  EXPECT_EQ(r.code, -1);
  EXPECT_EQ(r.err, std::string(ResumeFileName()) + " : " + strerror(EISDIR) + "\n");
}

// A link or a pipe of that name is not followed or waited on: the file a link points at keeps
// its mode and the link stays (the reader starts without it, as with a file whose mode cannot be
// changed); a pipe cannot be read and ends the start.
TEST(ApplyResumeFile, ALinkOrAPipeOfThatNameIsNotFollowed) {
  {
    ScratchDir dir;
    ResumeWorld w;
    WriteFile("secret", "private\r\n");
    // Mode 0400 differs from both 0444 and 0644, so a mode change that went through the link would
    // show in the stat below.
    ASSERT_EQ(chmod("secret", 0400), 0);
    ASSERT_EQ(symlink("secret", ResumeFileName()), 0);
    ReadResult r = Read(&w.rc);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, std::string(ResumeFileName()) + " : " + strerror(ELOOP) + "\n");
    EXPECT_FALSE(w.rc.flags & FlagResume);
    struct stat st;
    ASSERT_EQ(stat("secret", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0400u);
    // lstat looks at the link itself and so proves that it is still there; stat would look at its
    // target.
    EXPECT_EQ(lstat(ResumeFileName(), &st), 0);
  }
  {
    ScratchDir dir;
    ResumeWorld w;
    ASSERT_EQ(mkfifo(ResumeFileName(), 0600), 0);
    ReadResult r = Read(&w.rc);  // would hang if the pipe were opened to wait for a writer
    EXPECT_EQ(r.code, -1);
    EXPECT_EQ(r.err, std::string(ResumeFileName()) + " : " + strerror(EINVAL) + "\n");
  }
}

TEST(ApplyResumeFile, LongBoardNamesAreReadWhole) {
  ScratchDir dir;
  World w;
  // The name is over 150 bytes and stands both as position and as block name. If either were cut,
  // resumeBoard would differ or the block would not find its board. The article starts without
  // flags, so the final value is exactly the file's 0005.
  std::string name = "#42 " + std::string(150, 'n') + "長い名前";
  Board* b = w.board(name);
  Article* a = w.article(b, 123, "Message  #0123");
  WriteFile(ResumeFileName(),
            Dos({"レジューム実行日時＝95/07/02,21:05:09", name, "123", Boundary, name, "123,0005"}));
  ReadResult r = Read(&w.rc);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(w.rc.resumeBoard, name);
  EXPECT_EQ(a->flags, ArticleRead | ArticleMarked);
}

// A damaged or made-up file can name millions of things that are not there: the first few
// dozen messages of a kind are printed, the rest counted, and what is there is still applied.
TEST(ApplyResumeFile, RepeatedMessagesAreCountedAfterAFewDozen) {
  ScratchDir dir;
  ResumeWorld w;
  w.clearFlags();
  std::vector<std::string> lines = {"レジューム実行日時＝95/07/02,21:05:09", "", ""};
  // Fifty missing boards give 30 messages and 20 counted. Their article lines are passed over
  // without being looked up: the later total of 970 is the 1000 missing numbers on the existing
  // board minus 30 printed, with none of these fifty added.
  for (int i = 0; i < 50; ++i) {
    lines.push_back(Boundary);
    lines.push_back("#77 gone " + std::to_string(i));
    lines.push_back("1,0001");
  }
  lines.push_back(Boundary);
  lines.push_back(Board5);
  for (int i = 0; i < 1000; ++i) lines.push_back(std::to_string(5000 + i) + ",0001");
  lines.push_back("125,0004");
  WriteFile(ResumeFileName(), Dos(lines));
  ReadResult r = Read(&w.rc);
  EXPECT_EQ(r.code, 0);
  auto count = [&](const std::string& what) {
    size_t n = 0;
    // The summary lines put the text before the colon, so these patterns, with the colon in front
    // and a line end behind, do not count them.
    for (size_t at = r.out.find(what); at != std::string::npos; at = r.out.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count(L(" : ボード名がありません\n")), 30u);
  EXPECT_EQ(count(L(" : アーティクルがありません\n")), 30u);
  EXPECT_TRUE(Contains(r.out, L("\nボード名がありません : ほか 20 件\n")))
      << r.out.substr(r.out.size() - 300);
  EXPECT_TRUE(Contains(r.out, L("\nアーティクルがありません : ほか 970 件\n")));
  EXPECT_TRUE(Contains(r.out, L("\nレジューム情報の復旧を終了しました\n\n")));
  EXPECT_EQ(w.a125->flags, ArticleMarked);
  EXPECT_TRUE(w.rc.flags & FlagResume);
}

// Read in blocks: lines and CR LF pairs that straddle a block, a last line without its end, and
// what follows a Ctrl-Z, all as before.
TEST(ApplyResumeFile, LinesAcrossReadBlocks) {
  ScratchDir dir;
  ResumeWorld w;
  w.clearFlags();
  std::string bytes = Dos({"レジューム実行日時＝95/07/02,21:05:09", "", ""});
  // Lines passed over while no board block began, up to where the boundary line straddles the
  // end of the first block (and a CR LF the end of the second).
  while (bytes.size() < 65530) bytes += "x\r\n";
  // Cuts the filler to an exact length. The CR LF added next takes bytes 65530 and 65531, so the
  // boundary starts at 65532 and has four bytes before 65536, the end of a 64 KiB block.
  bytes.resize(65530);
  bytes += "\r\n" + std::string(Boundary) + "\r\n" + Board5 + "\r\n123,0004\r\n125,0004";
  // The Ctrl-Z is a literal of its own because a hex escape takes as many hex digits as follow,
  // and the digits of 126 would become part of it. It also ends the unfinished line "125,0004",
  // which must still be applied.
  WriteFile(ResumeFileName(), bytes + "\x1a" + "126,0004\r\n");
  ReadResult r = Read(&w.rc);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(w.a123->flags & ArticleMarked);
  EXPECT_EQ(w.a125->flags, ArticleMarked);  // the last line, without its line end
  EXPECT_TRUE(w.rc.flags & FlagResume);
}

// The export reads a resume file without the start-up's messages and leaves it as it is; what it
// puts on the articles must be what the start-up would put there, and a file the start-up would
// stop at is refused whole.
TEST(ReadResumeState, GivesTheArticlesWhatTheStartUpGivesThem) {
  const std::string head = "レジューム実行日時＝95/07/02,21:05:09";
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    int error;  // the start-up's "(n)", 0 for none
  } cases[] = {
      {"two blocks of a board: each counts a number's lines from its first article",
       {head, "", "", Boundary, MailBoardName, "456,0001", "456,0004", Boundary, MailBoardName, "456,0080"},
       0},
      {"a board that is not there: its lines are passed over unread",
       {head, "", "", Boundary, "#09 もうない", "oops", Boundary, Board5, "124,0005", "999,0001"},
       0},
      {"thread bits are no reading state", {head, "", "", Boundary, Board5, "125,0018"}, 0},
      {"a bad line among a board's articles",
       {head, "", "", Boundary, Board5, "123,0004", "oops", "124,0001"},
       3},
      {"no time", {"something else", "", "", Boundary, Board5, "123,0004"}, 1},
      {"no article number", {head, Board5, "abc", Boundary, Board5, "123,0004"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    const std::string bytes = Dos(c.lines);
    WriteFile("state", bytes);
    ResumeWorld exported;
    exported.clearFlags();
    ResumeState state;
    std::string why;
    const bool read = ReadResumeState("state", exported.rc.firstBoard, &state, &why);
    EXPECT_EQ(ReadFile("state"), bytes);
    // A refused file gives no flags to compare. This is where the two readers differ: the start-up
    // keeps what it applied before the bad line, while this one reports failure for the whole
    // file.
    if (c.error) {
      EXPECT_FALSE(read);
      EXPECT_EQ(why, text::Format("state : レジュームデータの形式異常(%d)", c.error));
      continue;
    }
    ASSERT_TRUE(read) << why;
    // Applying is a separate step per board, and the mask chooses which bits may be set. Leaving
    // out the three thread bits matches the start-up, so 0018 adds nothing here either.
    for (Board* b = exported.rc.firstBoard; b; b = b->next)
      ApplyResumeState(b, state, 0xFFFF & ~ArticleRoot & ~ArticleInTree & ~ArticleChainSpare);

    ResumeWorld started;
    started.clearFlags();
    WriteFile(ResumeFileName(), bytes);
    EXPECT_EQ(Read(&started.rc).code, 0);
    ASSERT_EQ(exported.records.articles().size(), started.records.articles().size());
    for (size_t i = 0; i < started.records.articles().size(); ++i)
      EXPECT_EQ(exported.records.articles()[i]->flags, started.records.articles()[i]->flags) << i;
  }
}

TEST(ReadResumeState, AFileThatIsNotThereOrHasNotItsFirstLinesIsNamed) {
  ScratchDir dir;
  ResumeWorld w;
  ResumeState state;
  std::string why;
  EXPECT_FALSE(ReadResumeState("none", w.rc.firstBoard, &state, &why));
  EXPECT_EQ(why, std::string("none : ") + strerror(ENOENT));
  WriteFile("short", "レジューム実行日時＝95/07/02,21:05:09\r\n");
  EXPECT_FALSE(ReadResumeState("short", w.rc.firstBoard, &state, &why));
  EXPECT_EQ(why, std::string("short : ") + strerror(ENODATA));
  mkdir("dir", 0755);
  EXPECT_FALSE(ReadResumeState("dir", w.rc.firstBoard, &state, &why));
  EXPECT_EQ(why, std::string("dir : ") + strerror(EISDIR));
}

// Lines in the form X writes are read directly; any other must read as sscanf reads "%d,%4x"
// (signs, blanks, "0x", short or long hex, numbers past the int's range) and be refused where
// it finds no two values.
TEST(ReadResumeState, ArticleLinesReadAsTheyAlwaysWere) {
  const char* lines[] = {"123,0005",        "0123,00a5",
                         "123,ABCD",        "123,ffff",
                         "123,00051",       "123,5",
                         "123,0x5",         "123,0X1f",
                         " 123,0005",       "+123,0005",
                         "-7,0001",         "123, 0005",
                         "123,-1",          "123456789,0001",
                         "1234567890,0001", "99999999999,0001",
                         "123 ,0005",       "123,",
                         ",0005",           "123,g",
                         "123;0005",        ""};
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    ScratchDir dir;
    WriteFile("state", Dos({"レジューム実行日時＝95/07/02,21:05:09", "", "", Boundary, Board5, line}));
    ResumeWorld w;
    ResumeState state;
    std::string why;
    const bool read = ReadResumeState("state", w.rc.firstBoard, &state, &why);
    int number = 0;
    unsigned word = 0;
    // sscanf itself decides what is expected. The width of 4 includes a prefix or sign: "00051"
    // reads as 0005 and "0X1f" as 1f. "123 ,0005" yields one value because the comma in the format
    // does not match a blank, and the empty line yields none, so both must be refused with error
    // 3.
    if (sscanf(line, "%d,%4x", &number, &word) < 2) {
      EXPECT_FALSE(read);
      EXPECT_EQ(why, "state : レジュームデータの形式異常(3)");
      continue;
    }
    ASSERT_TRUE(read) << why;
    ASSERT_EQ(state.blocks.size(), 1u);
    // Reading does not look numbers up: 123456789 is not on the board, yet its line is kept.
    // Missing articles are a matter for the step that applies the state.
    ASSERT_EQ(state.blocks[0].lines.size(), 1u);
    EXPECT_EQ(state.blocks[0].lines[0].first, static_cast<int32_t>(number));
    // The word is cut to 16 bits before comparing, so "-1", which sscanf turns into an unsigned
    // value with all bits set, must be stored as FFFF.
    EXPECT_EQ(state.blocks[0].lines[0].second, static_cast<uint16_t>(word));
  }
}

// A board whose list is not in number order, and lines in no order: still the k-th line of a
// number to the k-th article of that number in list order, and a line too many named.
TEST(ApplyResumeFile, ABoardOutOfOrderAndLinesInAnyOrder) {
  ScratchDir dir;
  World w;
  Board* b = w.board(Board5);
  Article* first7 = w.article(b, 7, "Message  #0123");
  Article* first3 = w.article(b, 3, "Message  #0123");
  Article* second7 = w.article(b, 7, "Message  #0123");
  Article* second3 = w.article(b, 3, "Message  #0123");
  Article* only5 = w.article(b, 5, "Message  #0123");
  WriteFile(ResumeFileName(), Dos({"レジューム実行日時＝95/07/02,21:05:09", "", "", Boundary, Board5,
                                   "3,0001", "7,0004", "3,0080", "5,0001", "7,0001", "3,0004", "9,0001"}));
  ReadResult r = Read(&w.rc);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(first3->flags, ArticleRead);
  EXPECT_EQ(second3->flags, ArticlePrinted);
  EXPECT_EQ(first7->flags, ArticleMarked);
  EXPECT_EQ(second7->flags, ArticleRead);
  EXPECT_EQ(only5->flags, ArticleRead);
  EXPECT_TRUE(Contains(r.out, L("\nボード名 : #05 ソフトウェア\n3 7 3 5 7 \n3 : アーティクルがありません\n"
                                "\n9 : アーティクルがありません\n")))
      << r.out;
}

// Enough boards that their lists are gathered on several threads: each board's lines reach its
// own articles, in both orders of the file's blocks.
TEST(ApplyResumeFile, ManyBoardsEachGetTheirOwnLines) {
  for (bool reversed : {false, true}) {
    SCOPED_TRACE(reversed);
    ScratchDir dir;
    World w;
    std::vector<std::string> lines = {"レジューム実行日時＝95/07/02,21:05:09", "", ""};
    std::vector<std::pair<Article*, uint16_t>> expected;
    std::vector<std::vector<std::string>> blocks;
    for (int k = 0; k < 64; ++k) {
      std::string name = text::Format("#%02d board %d", k, k);
      Board* b = w.board(name);
      blocks.push_back({Boundary, name});
      for (int n = 1; n <= 40; ++n) {
        Article* a = w.article(b, n * 3, "Message  #0123");
        // The boards share the numbers 3 to 120, so a line sent to the wrong board would still
        // find an article there. Shifting the pattern by k makes neighbouring boards differ:
        // number 3 is marked on board 0 and has no flags on board 1.
        const uint16_t word = (n + k) % 3 == 0 ? ArticleRead : (n + k) % 3 == 1 ? ArticleMarked : 0;
        blocks.back().push_back(text::Format("%d,%04x", n * 3, word));
        expected.emplace_back(a, word);
      }
    }
    // Whole blocks change places, so each name stays with its lines. The expected list refers to
    // the articles directly and needs no reordering.
    if (reversed) std::reverse(blocks.begin(), blocks.end());
    for (const auto& block : blocks) lines.insert(lines.end(), block.begin(), block.end());
    WriteFile(ResumeFileName(), Dos(lines));
    ReadResult r = Read(&w.rc);
    EXPECT_EQ(r.code, 0);
    // This ending is common to the missing-board and missing-article messages, so one search rules
    // out both.
    EXPECT_FALSE(Contains(r.out, L("ありません"))) << r.out;
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(expected[i].first->flags, expected[i].second) << i;
  }
}
