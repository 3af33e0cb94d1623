// New articles, responses and the log view, driven on the headless console with the stand-in
// editor and pager really run.
#include <gtest/gtest.h>

#include "app/context.h"
#include "log/log_files.h"
#include "output/write_article.h"
#include "output/upload_file.h"
#include "screen/key_codes.h"
#include "write_article_fixture.h"

namespace {

using makeart_test::Contains;
using makeart_test::Exists;
using makeart_test::Flow;
using makeart_test::ReadFile;
using makeart_test::WriteFile;

const std::string Quoted123 =
    ">Message  #123  Title: Greetings  From: TARO\r\n>first line of 123\r\n>second line of 123\r\n";

// The 'Y' is queued before the call, so it is already waiting when the question about keeping the
// file comes up after the editor ends.
TEST(WriteNewArticle, ResponseQuotesRunsTheEditorAndIsKept) {
  Flow t;
  t.OnArticle(&t.boards.a123, 'R');
  t.Key('Y');
  EXPECT_EQ(WriteNewArticle(&t.rc), 0);
  std::string path = t.Res("0123_1.#05");
  EXPECT_EQ(ReadFile(path), Quoted123 + "my reply\r\n");
  // The system's own form: editor, log, -line, upload file.
  ASSERT_EQ(con::headless::commands().size(), 1u);
  // The command is compared as the shell receives it, with both file names in single quotes; the
  // record checked next holds the arguments after the shell has taken the quotes away.
  EXPECT_EQ(con::headless::commands()[0], t.rc.editorPath + " '" + t.boards.logPath + "' -4 '" + path + "'");
  EXPECT_EQ(ReadFile(t.record), "[" + t.boards.logPath + "] [-4] [" + path + "] \n");
  // What the questions did to the context is put back for the calling screen.
  EXPECT_EQ(t.rc.lastKey, 'R');
  // Compared by address: the questions point selectedData and currentMenu elsewhere while they
  // run, and the caller must get its own pointers back.
  EXPECT_EQ(t.rc.selectedData, &t.boards.a123);
  EXPECT_EQ(t.rc.currentMenu, &t.treeMenu);

  // Runs again on the same context without a new OnArticle, which works only because lastKey and
  // the selection were restored. Number 1 is now taken, so the second response becomes 0123_2.
  t.Key('Y');
  WriteNewArticle(&t.rc);
  EXPECT_EQ(t.ResFiles(), (std::vector<std::string>{"0123_1.#05", "0123_2.#05"}));
}

// With only number 2 present, the search starts at 1 and finds it free, so the new response takes
// a lower number than the older file, whose text must stay as it was.
TEST(WriteNewArticle, RemovedGapIsFilledFirst) {
  Flow t;
  WriteFile(t.Res("0123_2.#05"), "earlier");
  t.OnArticle(&t.boards.a123, 'R');
  t.Key('Y');
  WriteNewArticle(&t.rc);
  EXPECT_EQ(t.ResFiles(), (std::vector<std::string>{"0123_1.#05", "0123_2.#05"}));
  EXPECT_EQ(ReadFile(t.Res("0123_2.#05")), "earlier");
}

TEST(WriteNewArticle, NotSavedIsRemovedWithoutAQuestionAndSaysSo) {
  Flow t;
  t.env.set("FAKE_EDITOR_MODE", "untouched");
  t.OnArticle(&t.boards.a123, 'R');
  std::string shown;
  // Only the pane that says so waits for a key: a question would need a second one.
  t.OnFirstWait([&] {
    // The screen has to be copied here, while the pane is still waiting; once the key is taken the
    // pane is gone and the text could not be checked after the call.
    shown = t.Screen();
    t.Key(KeySpace);
  });
  WriteNewArticle(&t.rc);
  EXPECT_TRUE(t.ResFiles().empty());
  EXPECT_TRUE(Contains(shown, "0123_1.#05 : 変更がないため削除しました")) << shown;
}

// Same size, same second: only the nanoseconds tell that the editor saved.
TEST(WriteNewArticle, QuickSaveOfTheSameSizeCountsAsSaved) {
  Flow t;
  t.env.set("FAKE_EDITOR_MODE", "samesize");
  t.OnArticle(&t.boards.a123, 'R');
  t.Key('Y');
  WriteNewArticle(&t.rc);
  ASSERT_EQ(t.ResFiles().size(), 1u);
  // The expected text is as long as the quote the file held before the editor ran, so a comparison
  // of sizes alone would report no change and the file would be removed.
  EXPECT_EQ(ReadFile(t.Res("0123_1.#05")), std::string(Quoted123.size(), 'x'));
}

// Same size and the very same time stamp (a clock too coarse to tell): the bytes tell.
TEST(WriteNewArticle, SaveThatTheClockCannotSeeCountsAsSaved) {
  Flow t;
  t.env.set("FAKE_EDITOR_MODE", "samestamp");
  t.OnArticle(&t.boards.a123, 'R');
  t.Key('Y');
  WriteNewArticle(&t.rc);
  ASSERT_EQ(t.ResFiles().size(), 1u);
  EXPECT_EQ(ReadFile(t.Res("0123_1.#05")), std::string(Quoted123.size(), 'x'));
}

// Two runs are needed to pin down Esc. If it meant "keep", the second run would leave a file; if
// it meant "delete", the first would leave none. Only asking again lets the key that follows
// decide both.
TEST(WriteNewArticle, EscAsksAgainAndDeleteRemoves) {
  {
    Flow t;
    t.OnArticle(&t.boards.a123, 'R');
    t.Key(KeyEsc);
    t.Key('Y');  // only reached when Esc asked again
    WriteNewArticle(&t.rc);
    EXPECT_EQ(t.ResFiles(), (std::vector<std::string>{"0123_1.#05"}));
  }
  {
    Flow t;
    t.OnArticle(&t.boards.a123, 'R');
    t.Key(KeyEsc);
    t.Key('N');
    WriteNewArticle(&t.rc);
    EXPECT_TRUE(t.ResFiles().empty());
  }
}

TEST(WriteNewArticle, QuestionNamesTheKindOfFile) {
  Flow t;
  t.OnArticle(&t.boards.a123, 'R');
  std::string shown;
  t.OnFirstWait([&] {
    shown = t.Screen();
    con::headless::pushKey('Y');
  });
  WriteNewArticle(&t.rc);
  // The first text names the kind of file and the other two are the choices, keep and delete. The
  // blanks around them are part of what is matched.
  EXPECT_TRUE(Contains(shown, " レスポンスファイル ")) << shown;
  EXPECT_TRUE(Contains(shown, " 使 用 す る ")) << shown;
  EXPECT_TRUE(Contains(shown, " 削 除 す る ")) << shown;
}

// No article is open here, so there is nothing to quote: the file starts with the typed title, and
// the editor gets the upload file alone, without a log name or line number. The name ends in the
// number of the board selected, #05.
TEST(WriteNewArticle, NewArticleInTheTopLevelBoardMenuHasTheTitleAndNoQuote) {
  Flow t;
  t.OnBoard(&t.boards.b05);
  std::string pane;
  t.OnFirstWait([&] {
    pane = t.Screen();
    t.Keys("Hello title");
    t.Key(KeyEnter);
    t.Key('Y');
  });
  WriteNewArticle(&t.rc);
  EXPECT_TRUE(Contains(pane, "タイトル：")) << pane;
  std::string path = t.Res("ent1.#05");
  EXPECT_EQ(ReadFile(path), "Hello title\r\nmy reply\r\n");
  ASSERT_EQ(con::headless::commands().size(), 1u);
  EXPECT_EQ(con::headless::commands()[0], t.rc.editorPath + " '" + path + "'");
}

// Back from a board's tree, currentArticle is the last article shown; the top-level menu
// (no board open) still starts an empty article.
TEST(WriteNewArticle, TopLevelAfterReadingQuotesNothing) {
  Flow t;
  // The second argument is the board that is open, here none, and the third the article left over
  // from earlier reading. The leftover alone must not cause a quote.
  t.OnBoard(&t.boards.b05, nullptr, &t.boards.a123);
  t.Keys("T");
  t.Key(KeyEnter);
  t.Key('Y');
  WriteNewArticle(&t.rc);
  EXPECT_EQ(ReadFile(t.Res("ent1.#05")), "T\r\nmy reply\r\n");
}

TEST(WriteNewArticle, TitlePaneStandsWhereTheBoxIsDrawn) {
  Flow t;
  t.OnBoard(&t.boards.b05);
  std::string row12, row13;
  t.OnFirstWait([&] {
    row12 = t.Row(12);
    row13 = t.Row(13);
    t.Key(KeyEsc);
  });
  WriteNewArticle(&t.rc);
  // A frame of 68 columns from column 7, the prompt at column 9, the footer on the bottom edge.
  EXPECT_EQ(row12.substr(8, 10), "タイトル：");
  EXPECT_TRUE(Contains(row13, "　中止：ＥＳＣ　"));
  // Esc: nothing is made and the screen is as it was.
  EXPECT_TRUE(t.ResFiles().empty());
  EXPECT_TRUE(con::headless::commands().empty());
  EXPECT_FALSE(Contains(t.Screen(), "タイトル："));
}

// An empty title in a board other than the one being read gives a first line saying where the
// article came from. A numbered board gives its number, the article number padded to four digits
// and the title; a mail gives the mail board's name, the unpadded number and nothing after the
// bar, so the mail's own title does not show there.
TEST(WriteNewArticle, MovedFromLineWhenTheTitleIsLeftEmpty) {
  struct Case {
    const char* name;
    bool fromMail;
    std::string firstLine;
  } cases[] = {
      {"numbered board", false, "#05-0123 から移動 | Greetings"},
      {"mail board", true, " 《 電子メール 》 - 456 から移動 | "},
  };
  for (const Case& c : cases) {
    Flow t;
    Article* reading = c.fromMail ? &t.boards.mail456 : &t.boards.a123;
    t.OnBoard(&t.boards.b07, reading->board, reading);
    t.Key(KeyEnter);  // empty title
    t.Key('Y');
    WriteNewArticle(&t.rc);
    // The file is named for the board it goes to, #07, not for the board the article was read in.
    std::string body = ReadFile(t.Res("ent1.#07"));
    EXPECT_EQ(body.substr(0, body.find("\r\n")), c.firstLine) << c.name;
    // The moved article is quoted after it, and the editor opens the log at the article.
    std::string quoted = c.fromMail ? ">Private Message  From: ZNB456  Title: Hello\r\n"
                                    : Quoted123.substr(0, Quoted123.find("\r\n") + 2);
    EXPECT_TRUE(Contains(body, quoted)) << c.name << body;
    EXPECT_TRUE(Contains(con::headless::commands()[0], c.fromMail ? " -7 " : " -4 ")) << c.name;
  }
}

// Same keys as for a moved article, but the target is the board already open: the first line stays
// empty and the quote still follows it.
TEST(WriteNewArticle, NoMovedFromLineInTheBoardBeingRead) {
  Flow t;
  t.OnBoard(&t.boards.b05, &t.boards.b05, &t.boards.a123);
  t.Key(KeyEnter);
  t.Key('Y');
  WriteNewArticle(&t.rc);
  EXPECT_EQ(ReadFile(t.Res("ent1.#05")), "\r\n" + Quoted123 + "my reply\r\n");
}

// This board has its own layout: a ruler line, then the board name, then the article's text
// without the ">" that other boards get. The file name is different too, with a three-digit number
// as its extension.
TEST(WriteNewArticle, FreeMessageBoardHasTheRulerAndUnprefixedQuotes) {
  Flow t;
  t.OnArticle(&t.boards.freeVisit, 'R');
  t.Key('Y');
  WriteNewArticle(&t.rc);
  EXPECT_EQ(ReadFile(t.Res("freepost.001")),
            "1---+---10----+---20----+---30----+---40----+---50----+---60--64\r\n" +
                std::string(FreeBoardName) + "\r\nfree text\r\nmy reply\r\n");
}

TEST(WriteNewArticle, QuotePromptIsTheSetting) {
  Flow t;
  t.rc.quotePrompt = "| ";
  // 'W' starts a new article even with one on screen, so a title is asked and the name is ent1
  // rather than 0123_1, yet the article is still quoted.
  t.OnArticle(&t.boards.a123, 'W');
  t.Keys("T");
  t.Key(KeyEnter);
  t.Key('Y');
  WriteNewArticle(&t.rc);
  EXPECT_EQ(
      ReadFile(t.Res("ent1.#05")),
      "T\r\n| Message  #123  Title: Greetings  From: TARO\r\n| first line of 123\r\n| second line of 123\r\n"
      "my reply\r\n");
}

// With a handle set there are two questions: first whether to keep the file, then whether to add
// the handle. The first run accepts both, and the editor's bare LF becomes CR LF before the
// handle. The second declines the handle, so the file keeps even its closing 0x1a byte.
TEST(WriteNewArticle, HandleAskedOnlyWithAHandleAndAppendedWithCrLf) {
  {
    Flow t;
    t.rc.userHandle = "太郎";
    t.env.set("FAKE_EDITOR_ENDING", "lf");
    t.OnArticle(&t.boards.a123, 'R');
    t.Key('Y');
    t.Key('Y');
    WriteNewArticle(&t.rc);
    EXPECT_EQ(ReadFile(t.Res("0123_1.#05")), Quoted123 + "my reply\r\n太郎\r\n");
  }
  {
    Flow t;
    t.rc.userHandle = "太郎";
    t.env.set("FAKE_EDITOR_ENDING", "mark");
    t.OnArticle(&t.boards.a123, 'R');
    t.Key('Y');
    t.Key('N');  // そ の ま ま
    WriteNewArticle(&t.rc);
    EXPECT_EQ(ReadFile(t.Res("0123_1.#05")), Quoted123 + "my reply\r\n\x1a");
  }
}

TEST(WriteNewArticle, LastNumberTakenShowsAnErrorAndCreatesNothing) {
  Flow t;
  // Fills each number from 1 to 999, so the search runs out. The message then names the last one
  // tried, and that file must still hold its old text.
  for (int n = 1; n <= 999; ++n) WriteFile(t.Res("0123_" + std::to_string(n) + ".#05"), "old");
  t.OnArticle(&t.boards.a123, 'R');
  std::string shown;
  t.OnFirstWait([&] {
    shown = t.Screen();
    t.Key(KeySpace);
  });
  WriteNewArticle(&t.rc);
  EXPECT_TRUE(Contains(shown, "0123_999.#05 : 空き番号がありません")) << shown;
  EXPECT_EQ(t.ResFiles().size(), 999u);
  EXPECT_EQ(ReadFile(t.Res("0123_999.#05")), "old");
  EXPECT_TRUE(con::headless::commands().empty());
}

TEST(WriteNewArticle, ResponseDirectoryWithBlanksQuotesAndSemicolon) {
  Flow t;
  // The name mixes a single quote, double quotes, blanks and a semicolon. Were it not quoted as
  // one word, the shell would end the command at the semicolon and run the touch, leaving a PWNED
  // file in one of the two places checked below.
  std::string dir = t.tmp / "it's a \"dir\"; touch PWNED";
  ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
  t.rc.responsePath = dir + "/";
  t.OnArticle(&t.boards.a123, 'R');
  t.Key('Y');
  WriteNewArticle(&t.rc);
  EXPECT_EQ(ReadFile(dir + "/0123_1.#05"), Quoted123 + "my reply\r\n");
  EXPECT_FALSE(Exists("PWNED"));
  EXPECT_FALSE(Exists(t.tmp / "PWNED"));
}

TEST(WriteNewArticle, EditorsThatTakePlusLineGetThatForm) {
  Flow t;
  std::string vim = makeart_test::StandInAs(t.tmp, "fake-editor", "vim");
  t.rc.editorPath = vim + " -n";
  t.OnArticle(&t.boards.a123, 'R');
  t.Key('Y');
  WriteNewArticle(&t.rc);
  std::string path = t.Res("0123_1.#05");
  EXPECT_EQ(ReadFile(t.record), "[-n] [+4] [" + t.boards.logPath + "] [" + path + "] \n");
  EXPECT_EQ(ReadFile(path), Quoted123 + "my reply\r\n");
}

TEST(WriteNewArticle, FailingEditorIsNamedAndGoesOn) {
  Flow t;
  // A non-zero exit status is reported but does not discard the work: the file did change, so the
  // question about keeping it still follows, which is why two keys are pushed below.
  t.env.set("FAKE_EDITOR_STATUS", "3");
  t.OnArticle(&t.boards.a123, 'R');
  std::string shown;
  t.OnFirstWait([&] {
    shown = t.Screen();
    t.Key(KeySpace);  // the pane
    t.Key('Y');       // the file was changed all the same
  });
  WriteNewArticle(&t.rc);
  EXPECT_TRUE(Contains(shown, "fake-editor : 終了コード 3")) << shown;
  EXPECT_EQ(ReadFile(t.Res("0123_1.#05")), Quoted123 + "my reply\r\n");
}

TEST(WriteNewArticle, UnreadableLogRemovesTheUploadFile) {
  Flow t;
  Article gone = t.boards.a123;
  std::string missing = t.tmp / "missing.log";
  // A copy of the article keeps its recorded size but points at a log that does not exist, so
  // reading the quote fails. No half-made upload file may stay behind, and the editor must not
  // start.
  gone.log = logfiles::Keep(missing.c_str(), gone.logSize());
  t.OnArticle(&gone, 'R');
  std::string shown;
  t.OnFirstWait([&] {
    shown = t.Screen();
    t.Key(KeySpace);
  });
  WriteNewArticle(&t.rc);
  EXPECT_TRUE(Contains(shown, "missing.log : ")) << shown;
  EXPECT_TRUE(t.ResFiles().empty());
  EXPECT_TRUE(con::headless::commands().empty());
}

TEST(WriteNewArticle, ScreenIsPutBackAfterwards) {
  Flow t;
  con::gotoxy(3, 5);
  con::cputs("under the pane");
  t.OnArticle(&t.boards.a123, 'R');
  t.Key('Y');
  WriteNewArticle(&t.rc);
  // Text put at column 3 starts at offset 2 of the row; its 14 characters must be back after the
  // panes that covered the screen are closed.
  EXPECT_EQ(t.Row(5).substr(2, 14), "under the pane");
  EXPECT_FALSE(Contains(t.Screen(), "レスポンスファイル"));
}

TEST(WriteNewArticleLogView, PagerAtTheArticlesLineAndNoFile) {
  struct Case {
    const char* name;
    const char* pagerName;  // nullptr: no pager, the editor opens the log
    std::string args;
  } cases[] = {
      {"pager, the system's form", "fake-pager", "[-FA-] [-FE+] [-FJ4] [LOG] \n"},
      {"less", "less", "[+4] [LOG] \n"},
      {"no pager, the editor", nullptr, "[LOG] [-4] \n"},
  };
  for (const Case& c : cases) {
    Flow t;
    std::string pagerLog = t.tmp / "pager-args";
    t.env.set("FAKE_PAGER_LOG", pagerLog);
    t.env.set("FAKE_EDITOR_MODE", "untouched");
    if (c.pagerName)
      t.rc.pagerPath = std::string(c.pagerName) == "fake-pager"
                           ? makeart_test::StandIn("fake-pager")
                           : makeart_test::StandInAs(t.tmp, "fake-pager", c.pagerName);
    t.OnArticle(&t.boards.a123, KeyShifted | KeyEnter);
    WriteNewArticle(&t.rc);
    std::string want = c.args;
    // LOG stands for the log's path, which is known only once this case's Flow exists.
    want.replace(want.find("LOG"), 3, t.boards.logPath);
    // Pager and editor write their arguments to different records, so the one to read depends on
    // which of them was run.
    EXPECT_EQ(ReadFile(c.pagerName ? pagerLog : t.record), want) << c.name;
    EXPECT_TRUE(t.ResFiles().empty()) << c.name;
    EXPECT_EQ(t.rc.lastKey, KeyShifted | KeyEnter);
  }
}

}  // namespace
