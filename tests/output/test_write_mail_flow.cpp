// Mail replies and new mail, driven on the headless console with the stand-in editor.
#include <gtest/gtest.h>

#include "app/context.h"
#include "output/write_mail.h"
#include "platform/text.h"
#include "screen/key_codes.h"
#include "write_article_fixture.h"

namespace {

using makeart_test::Contains;
using makeart_test::Flow;
using makeart_test::ReadFile;
using makeart_test::WriteFile;

const std::string QuotedMail = ">Private Message  From: ZNB456  Title: Hello\r\n>mail body\r\n";

// The typed id becomes five digits in the file name: sysop is 0, a leading "znb" is dropped and so
// are letters after the number, so "123abc" gives mal00123. Keys are taken in the order recipient,
// title, keep. Nothing is being read, so the editor gets no log.
TEST(WriteMailReply, RecipientTypedInTheBoardMenu) {
  struct Case {
    const char* typed;
    const char* file;
  } cases[] = {
      {"sysop", "mal00000.#01"},
      {"znb123", "mal00123.#01"},
      {"123abc", "mal00123.#01"},
      {"1234", "mal01234.#01"},
  };
  for (const Case& c : cases) {
    Flow t;
    t.OnBoard(&t.boards.mail);
    t.Keys(c.typed);
    t.Key(KeyEnter);
    t.Keys("Subject");
    t.Key(KeyEnter);
    t.Key('Y');
    EXPECT_EQ(WriteMailReply(&t.rc), 0);
    EXPECT_EQ(t.ResFiles(), (std::vector<std::string>{c.file})) << c.typed;
    EXPECT_EQ(ReadFile(t.Res(c.file)), "Subject\r\nmy reply\r\n") << c.typed;
    ASSERT_EQ(con::headless::commands().size(), 1u);
    EXPECT_EQ(con::headless::commands()[0], t.rc.editorPath + " '" + t.Res(c.file) + "'");
  }
}

TEST(WriteMailReply, RecipientPaneStandsWhereTheBoxIsDrawn) {
  Flow t;
  t.OnBoard(&t.boards.mail);
  std::string row12, row13;
  t.OnFirstWait([&] {
    row12 = t.Row(12);
    row13 = t.Row(13);
    t.Key(KeyEnter);  // nothing typed: ends, no file
  });
  WriteMailReply(&t.rc);
  // A frame of 48 columns from column 17, the prompt from column 19.
  EXPECT_EQ(row12.substr(18, 24), "送り先ＩＤ（ＩＤ番号）：");
  EXPECT_TRUE(Contains(row13, "　中止：ＥＳＣ　"));
  EXPECT_TRUE(t.ResFiles().empty());
  EXPECT_FALSE(Contains(t.Screen(), "送り先"));
}

TEST(WriteMailReply, BadIdShowsTheErrorAndAsksAgain) {
  for (const char* bad : {"-5", "abc"}) {
    Flow t;
    t.OnBoard(&t.boards.mail);
    t.Keys(bad);
    t.Key(KeyEnter);
    std::string shown;
    // The bad id is queued beforehand, so the first wait is the error pane. The rest is pushed
    // from there: a key to close it, a good id for the repeated question, an empty title and the
    // answer to keep the file.
    t.OnFirstWait([&] {
      shown = t.Screen();
      t.Key(KeySpace);  // the error pane
      t.Keys("77");
      t.Key(KeyEnter);
      t.Key(KeyEnter);  // empty title
      t.Key('Y');
    });
    WriteMailReply(&t.rc);
    EXPECT_TRUE(Contains(shown, "ＩＤ番号が誤りです。正しい数値を入力して下さい")) << bad << shown;
    EXPECT_EQ(t.ResFiles(), (std::vector<std::string>{"mal00077.#01"})) << bad;
    EXPECT_EQ(ReadFile(t.Res("mal00077.#01")), "\r\nmy reply\r\n") << bad;
  }
}

TEST(WriteMailReply, EscAtTheRecipientMakesNothing) {
  Flow t;
  t.OnBoard(&t.boards.mail);
  // Digits already typed do not count when Esc follows; id 12 gets no file.
  t.Keys("12");
  t.Key(KeyEsc);
  WriteMailReply(&t.rc);
  EXPECT_TRUE(t.ResFiles().empty());
  EXPECT_TRUE(con::headless::commands().empty());
}

// The recipient and the title both come from the mail, so the only key needed is the answer to
// keep the file. A second reply to the same person takes the next number, .#02.
TEST(WriteMailReply, ReplyHasReTitleAndTheQuotedMail) {
  Flow t;
  t.OnArticle(&t.boards.mail456, 'R');
  t.Key('Y');
  WriteMailReply(&t.rc);
  std::string path = t.Res("mal00456.#01");
  EXPECT_EQ(ReadFile(path), "Re:Hello\r\n" + QuotedMail + "my reply\r\n");
  EXPECT_EQ(con::headless::commands()[0], t.rc.editorPath + " '" + t.boards.logPath + "' -7 '" + path + "'");
  EXPECT_EQ(t.rc.lastKey, 'R');
  EXPECT_EQ(t.rc.selectedData, &t.boards.mail456);

  t.Key('Y');
  WriteMailReply(&t.rc);
  EXPECT_EQ(t.ResFiles(), (std::vector<std::string>{"mal00456.#01", "mal00456.#02"}));
}

// 'W' differs from 'R' only in the title, which is typed instead of made from "Re:". The recipient
// is still the sender of the mail on screen, and the mail is still quoted.
TEST(WriteMailReply, NewMailOnAMailBeingReadAsksForATitle) {
  Flow t;
  t.OnArticle(&t.boards.mail456, 'W');
  t.Keys("About it");
  t.Key(KeyEnter);
  t.Key('Y');
  WriteMailReply(&t.rc);
  EXPECT_EQ(ReadFile(t.Res("mal00456.#01")), "About it\r\n" + QuotedMail + "my reply\r\n");
}

// Unlike the question for articles, which comes up again after Esc, here a single Esc deletes the
// file.
TEST(WriteMailReply, EscAtTheQuestionDeletes) {
  Flow t;
  t.OnArticle(&t.boards.mail456, 'R');
  t.Key(KeyEsc);
  WriteMailReply(&t.rc);
  EXPECT_TRUE(t.ResFiles().empty());
}

TEST(WriteMailReply, NotSavedIsRemovedWithoutAQuestion) {
  Flow t;
  t.env.set("FAKE_EDITOR_MODE", "untouched");
  t.OnArticle(&t.boards.mail456, 'R');
  t.Key(KeySpace);  // the pane saying the file was removed
  WriteMailReply(&t.rc);
  EXPECT_TRUE(t.ResFiles().empty());
}

// Whichever way the editor ends the file, the result is the same bytes: one CR LF before the
// handle and one after it. The first 'Y' keeps the file and the second adds the handle.
TEST(WriteMailReply, HandleIsAppendedWithCrLfForEveryEnding) {
  for (const char* ending : {"crlf", "lf", "mark", "none"}) {
    Flow t;
    t.rc.userHandle = "ハンドル";
    t.env.set("FAKE_EDITOR_ENDING", ending);
    t.OnArticle(&t.boards.mail456, 'R');
    t.Key('Y');
    t.Key('Y');
    WriteMailReply(&t.rc);
    EXPECT_EQ(ReadFile(t.Res("mal00456.#01")), "Re:Hello\r\n" + QuotedMail + "my reply\r\nハンドル\r\n")
        << ending;
  }
}

TEST(WriteMailReply, LastNumberTakenShowsAnErrorAndCreatesNothing) {
  Flow t;
  // Mail numbers have two digits and stop at 99, not 999 as for responses; n = 7 gives
  // mal00456.#07. With each of them taken, the error names the last and the editor is not started.
  for (int n = 1; n <= 99; ++n) WriteFile(t.Res(text::Format("mal00456.#%02d", n)), "old");
  t.OnArticle(&t.boards.mail456, 'R');
  std::string shown;
  t.OnFirstWait([&] {
    shown = t.Screen();
    t.Key(KeySpace);
  });
  WriteMailReply(&t.rc);
  EXPECT_TRUE(Contains(shown, "mal00456.#99 : 空き番号がありません")) << shown;
  EXPECT_EQ(t.ResFiles().size(), 99u);
  EXPECT_TRUE(con::headless::commands().empty());
}

}  // namespace
