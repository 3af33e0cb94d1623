// The editor and the pager in the user's character set (UTF-8 here): the upload file converted
// both ways, the log's copy at the article's header line, the reply first for vim, nvim and emacs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/context.h"
#include "output/editor_files.h"
#include "output/write_article.h"
#include "output/write_mail.h"
#include "platform/locale_copies.h"
#include "platform/text.h"
#include "screen/key_codes.h"
#include "write_article_fixture.h"

namespace {

using makeart_test::Contains;
using makeart_test::Flow;
using makeart_test::ReadFile;
using outfiles::WriteFile;

const std::string Quoted123 =
    ">Message  #123  Title: Greetings  From: TARO\r\n>first line of 123\r\n>second line of 123\r\n";
const std::string HeaderLine123 = "3";  // the log's third line holds the article's header

std::string U8(const char8_t* s) { return text::U8(s); }
const std::string GrusseUtf8 =
    "Gr\xc3\xbc\xc3\x9f"
    "e";  // ü and ß: no Shift-JIS form

// A flow as the user's locale has it: the files converted, the command lines of this build.
struct LocaleFlow : Flow {
  LocaleFlow() { rc.editorShiftJis = false; }
  ~LocaleFlow() { localecopy::RemoveAll(); }
  std::string Copy() const { return localecopy::Directory() + "/call.log"; }
};

TEST(EditorCommand, ReplyFirstForVimNvimAndEmacs) {
  struct Case {
    const char* editor;
    bool replyFirst;
    std::string command;  // "" when not reply-first
  } cases[] = {
      {"vim", true,
       "vim -o -c 'wincmd j' -c '12' -c 'setlocal previewwindow nomodifiable' -c 'normal! zt' -c 'wincmd k' "
       "'./0123_1.#05' '/tmp/c/a.log'"},
      {"/usr/bin/nvim -u NONE", true,
       "/usr/bin/nvim -u NONE -o -c 'wincmd j' -c '12' -c 'setlocal previewwindow nomodifiable' -c 'normal! "
       "zt' "
       "-c 'wincmd k' './0123_1.#05' '/tmp/c/a.log'"},
      {"emacs -nw", true, "emacs -nw './0123_1.#05' +12 '/tmp/c/a.log'"},
      {"/usr/bin/vim.basic", true,
       "/usr/bin/vim.basic -o -c 'wincmd j' -c '12' -c 'setlocal previewwindow nomodifiable' -c 'normal! zt' "
       "-c 'wincmd k' './0123_1.#05' '/tmp/c/a.log'"},
      {"vi", false, ""},
      {"view", false, ""},
      {"vimdiff", false, ""},
      {"emacsclient -t", false, ""},
      {"nano", false, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(editorfiles::OpensReplyFirst(c.editor), c.replyFirst) << c.editor;
    if (c.replyFirst) {
      EXPECT_EQ(editorfiles::ReplyFirstCommand(c.editor, "/tmp/c/a.log", 12, "./0123_1.#05"), c.command);
    }
  }
}

TEST(EditorFiles, TheEditorGetsUtf8AndTheUploadFileIsShiftJisCrLf) {
  LocaleFlow t;
  t.env.set("FAKE_EDITOR_TEXT", U8(u8"日本語の返事"));
  t.env.set("FAKE_EDITOR_ENDING", "lf");
  t.OnArticle(&t.boards.a123, 'R');
  t.Key('Y');
  WriteNewArticle(&t.rc);
  std::string path = t.Res("0123_1.#05");
  EXPECT_EQ(ReadFile(path), Quoted123 + "日本語の返事\r\n");
  // The log's copy, at the header line; the old form of the command line otherwise.
  ASSERT_EQ(con::headless::commands().size(), 1u);
  EXPECT_EQ(con::headless::commands()[0],
            t.rc.editorPath + " '" + t.Copy() + "' -" + HeaderLine123 + " '" + path + "'");
  EXPECT_EQ(ReadFile(t.Copy()),
            "ATZ\nCONNECT 2400\nMessage  #123  Title: Greetings  From: TARO\n"
            "first line of 123\nsecond line of 123\nPrivate Message  From: ZNB456  Title: "
            "Hello\nmail body\n" +
                U8(u8"《 気軽な伝言板 》") + "\nfree text\nNO CARRIER\n");
  // One copy for the session: a second response uses it again.
  t.Key('Y');
  WriteNewArticle(&t.rc);
  EXPECT_EQ(con::headless::commands()[1].find(t.Copy()), con::headless::commands()[0].find(t.Copy()));
  EXPECT_EQ(t.tmp.Files().size(), 3u);  // call.log, res, editor-args: no copy beside the log
}

TEST(EditorFiles, AConversionFileLeftByAKilledRunStopsNothingAndTheModeIsKept) {
  LocaleFlow t;
  t.env.set("FAKE_EDITOR_TEXT", U8(u8"返事"));
  const mode_t before = umask(027);
  const std::string path = t.Res("0123_1.#05");
  WriteFile(path + ".revuva~", "left by a run killed while converting");
  t.OnArticle(&t.boards.a123, 'R');
  t.Key('Y');
  WriteNewArticle(&t.rc);
  umask(before);
  EXPECT_EQ(ReadFile(path), Quoted123 + "返事\r\n");
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  // The stale file is no business of this run, and this run leaves none of its own.
  EXPECT_EQ(ReadFile(path + ".revuva~"), "left by a run killed while converting");
  EXPECT_EQ(t.ResFiles().size(), 2u);
}

TEST(EditorFiles, TheEditorSeesTheQuoteInItsOwnCharacters) {
  LocaleFlow t;
  // The stand-in saves nothing; what it was given is kept aside to look at.
  std::string seen = t.tmp / "seen";
  t.rc.editorPath = "sh -c 'for a; do :; done; cp \"$a\" " + seen + "' x";
  t.OnArticle(&t.boards.freeVisit, 'R');
  t.Key(KeySpace);  // the pane saying the file was removed
  WriteNewArticle(&t.rc);
  EXPECT_EQ(ReadFile(seen), "1---+---10----+---20----+---30----+---40----+---50----+---60--64\n" +
                                U8(u8"《 気軽な伝言板 》") + "\nfree text\n");
}

TEST(EditorFiles, LeftUnchangedIsRemovedAndSaysSo) {
  LocaleFlow t;
  t.env.set("FAKE_EDITOR_MODE", "untouched");
  t.OnArticle(&t.boards.mail456, 'R');
  std::string shown;
  t.OnFirstWait([&] {
    shown = t.Screen();
    t.Key(KeySpace);
  });
  WriteMailReply(&t.rc);
  EXPECT_TRUE(t.ResFiles().empty());
  EXPECT_TRUE(Contains(shown, "mal00456.#01 : 変更がないため削除しました")) << shown;
}

TEST(EditorFiles, ACharacterShiftJisCannotHoldAsksAndLosesNothing) {
  LocaleFlow t;
  t.env.set("FAKE_EDITOR_TEXT", GrusseUtf8);
  t.OnArticle(&t.boards.a123, 'R');
  std::string path = t.Res("0123_1.#05");
  std::string shown, during;
  t.OnFirstWait([&] {
    shown = t.Screen();
    during = ReadFile(path);
    t.Key(KeyEnter);  // edit again: the stand-in adds the line once more
    t.Key(KeyDown);   // then keep it with 〓
    t.Key(KeyEnter);
    t.Key('Y');  // and use it
  });
  WriteNewArticle(&t.rc);
  EXPECT_TRUE(Contains(shown, " 4 行目にシフトJISにない文字があります ")) << shown;
  EXPECT_TRUE(Contains(shown, " 編 集 し 直 す ")) << shown;
  EXPECT_EQ(during,
            ">Message  #123  Title: Greetings  From: TARO\n>first line of 123\n"
            ">second line of 123\n" +
                GrusseUtf8 + "\r\n");
  EXPECT_EQ(con::headless::commands().size(), 2u);
  EXPECT_EQ(ReadFile(path), Quoted123 + "Gr〓〓e\r\nGr〓〓e\r\n");
}

TEST(EditorFiles, TheLogViewShowsTheCopyFromTheHeaderLine) {
  LocaleFlow t;
  std::string pagerLog = t.tmp / "pager-args";
  t.env.set("FAKE_PAGER_LOG", pagerLog);
  t.rc.pagerPath = makeart_test::StandInAs(t.tmp, "fake-pager", "less");
  t.OnArticle(&t.boards.a123, KeyShifted | KeyEnter);
  WriteNewArticle(&t.rc);
  EXPECT_EQ(ReadFile(pagerLog), "[+" + HeaderLine123 + "] [" + t.Copy() + "] \n");
  EXPECT_TRUE(t.ResFiles().empty());
}

TEST(EditorFiles, WithTheShiftJisSwitchEverythingIsAsOfOld) {
  Flow t;  // the switch is on in the plain flow
  std::string vim = makeart_test::StandInAs(t.tmp, "fake-editor", "vim");
  t.rc.editorPath = vim;
  t.OnArticle(&t.boards.a123, 'R');
  t.Key('Y');
  WriteNewArticle(&t.rc);
  std::string path = t.Res("0123_1.#05");
  EXPECT_EQ(ReadFile(t.record), "[+4] [" + t.boards.logPath + "] [" + path + "] \n");
  EXPECT_EQ(ReadFile(path), Quoted123 + "my reply\r\n");
  EXPECT_EQ(localecopy::Directory(), "");
}

}  // namespace
