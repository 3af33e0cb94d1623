// The "--" options, the usage naming the program, and the start-up check of odd logs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/context.h"
#include "main/odd_logs.h"
#include "main/startup.h"
#include "platform/text.h"

namespace {

// Checks what a start reads and says before any log is shown: the double-dash options, the usage
// and version texts, the environment switch for a Shift-JIS editor, and the judging of a log by
// its first bytes. Read puts a program name ahead of the words a case lists, so these begin at
// index 1, and it returns a new ExtensionOptions, so nothing carries over between calls. The log
// tests hand ClassifyLog a head and an article count as literals, with no file involved. The
// editor test changes the process environment and unsets its variable at the end.
ExtensionOptions Read(std::vector<const char*> args) {
  args.insert(args.begin(), "revuva");
  ExtensionOptions ext;
  // The vector has no closing null pointer, unlike the argv of main, so the reader has to stop by
  // the count. The words are string literals and must not be written to, whatever the cast allows.
  ReadExtensionOptions(static_cast<int>(args.size()), const_cast<char**>(args.data()), &ext);
  return ext;
}

TEST(ExtensionOptions, KnownUnknownAndTheEndOfOptions) {
  ExtensionOptions e = Read({"--list", "a.log", "--version", "--editor-sjis"});
  EXPECT_TRUE(e.list);
  EXPECT_TRUE(e.version);
  EXPECT_TRUE(e.editorShiftJis);
  EXPECT_FALSE(e.help);
  EXPECT_EQ(e.unknown, "");
  // 0 stands for no "--" seen; it cannot be mistaken for a position, as index 0 holds the program
  // name.
  EXPECT_EQ(e.endOfOptions, 0);

  // The first unknown one is kept; single-dash words are the option table's business.
  e = Read({"-dbg", "--nosuch", "--other", "-v"});
  EXPECT_EQ(e.unknown, "--nosuch");

  // After "--" nothing is an option, not even --list or an unknown one.
  e = Read({"a.log", "--", "--list", "--odd.log"});
  // Counted with the program name: revuva is 0, a.log 1, "--" 2.
  EXPECT_EQ(e.endOfOptions, 2);
  EXPECT_FALSE(e.list);
  EXPECT_EQ(e.unknown, "");

  // Options are whole words: --lis is no --list.
  e = Read({"--lis"});
  EXPECT_FALSE(e.list);
  EXPECT_EQ(e.unknown, "--lis");
}

TEST(Usage, NamesTheProgramAsStartedAndIsOtherwiseUnchanged) {
  // The name is bytes of the system, in the locale's character set.
  const std::string old = UsageText(false, text::U8(u8"ＺＮＢＬＯＧ").c_str());
  const std::string mine = UsageText(false, "/usr/local/bin/zlog");
  EXPECT_EQ(mine.find("ＺＮＢＬＯＧ"), std::string::npos);
  // One replacement has to be enough: a second mention of the name in the usage would stay in the
  // expected text and break the equality. The directory of the path given must be gone too.
  std::string expected = old;
  expected.replace(expected.find("ＺＮＢＬＯＧ"), std::string("ＺＮＢＬＯＧ").size(), "zlog");
  EXPECT_EQ(mine, expected);
  EXPECT_NE(mine.find("\tzlog [オプション] ファイル１"), std::string::npos);
  // Without a name from the system the usage falls back to revuva.
  EXPECT_NE(UsageText(false, nullptr).find("\trevuva [オプション]"), std::string::npos);
  EXPECT_NE(UsageText(true, "revuva").find("--editor-sjis"), std::string::npos);
}

TEST(Version, NamesProgramVersionAndBuild) {
  std::string v = VersionLines();
  // rfind with position 0 can match at the start only, so 0 means the text begins this way; the
  // build value after it is left open.
  EXPECT_EQ(v.rfind("revuva 4.78\nbuild: ", 0), 0u) << v;
}

TEST(EditorShiftJis, TheEnvironmentVariableSetsIt) {
  struct Case {
    const char* value;  // nullptr: not set
    bool on;
  } cases[] = {{nullptr, false}, {"1", true}, {"yes", true}, {"0", false}, {"", false}};
  for (const Case& c : cases) {
    // The last argument lets a value replace the one set by the case before.
    if (c.value) setenv("REVUVA_EDITOR_SJIS", c.value, 1);
    else unsetenv("REVUVA_EDITOR_SJIS");
    ReaderContext rc;
    SetDefaults(&rc, 25, 80);
    ReadEnvironment(&rc);
    EXPECT_EQ(rc.editorShiftJis, c.on) << (c.value ? c.value : "(unset)");
    // ReadEnvironment makes a list when the surrounding environment holds ATTENTION_STRING, so
    // each round releases its own.
    FreeAttentionList(rc.attentionList);
  }
  unsetenv("REVUVA_EDITOR_SJIS");
}

TEST(OddLogs, ClassifiedFromTheHeadAndTheArticleCount) {
  const std::string sjisLog = "Message  #0001\r\n\x82\xb1\x82\xf1\x82\xc9\x82\xbf\x82\xcd\r\n";  // こんにちは
  const std::string utf8 = "Message  #0001\n\xe3\x81\x93\xe3\x82\x93\xe3\x81\xab\xe3\x81\xa1\xe3\x81\xaf\n";
  // Two literals, because E is a hex digit and "\x7fE" would be read as one escape.
  std::string binary =
      "\x7f"
      "ELF\x02\x01\x01";
  // Added as a counted string, since a literal would end at its first NUL: 7 bytes of header, then
  // 40 NULs.
  binary += std::string(40, '\0');
  struct Case {
    const char* name;
    std::string head;
    long articles;
    OddLog kind;
  } cases[] = {
      {"a usual log", sjisLog, 3, OddLog::None},
      {"a usual log without articles", sjisLog, 0, OddLog::NoArticle},
      {"an empty file", "", 0, OddLog::NoArticle},
      {"UTF-8, even with articles found", utf8, 2, OddLog::Utf8},
      {"UTF-8 cut inside a character", utf8 + "\xe3\x81", 0, OddLog::Utf8},
      {"ASCII only is no UTF-8 log", "Message  #0001\r\nhello\r\n", 1, OddLog::None},
      {"a binary file", binary, 0, OddLog::NotText},
      {"escape sequences and a stray NUL are a terminal's log",
       "\x1b[1mMAIN\x1b[0m\r\n\a\b" + std::string(1, '\0') + "text text text text\r\n", 1, OddLog::None},
      {"half-width katakana", "\xb1\xb2\xb3 ｶﾀｶﾅ\r\n", 1, OddLog::None},
      {"Latin letters in UTF-8 that Shift-JIS cannot read", "caf\xc3\xa9 \xc3\x80 la carte\n\xc2\x80", 1,
       OddLog::Utf8},
  };
  // The UTF-8 heads give Utf8 with two articles as with none, and the binary one gives NotText
  // rather than NoArticle: what the head shows goes before the count.
  for (const Case& c : cases) EXPECT_EQ(ClassifyLog(c.head, c.articles), c.kind) << c.name;
}

// Each control byte: those a terminal's capture is full of keep a log text, the others in numbers
// make it no text.
TEST(OddLogs, ControlBytesOneByOne) {
  const std::string usual = "\t\n\r\f\b\a\x1b\x1a\x0e\x0f";
  for (int b = 0; b < 0x80; ++b) {
    if (b >= 0x20 && b != 0x7F) continue;
    std::string head;
    // 50 times six bytes makes 300, of which 50 are the control byte; a single stray one would not
    // do, as the NUL in the terminal's log above is let pass.
    for (int i = 0; i < 50; ++i) head += std::string("text ") + static_cast<char>(b);
    // The usual set is built from a literal and holds no NUL, so byte 0 counts as odd here.
    const bool odd = b == 0x7F || usual.find(static_cast<char>(b)) == std::string::npos;
    EXPECT_EQ(ClassifyLog(head, 1), odd ? OddLog::NotText : OddLog::None) << "byte " << b;
  }
}

TEST(OddLogs, WarningsNameTheFileAndTheUtf8OneSaysHowToConvert) {
  EXPECT_EQ(OddLogWarning("a.log", OddLog::None), "");
  EXPECT_EQ(OddLogWarning("a.log", OddLog::NoArticle), "a.log: 警告: 記事が一つもありません\n");
  EXPECT_EQ(OddLogWarning("x.bin", OddLog::NotText), "x.bin: 警告: テキストのログではないようです\n");
  std::string u = OddLogWarning("u.log", OddLog::Utf8);
  EXPECT_EQ(u.rfind("u.log: 警告: ", 0), 0u);
  EXPECT_NE(u.find("iconv -f UTF-8 -t CP932 u.log > u.log.sjis"), std::string::npos) << u;
  EXPECT_EQ(u.find('\n'), u.size() - 1);  // one line
}

}  // namespace
