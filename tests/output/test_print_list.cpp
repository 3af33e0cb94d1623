// P: the article shown is appended to the print list.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include "log/log_files.h"
#include "output/print_list.h"
#include "platform/text.h"
#include "screen/key_codes.h"
#include "save_articles_fixture.h"

using namespace outtest;
namespace hl = con::headless;

namespace {

struct PrintWorld : World {
  Article* a;
  PrintWorld() {
    Board* b5 = board("#05 ソフトウェア");
    article(b5, 123, "Message  #0123");
    a = article(b5, 124, "Message  #0124", ArticleRead);
    rc.responsePath = "./";
  }
  // As the viewer does before every P: the question's menu leaves selectedData pointing elsewhere.
  int print() {
    rc.selectedData = a;
    return AddToPrintList(&rc);
  }
};

}  // namespace

TEST(AddToPrintList, TwiceAppendsTheTextTwiceAndMarksItPrinted) {
  ScratchDir dir;
  HeadlessScreen screen;
  PrintWorld w;
  hl::pushKey('Y');
  hl::pushKey(' ');  // the pane saying where the article went
  EXPECT_EQ(w.print(), 0);
  EXPECT_EQ(ReadFile("revuva.lst"), w.text(w.a));
  EXPECT_EQ(w.a->flags, ArticleRead | ArticlePrinted);
  EXPECT_TRUE(w.rc.flags & FlagPrintList);
  hl::pushKey('Y');
  hl::pushKey(' ');
  w.print();
  EXPECT_EQ(ReadFile("revuva.lst"), w.text(w.a) + w.text(w.a));
  EXPECT_EQ(w.a->flags, ArticleRead | ArticlePrinted);
  EXPECT_TRUE(Contains(ReadFile("revuva.lst"), "どれですか？\r\n"));
}

TEST(AddToPrintList, TheListGoesToTheResponseDirectory) {
  ScratchDir dir;
  HeadlessScreen screen;
  PrintWorld w;
  std::filesystem::create_directory("res");
  w.rc.responsePath = "res/";
  w.rc.savePath = "./";
  EXPECT_EQ(PrintListPath(&w.rc), "res/revuva.lst");
  std::string seen;
  hl::onEmpty([&] {
    seen = HeadlessScreen::all();
    hl::pushKey(' ');
  });
  hl::pushKey('Y');
  w.print();
  hl::onEmpty(nullptr);
  EXPECT_TRUE(Contains(seen, "印刷リストに追加しました -> res/revuva.lst")) << seen;
  EXPECT_EQ(ReadFile("res/revuva.lst"), w.text(w.a));
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"res"});
}

TEST(AddToPrintList, CancellingChangesNothing) {
  ScratchDir dir;
  HeadlessScreen screen;
  PrintWorld w;
  hl::pushKey(KeyDown);  // the bar onto " キャンセル "
  hl::pushKey(KeyEnter);
  w.print();
  EXPECT_FALSE(Exists("revuva.lst"));
  EXPECT_EQ(w.a->flags, ArticleRead);
  EXPECT_FALSE(w.rc.flags & FlagPrintList);
}

TEST(AddToPrintList, FailuresSetNoFlagAndNameTheFile) {
  ScratchDir dir;
  HeadlessScreen screen;
  PrintWorld w;
  std::string seen;
  hl::onEmpty([&] {
    seen = HeadlessScreen::all();
    hl::pushKey(' ');
  });

  w.rc.responsePath = "missing/";
  hl::pushKey('Y');
  w.print();
  EXPECT_TRUE(Contains(seen, "missing/revuva.lst : " + text::ErrorText(ENOENT))) << seen;

  // An unreadable log creates no list file.
  seen.clear();
  w.rc.responsePath = "./";
  w.a->log = logfiles::Keep("gone.log", w.a->logSize());
  hl::pushKey('Y');
  w.print();
  EXPECT_TRUE(Contains(seen, "gone.log : " + text::ErrorText(ENOENT))) << seen;
  EXPECT_FALSE(Exists("revuva.lst"));

  // A log that shrank since it was analysed.
  seen.clear();
  WriteFile("short.log", w.logBytes.substr(0, static_cast<size_t>(w.a->offset) + 10));
  w.a->log = logfiles::Keep("short.log", w.a->logSize());
  hl::pushKey('Y');
  w.print();
  EXPECT_TRUE(Contains(seen, "short.log : ")) << seen;
  EXPECT_FALSE(Exists("revuva.lst"));

  EXPECT_EQ(w.a->flags, ArticleRead);
  EXPECT_FALSE(w.rc.flags & FlagPrintList);
}

// A full disk (here a file-size limit of 0): the error is shown, no empty list file stays, and
// the article is not taken for printed.
TEST(AddToPrintList, AFailingWriteLeavesNoListFile) {
  ScratchDir dir;
  HeadlessScreen screen;
  PrintWorld w;
  std::string seen;
  hl::onEmpty([&] {
    seen = HeadlessScreen::all();
    hl::pushKey(' ');
  });
  struct rlimit old;
  getrlimit(RLIMIT_FSIZE, &old);
  struct rlimit none = old;
  none.rlim_cur = 0;
  auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &none);
  hl::pushKey('Y');
  w.print();
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);
  hl::onEmpty(nullptr);
  EXPECT_TRUE(Contains(seen, "./revuva.lst : " + text::ErrorText(EFBIG))) << seen;
  EXPECT_FALSE(Exists("revuva.lst"));
  EXPECT_EQ(w.a->flags, ArticleRead);
  EXPECT_FALSE(w.rc.flags & FlagPrintList);
}
