// S: every unread or marked article appended to the save file.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <functional>

#include "log/log_files.h"
#include "output/print_list.h"
#include "output/resume_file.h"
#include "output/save_articles.h"
#include "screen/menu.h"
#include "platform/sjis.h"
#include "platform/text.h"
#include "screen/key_codes.h"
#include "save_articles_fixture.h"

using namespace outtest;
namespace hl = con::headless;

namespace {

// Mail board with one read and one unread mail, board #05 with unread, read, and read+marked
// articles, and a board without articles.
struct SaveWorld : World {
  Article *mailRead, *mailUnread, *a123, *a124, *a125;
  SaveWorld() {
    rc.savePath = "./";
    Board* mail = board(MailBoardName);
    mailRead = article(mail, 456, "Private Message", ArticleRead, 0);
    mailUnread = article(mail, 456, "Private Message", 0, 1);
    board(FreeBoardName);
    Board* b5 = board("#05 ソフトウェア");
    a123 = article(b5, 123, "Message  #0123", ArticleAttention);
    a124 = article(b5, 124, "Message  #0124", ArticleRead);
    a125 = article(b5, 125, "Message  #0125", ArticleRead | ArticleMarked);
  }
  std::string chosen() const { return text(mailUnread) + text(a123) + text(a125); }
};

void AnswerYes() { hl::pushKey('Y'); }
// Yes, then a key for the pane that says what was saved.
void AnswerYesAndSeeSaid() {
  hl::pushKey('Y');
  hl::pushKey(' ');
}

}  // namespace

TEST(SaveUnreadArticles, AppendsUnreadAndMarkedArticlesTwiceWhenDoneTwice) {
  ScratchDir dir;
  HeadlessScreen screen;
  SaveWorld w;
  std::vector<uint16_t> flagsBefore;
  for (auto& a : w.records.articles()) flagsBefore.push_back(a->flags);

  AnswerYesAndSeeSaid();
  EXPECT_EQ(SaveUnreadArticles(&w.rc), 0);
  EXPECT_EQ(ReadFile("revuva.sav"), w.chosen());
  AnswerYesAndSeeSaid();
  SaveUnreadArticles(&w.rc);
  EXPECT_EQ(ReadFile("revuva.sav"), w.chosen() + w.chosen());

  EXPECT_EQ(w.rc.savePath, "./");
  EXPECT_EQ(hl::pendingKeys(), 0u);
  for (size_t i = 0; i < w.records.articles().size(); ++i)
    EXPECT_EQ(w.records.articles()[i]->flags, flagsBefore[i]);
}

TEST(SaveUnreadArticles, SaysHowManyWereSavedAndWhere) {
  ScratchDir dir;
  HeadlessScreen screen;
  SaveWorld w;
  std::string seen;
  hl::onEmpty([&] {
    seen = HeadlessScreen::all();
    hl::pushKey(' ');
  });
  AnswerYes();
  SaveUnreadArticles(&w.rc);
  hl::onEmpty(nullptr);
  EXPECT_TRUE(Contains(seen, "3 件保存しました -> ./revuva.sav")) << seen;
}

TEST(SaveUnreadArticles, KeepsTheTextAsInTheLogWithCrLf) {
  ScratchDir dir;
  HeadlessScreen screen;
  SaveWorld w;
  AnswerYesAndSeeSaid();
  SaveUnreadArticles(&w.rc);
  std::string saved = ReadFile("revuva.sav");
  EXPECT_EQ(saved.substr(0, 33), "Private Message  From: ZNB00456\r\n");
  EXPECT_TRUE(Contains(saved, "ｴﾃﾞｨﾀｰの名前は秘密です。\r\n"));
  EXPECT_FALSE(Contains(saved, "どれですか"));  // 124 is read and not marked
  EXPECT_FALSE(Contains(saved, "次のメッセージ"));
}

TEST(SaveUnreadArticles, DecliningWritesNothing) {
  ScratchDir dir;
  HeadlessScreen screen;
  SaveWorld w;
  hl::pushKey('N');
  SaveUnreadArticles(&w.rc);
  EXPECT_FALSE(Exists("revuva.sav"));
  hl::pushKey(KeyEsc);
  SaveUnreadArticles(&w.rc);
  EXPECT_FALSE(Exists("revuva.sav"));
}

TEST(SaveUnreadArticles, SavePathNamesTheFileOrItsDirectory) {
  struct Case {
    const char* savePath;  // relative to the scratch directory
    bool makeDir;
    bool makeFile;
    const char* file;       // where the articles go
    const char* pathAfter;  // savePath afterwards
  } cases[] = {
      {"./", false, false, "revuva.sav", "./"},
      {"out", true, false, "out/revuva.sav", "out/"},
      {"out/", true, false, "out/revuva.sav", "out/"},
      {"mine.txt", false, false, "mine.txt", "mine.txt"},
      {"mine.txt", false, true, "mine.txt", "mine.txt"},
      {"new.txt/", false, false, "new.txt", "new.txt"},
      {"", false, false, "revuva.sav", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.savePath);
    ScratchDir dir;
    HeadlessScreen screen;
    SaveWorld w;
    if (c.makeDir) std::filesystem::create_directory("out");
    std::string before = c.makeFile ? "kept\r\n" : "";
    if (c.makeFile) WriteFile(c.file, before);
    w.rc.savePath = c.savePath;
    AnswerYesAndSeeSaid();
    SaveUnreadArticles(&w.rc);
    EXPECT_EQ(ReadFile(c.file), before + w.chosen());
    EXPECT_EQ(w.rc.savePath, c.pathAfter);
  }
}

TEST(SaveUnreadArticles, ABoardNameIsCutAtACharacterBoundary) {
  // 32 bytes, then a double-byte character across byte 33.
  std::string name = "#05 " + std::string(28, 'x') + "漢字";
  EXPECT_EQ(sjis::CutToBytesLeadIsTwo(name, 33), "#05 " + std::string(28, 'x'));
  EXPECT_EQ(sjis::CutToBytesLeadIsTwo(name, 34), name.substr(0, 34));
  EXPECT_EQ(sjis::CutToBytesLeadIsTwo("ｱｲｳ", 2), "ｱｲ");  // half-width katakana are one byte each
  EXPECT_EQ(sjis::CutToBytesLeadIsTwo("ab", 33), "ab");
}

TEST(SaveUnreadArticles, TheProgressPaneShowsNamesCutAndPadded) {
  HeadlessScreen screen;
  World w;
  {
    ProgressPane pane(&w.rc);
    ASSERT_TRUE(pane.open());
    // 80x25: top row 11, left column 15; values from column 35.
    EXPECT_EQ(hl::rowText(12, 17, 34), "処理ボード名    ：");
    EXPECT_EQ(hl::rowText(13, 17, 34), "アーティクル番号：");
    pane.board("#05 " + std::string(28, 'x') + "漢字の名前");
    EXPECT_EQ(hl::rowText(12, 35, 67), "#05 " + std::string(28, 'x') + " ");
    pane.board("#07 短い");
    EXPECT_EQ(hl::rowText(12, 35, 67), "#07 短い" + std::string(25, ' '));
    EXPECT_EQ(hl::attrAt(35, 12), 15);
    // Backspaces and a bell in a board's name are shown where they are, not acted on.
    pane.board("#16 ab\b\bXY\a");
    EXPECT_EQ(hl::rowText(12, 17, 67), "処理ボード名    ：#16 ab\b\bXY\a" + std::string(22, ' '));
    pane.article(123, ArticleMarked);
    EXPECT_EQ(hl::rowText(13, 35, 38), "123 ");
    EXPECT_EQ(hl::attrAt(35, 13), 2);
    pane.article(7, ArticleAttention);
    EXPECT_EQ(hl::attrAt(35, 13), 14);
    // A mail's five digits, then a board's four: no digit of the longer one is left.
    pane.article(45678, 0);
    EXPECT_EQ(hl::rowText(13, 35, 39), "45678");
    pane.article(12, 0);
    EXPECT_EQ(hl::rowText(13, 35, 40), std::string("12") + std::string(4, ' '));
  }
  EXPECT_EQ(hl::rowText(12), std::string(80, ' '));
}

TEST(SaveUnreadArticles, AFailingWriteIsReportedAndLeavesOnlyWholeArticles) {
  ScratchDir dir;
  HeadlessScreen screen;
  SaveWorld w;
  // The file may grow by the first article and a little more: the second cannot go out whole.
  size_t first = w.text(w.mailUnread).size();
  struct rlimit old;
  getrlimit(RLIMIT_FSIZE, &old);
  struct rlimit small = old;
  small.rlim_cur = first + 20;
  auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  AnswerYes();
  hl::pushKey(' ');  // closes the error pane
  SaveUnreadArticles(&w.rc);
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(ReadFile("revuva.sav"), w.text(w.mailUnread));
  EXPECT_EQ(hl::pendingKeys(), 0u);
}

TEST(SaveUnreadArticles, ErrorsAreShownWithTheFileConcerned) {
  HeadlessScreen screen;
  SaveWorld w;
  std::string seen;
  hl::onEmpty([&] {
    seen = HeadlessScreen::all();
    hl::pushKey(' ');
  });
  // A device that takes no data.
  w.rc.savePath = "/dev/full";
  AnswerYes();
  SaveUnreadArticles(&w.rc);
  EXPECT_TRUE(Contains(seen, "/dev/full : " + text::ErrorText(ENOSPC))) << seen;

  // A save directory that cannot be looked at.
  seen.clear();
  w.rc.savePath = "/dev/null/sub";
  AnswerYes();
  SaveUnreadArticles(&w.rc);
  EXPECT_TRUE(Contains(seen, "/dev/null/sub : " + text::ErrorText(ENOTDIR))) << seen;

  // A log that is gone: the articles before it stay saved.
  ScratchDir dir;
  seen.clear();
  w.rc.savePath = "./";
  w.a123->log = logfiles::Keep("gone.log", w.a123->logSize());
  AnswerYes();
  SaveUnreadArticles(&w.rc);
  EXPECT_TRUE(Contains(seen, "gone.log : " + text::ErrorText(ENOENT))) << seen;
  EXPECT_EQ(ReadFile("revuva.sav"), w.text(w.mailUnread));
  hl::onEmpty(nullptr);
}

// A save that fails before any article went out leaves no empty save file behind, and one that
// was there before is left as it was.
TEST(SaveUnreadArticles, AFailureBeforeTheFirstArticleLeavesNoNewFile) {
  ScratchDir dir;
  HeadlessScreen screen;
  SaveWorld w;
  hl::onEmpty([] { hl::pushKey(' '); });
  w.mailUnread->log = logfiles::Keep("gone.log", w.mailUnread->logSize());
  AnswerYes();
  SaveUnreadArticles(&w.rc);
  EXPECT_FALSE(Exists("revuva.sav"));

  WriteFile("revuva.sav", "earlier\r\n");
  AnswerYes();
  SaveUnreadArticles(&w.rc);
  EXPECT_EQ(ReadFile("revuva.sav"), "earlier\r\n");
  hl::onEmpty(nullptr);
}

TEST(SaveUnreadArticles, TheCallersMenuSelectionAndKeyAreKept) {
  ScratchDir dir;
  HeadlessScreen screen;
  SaveWorld w;
  Menu viewer;
  auto call = [&](int (*action)(ReaderContext*), uint16_t key, uint16_t answer) {
    w.rc.currentMenu = &viewer;
    w.rc.selectedData = w.a124;
    w.rc.lastKey = key;
    hl::pushKey(answer);
    if (answer == 'Y') hl::pushKey(' ');  // the pane saying what was done
    action(&w.rc);
    EXPECT_EQ(w.rc.currentMenu, &viewer);
    EXPECT_EQ(w.rc.selectedData, w.a124);
    EXPECT_EQ(w.rc.lastKey, key);
  };
  call(SaveUnreadArticles, 'S', 'Y');
  call(AddToPrintList, 'P', 'Y');
  call([](ReaderContext* rc) { return WriteResumeFile(rc, ResumeFrom::Viewer); }, 'X', 'N');
}

// The save and print files are appended to only where that is safe and cannot hang: a pipe is
// never waited on, a link is followed only to a regular file of the user's own, a device only when
// named itself (SAVE_PATH=/dev/null).
TEST(ArticleAppender, OpensOnlyWhatItMaySafelyAppendTo) {
  ScratchDir dir;
  WriteFile("own", "before\r\n");
  WriteFile("others", "theirs\r\n");
  ASSERT_EQ(chown("others", 65534, 65534), 0);  // the tests run as root: nobody's file
  ASSERT_EQ(mkfifo("fifo", 0600), 0);
  ASSERT_EQ(mkfifo("readfifo", 0600), 0);
  int reader = open("readfifo", O_RDONLY | O_NONBLOCK);  // a pipe with someone at the other end
  ASSERT_GE(reader, 0);
  ASSERT_EQ(symlink("own", "to-own"), 0);
  ASSERT_EQ(symlink("others", "to-others"), 0);
  ASSERT_EQ(symlink("/dev/null", "to-null"), 0);
  ASSERT_EQ(symlink("fifo", "to-fifo"), 0);
  mkdir("dir", 0700);
  struct Case {
    const char* path;
    int err;  // 0: opened and appended to
  } cases[] = {
      {"own", 0},          {"to-own", 0},        {"new", 0},         {"/dev/null", 0},
      {"fifo", ENXIO},     {"readfifo", EINVAL}, {"to-fifo", ENXIO}, {"to-others", EACCES},
      {"to-null", EINVAL}, {"dir", EISDIR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ArticleAppender out;
    errno = 0;
    bool opened = out.open(c.path);
    EXPECT_EQ(opened, c.err == 0) << strerror(errno);
    if (!opened) {
      EXPECT_EQ(errno, c.err) << strerror(errno);
      continue;
    }
    EXPECT_TRUE(out.append({"added"}));
    EXPECT_TRUE(out.close());
  }
  EXPECT_EQ(ReadFile("own"), "before\r\nadded\r\nadded\r\n");
  EXPECT_EQ(ReadFile("others"), "theirs\r\n");
  EXPECT_EQ(ReadFile("new"), "added\r\n");
  close(reader);
}

namespace {

// Runs `body` with writes limited to files of `limit` bytes (a full disk, as a write sees it).
void UnderFileSizeLimit(off_t limit, const std::function<void()>& body) {
  struct rlimit old;
  getrlimit(RLIMIT_FSIZE, &old);
  struct rlimit small = old;
  small.rlim_cur = static_cast<rlim_t>(limit);
  auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  body();
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);
}

// Appends the articles to revuva.sav until one fails under a file-size limit of `limit` bytes:
// the file afterwards, and whether a call failed with EFBIG.
std::string AppendUnderLimit(const std::vector<std::string>& articles, off_t limit, bool* failed) {
  UnderFileSizeLimit(limit, [&] {
    ArticleAppender out;
    EXPECT_TRUE(out.open("revuva.sav"));
    bool ok = true;
    for (const std::string& a : articles)
      if (!(ok = out.appendArticle(a))) break;
    if (ok) ok = out.close();
    *failed = !ok && errno == EFBIG;
  });
  return ReadFile("revuva.sav");
}

}  // namespace

// Articles go out many at a time; when a write fails, whether in the first lot or a later one,
// in an article or right after one, the file holds what it held and every article before the
// one that failed, whole.
TEST(ArticleAppender, AFailedWriteLeavesEveryWholeArticleBeforeIt) {
  std::vector<std::string> articles;
  std::vector<size_t> ends;  // of each article, written, after what the file held
  const std::string before = "earlier\r\n";
  size_t at = before.size();
  for (int i = 0; i < 600; ++i) {
    articles.push_back("Message  #" + std::to_string(i) + "\r\n" + std::string(200 + i % 300, 'x') + "\r\n");
    at += articles.back().size();
    ends.push_back(at);
  }
  const size_t all = ends.back();
  struct Case {
    const char* where;
    size_t limit;
  } cases[] = {
      {"in the first article", before.size() + 5},
      {"in the first lot", ends[40] + 17},
      {"right after an article", ends[100]},
      {"in a later lot", ends[400] + 100},
      {"in the last article", all - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    ScratchDir dir;
    WriteFile("revuva.sav", before);
    bool failed = false;
    std::string file = AppendUnderLimit(articles, static_cast<off_t>(c.limit), &failed);
    EXPECT_TRUE(failed);
    std::string expected = before;
    for (size_t i = 0; i < articles.size() && ends[i] <= c.limit; ++i) expected += articles[i];
    EXPECT_EQ(file.size(), expected.size());
    EXPECT_EQ(file, expected);
  }
  ScratchDir dir;
  bool failed = true;
  EXPECT_EQ(AppendUnderLimit(articles, static_cast<off_t>(all), &failed).size(), all - before.size());
  EXPECT_FALSE(failed);
}

// What another program appended to the file meanwhile stays when an article after it fails.
TEST(ArticleAppender, WhatOthersAppendedStaysWhenAWriteFails) {
  ScratchDir dir;
  ArticleAppender out;
  ASSERT_TRUE(out.open("revuva.sav"));
  ASSERT_TRUE(out.appendArticle("first\r\n"));
  ASSERT_TRUE(out.flush());
  int other = open("revuva.sav", O_WRONLY | O_APPEND);
  ASSERT_EQ(write(other, "theirs\r\n", 8), 8);
  close(other);
  bool closed = true;
  UnderFileSizeLimit(7 + 8 + 3, [&] { closed = out.appendArticle("second\r\n") && out.close(); });
  EXPECT_FALSE(closed);
  EXPECT_EQ(ReadFile("revuva.sav"), "first\r\ntheirs\r\n");
}
