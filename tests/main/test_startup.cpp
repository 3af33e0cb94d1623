// Start-up settings: defaults, environment, options and their bounds, attention lists, paths and
// wildcard log names.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "main/startup.h"
#include "app/context.h"
#include "platform/memory.h"
#include "platform/text.h"

namespace {

// Follows a ReaderContext through its settings: defaults, then environment, then options, and
// FinishPaths last; wildcard expansion is tried apart from it. The environment and the count set
// by mem::FailAfter belong to the whole process, so tests that set variables clear the known ones
// first, and Env unsets its own in the destructor, even when an assertion leaves the test early.
// Fresh does the first two steps on a cleared environment and then applies single options. Capture
// collects what is printed meanwhile. The attention list has to be released by whoever holds the
// context.
struct Env {
  std::vector<std::string> names;
  void set(const char* n, const char* v) {
    setenv(n, v, 1);
    names.push_back(n);
  }
  ~Env() {
    for (auto& n : names) unsetenv(n.c_str());
  }
};

// The values are not put back, so the shell's settings are gone for the rest of the process.
// Without this an EDITOR of the person running the tests would take the place of the expected "vi
// ".
void ClearSettingsEnvironment() {
  for (const char* n : {"EDITOR", "VISUAL", "PAGER", "RES_PATH", "USER_HANDLE", "CRT_SHUTTER", "SHUTTER_TIME",
                        "SAVE_PATH", "ATTENTION_STRING"})
    unsetenv(n);
}

struct Fresh {
  ReaderContext rc;
  Fresh() {
    ClearSettingsEnvironment();
    // Defaults have to come before the environment: a variable that is not set leaves its field
    // alone, and a later SetDefaults would undo those that are.
    SetDefaults(&rc, 25, 80);
    ReadEnvironment(&rc);
  }
  // Tests without attention strings come here with a null list, so FreeAttentionList has to accept
  // null.
  ~Fresh() { FreeAttentionList(rc.attentionList); }
  // True when the word was taken as an option, false when it is left to the caller, as a log name
  // is.
  bool opt(const char* a) { return ApplyOption(&rc, a); }
};

// A null list gives an empty vector, which is how the cases write "no list".
std::vector<std::string> Strings(const AttentionNode* n) {
  std::vector<std::string> v;
  for (; n; n = n->next) v.push_back(n->text);
  return v;
}

TEST(StartupDefaults, AsOnThisPlatform) {
  Fresh f;
  EXPECT_EQ(f.rc.editorPath, "vi ");
  EXPECT_EQ(f.rc.pagerPath, "");
  EXPECT_EQ(f.rc.responsePath, "./");
  EXPECT_EQ(f.rc.savePath, "./");
  EXPECT_EQ(f.rc.printCommand, "lpr");
  EXPECT_EQ(f.rc.quotePrompt, ">");
  EXPECT_EQ(f.rc.shutterTime, 300);
  EXPECT_EQ(f.rc.scrollLines, 23);
  // This flag is on from the start, which is why the expected flags of the option tests carry it.
  EXPECT_EQ(f.rc.flags, FlagBossCommand);
  EXPECT_TRUE(NoShutterCommand(&f.rc));
  EXPECT_EQ(f.rc.helpTitle, " ヘルプ (ＤＯＳ／Ｖ,Ver４.７８) ");
  EXPECT_EQ(f.rc.attentionList, nullptr);
}

TEST(StartupOptions, NumericValuesFollowTheirBounds) {
  // For -st 5 is the lowest value taken, and 4 leaves the 300; for -ss 0 and -3 leave the 23.
  // Reading stops at the first character that is no digit, so 12abc gives 12, and a value without
  // digits changes nothing.
  struct Case {
    const char* arg;
    int shutter, scroll;
  } cases[] = {
      {"-ST5", 5, 23},   {"-st4", 300, 23}, {"-stx", 300, 23},  {"-st", 300, 23},
      {"-ss0", 300, 23}, {"-ss5", 300, 5},  {"-SS-3", 300, 23}, {"-st12abc", 12, 23},
  };
  for (const Case& c : cases) {
    Fresh f;
    // A refused value still makes the word an option; it must not turn into a log name.
    EXPECT_TRUE(f.opt(c.arg)) << c.arg;
    EXPECT_EQ(f.rc.shutterTime, c.shutter) << c.arg;
    EXPECT_EQ(f.rc.scrollLines, c.scroll) << c.arg;
  }
}

TEST(StartupOptions, FlagsAndLogNames) {
  // Letter case does not matter, but a word has to match: -dbg is not -Debug. Words answered with
  // false must leave the flags as they were.
  struct Case {
    const char* arg;
    bool option;
    uint16_t flags;
  } cases[] = {
      {"-verbose", true, FlagBossCommand | FlagVerbose},
      {"-V", true, FlagBossCommand | FlagVerbose},
      {"-Debug", true, FlagBossCommand | FlagDebug},
      {"-dbg", false, FlagBossCommand},
      {"-x", false, FlagBossCommand},
      {"log.txt", false, FlagBossCommand},
      {"-NS", true, FlagBossCommand | FlagNoNextBoard},
      {"--list", false, FlagBossCommand},
  };
  for (const Case& c : cases) {
    Fresh f;
    EXPECT_EQ(f.opt(c.arg), c.option) << c.arg;
    EXPECT_EQ(f.rc.flags, c.flags) << c.arg;
  }
}

TEST(StartupOptions, ValueIsTheRestAfterThreeCharacters) {
  Fresh f;
  f.opt("-epvz");
  // Dash and two letters are skipped, so "-epvz" leaves "vz".
  EXPECT_EQ(f.rc.editorPath, "vz");
  f.opt("-ep");
  // A bare -ep stores the empty value; it does not keep the "vz" from before.
  EXPECT_EQ(f.rc.editorPath, "");
  f.opt("-RP/tmp/a very long directory name that is well past sixty-four bytes of path text/x");
  FinishPaths(&f.rc);
  EXPECT_EQ(f.rc.responsePath,
            "/tmp/a very long directory name that is well past sixty-four bytes of path text/x/");
  f.opt("-lpmy print");
  EXPECT_EQ(f.rc.printCommand, "my print");
  f.opt("-sp/tmp");
  FinishPaths(&f.rc);
  // FinishPaths closes the response path with a slash but leaves the save path as typed.
  EXPECT_EQ(f.rc.savePath, "/tmp");
}

TEST(StartupOptions, BossFileAfterBossCommandLeavesOnlyTheFileFlag) {
  Fresh f;
  f.opt("-bcfoo");
  EXPECT_EQ(f.rc.flags & (FlagBossCommand | FlagBossFile), FlagBossCommand);
  f.opt("-bfboss.txt");
  EXPECT_EQ(f.rc.flags & (FlagBossCommand | FlagBossFile), FlagBossFile);
  // Both options store into bossCommand, so "foo" is gone and the flag alone tells whether the
  // text is a command or a file. Having both flags set would leave that open.
  EXPECT_EQ(f.rc.bossCommand, "boss.txt");
}

TEST(StartupOptions, AttentionLists) {
  // A comma at the end adds no empty string, while one at the front does: "foo," gives one entry,
  // ",foo" gives two.
  struct Case {
    const char* arg;
    std::vector<std::string> strings;
  } cases[] = {
      {"-asfoo,bar", {"foo", "bar"}},
      {"-asfoo,", {"foo"}},
      {"-as,foo", {"", "foo"}},
      {"-as", {}},
      // Typed in the locale (UTF-8 here); the list holds Shift-JIS.
      {reinterpret_cast<const char*>(u8"-as注目,表示"), {"注目", "表示"}},
  };
  for (const Case& c : cases) {
    // A new context for each case, because the flag once set outlasts a later empty list and would
    // spoil the check on it.
    Fresh f;
    f.opt(c.arg);
    EXPECT_EQ(Strings(f.rc.attentionList), c.strings) << c.arg;
    EXPECT_EQ((f.rc.flags & FlagAttention) != 0, !c.strings.empty()) << c.arg;
  }
}

TEST(StartupOptions, AttentionFlagIsNeverClearedByALaterEmptyList) {
  Fresh f;
  f.opt("-asfoo");
  f.opt("-as");
  EXPECT_EQ(f.rc.attentionList, nullptr);
  // Flag and list can disagree from here on, so code that tests the flag still has to expect a
  // null list.
  EXPECT_NE(f.rc.flags & FlagAttention, 0);
}

// What the program writes on standard output (or another descriptor) while `fn` runs.
template <typename Fn>
std::string Capture(Fn fn, int fd = STDOUT_FILENO) {
  // Text still buffered from earlier would otherwise end up in the capture. The flush after fn has
  // the same reason the other way round: its last output must reach the file before the descriptor
  // is put back.
  text::FlushOut();
  char name[] = "/tmp/revuva-output-XXXXXX";
  int file = mkstemp(name);
  int saved = dup(fd);
  // Switching the descriptor itself catches output whichever stream it comes through; the
  // duplicate in saved is what brings the old target back.
  dup2(file, fd);
  fn();
  text::FlushOut();
  dup2(saved, fd);
  close(saved);
  std::string s;
  // Both descriptors share one file offset, which the writing has left at the end.
  lseek(file, 0, SEEK_SET);
  char buf[512];
  // Ends on 0 at the end of the file and on -1 for an error alike.
  for (ssize_t n; (n = read(file, buf, sizeof buf)) > 0;) s.append(buf, static_cast<size_t>(n));
  close(file);
  unlink(name);
  return s;
}

TEST(StartupOptions, AttentionStringsThatCannotBeStoredLeaveNoListAndSaySo) {
  for (long stored : {0L, 1L}) {  // the first string fails, or the second after the first was made
    Fresh f;
    std::string out = Capture([&] {
      // With 0 the string foo already fails; with 1 foo is stored and bar fails. The -1 turns
      // failing off again, before the expectations below allocate anything.
      mem::FailAfter(stored);
      EXPECT_TRUE(f.opt("-asfoo,bar"));
      mem::FailAfter(-1);
    });
    // All or nothing: with stored at 1, foo must not remain as a list of one.
    EXPECT_EQ(f.rc.attentionList, nullptr) << stored;
    EXPECT_EQ(f.rc.flags & FlagAttention, 0) << stored;
    EXPECT_EQ(out, text::ToLocale("注目文字列領域確保失敗\n")) << stored;
  }
}

// With --list standard output is the listing and with --export it is not written at all: the
// message goes to stderr there, from the option and from the environment alike.
TEST(StartupOptions, AttentionFailureStaysOutOfStandardOutputWithoutTheInterface) {
  const std::string message = text::ToLocale("注目文字列領域確保失敗\n");
  for (bool fromEnvironment : {false, true}) {
    for (const char* mode : {"--list", "--export"}) {
      ClearSettingsEnvironment();
      // Declared inside the loop, so ATTENTION_STRING is unset again before the next mode starts.
      Env env;
      if (fromEnvironment) env.set("ATTENTION_STRING", "foo");
      std::vector<const char*> args = {"revuva", mode};
      // --export is followed by two words of its own, the format and the target; --list stands
      // alone.
      if (std::string(mode) == "--export") args.insert(args.end(), {"mbox", "/tmp/revuva-no-export"});
      if (!fromEnvironment) args.push_back("-asfoo");
      ReaderContext rc;
      ExtensionOptions ext;
      // out is declared ahead of err because the function that yields err fills it: the stdout
      // capture runs inside the stderr one, and a single StartUp gives both texts.
      std::string out,
          err = Capture(
              [&] {
                out = Capture([&] {
                  mem::FailAfter(0);
                  StartUp(&rc, static_cast<int>(args.size()), const_cast<char**>(args.data()), &ext);
                  mem::FailAfter(-1);
                });
              },
              STDERR_FILENO);
      SCOPED_TRACE(std::string(mode) + (fromEnvironment ? " ATTENTION_STRING" : " -as"));
      EXPECT_EQ(out, "");
      EXPECT_NE(err.find(message), std::string::npos) << err;
      EXPECT_EQ(rc.attentionList, nullptr);
    }
  }
  // Starts that print on stdout (here --help) take the other tests back to it.
  std::vector<const char*> help = {"revuva", "--help"};
  ReaderContext rc;
  ExtensionOptions ext;
  // Captured only to keep the usage out of the test's output; the text is dropped.
  Capture([&] { StartUp(&rc, 2, const_cast<char**>(help.data()), &ext); });
}

TEST(StartupEnvironment, ValuesReplaceDefaultsAndEmptyCounts) {
  ClearSettingsEnvironment();
  Env env;
  env.set("SHUTTER_TIME", "2");
  env.set("RES_PATH", "/tmp/res");
  env.set("SAVE_PATH", "/tmp/save");
  env.set("EDITOR", "");
  env.set("ATTENTION_STRING", "a,b");
  ReaderContext rc;
  SetDefaults(&rc, 25, 80);
  ReadEnvironment(&rc);
  FinishPaths(&rc);
  // The environment is not held to the lower bound of -st, which would refuse a 2.
  EXPECT_EQ(rc.shutterTime, 2);
  EXPECT_EQ(rc.responsePath, "/tmp/res/");
  EXPECT_EQ(rc.savePath, "/tmp/save");
  EXPECT_EQ(rc.editorPath, "");
  EXPECT_EQ(Strings(rc.attentionList), (std::vector<std::string>{"a", "b"}));
  EXPECT_NE(rc.flags & FlagAttention, 0);
  FreeAttentionList(rc.attentionList);
}

// EDITOR, as set, wins; VISUAL stands in for the default only when EDITOR is not set at all.
TEST(StartupEnvironment, VisualIsTheEditorWhenEditorIsNotSet) {
  // Empty values differ: an empty EDITOR counts as set and gives an empty editor, an empty VISUAL
  // is passed over and leaves "vi ".
  struct Case {
    const char* editor;  // nullptr: not set
    const char* visual;
    const char* used;
  } cases[] = {
      {nullptr, nullptr, "vi "}, {nullptr, "nano", "nano"},
      {nullptr, "", "vi "},      {"vim -u NONE", "nano", "vim -u NONE"},
      {"", "nano", ""},
  };
  for (const Case& c : cases) {
    ClearSettingsEnvironment();
    Env env;
    if (c.editor) env.set("EDITOR", c.editor);
    if (c.visual) env.set("VISUAL", c.visual);
    ReaderContext rc;
    SetDefaults(&rc, 25, 80);
    ReadEnvironment(&rc);
    // The names are checked for null before printing, as a null char pointer must not go to a
    // stream.
    EXPECT_EQ(rc.editorPath, c.used) << (c.editor ? c.editor : "(unset)") << " / "
                                     << (c.visual ? c.visual : "(unset)");
  }
}

TEST(StartupEnvironment, ShutterTimeThatIsNotANumberLeavesTheDefault) {
  for (const char* v : {"x", "", "-1"}) {
    ClearSettingsEnvironment();
    Env env;
    env.set("SHUTTER_TIME", v);
    ReaderContext rc;
    SetDefaults(&rc, 25, 80);
    ReadEnvironment(&rc);
    // "-1" is a number and is stored as it is; "x" and the empty value have no digits and leave
    // 300.
    EXPECT_EQ(rc.shutterTime, std::string(v) == "-1" ? -1 : 300) << v;
  }
}

TEST(StartupEnvironment, HandleTypedInTheLocaleBecomesShiftJis) {
  ClearSettingsEnvironment();
  Env env;
  // The cast is needed where u8 literals have the type char8_t, as from C++20 on.
  env.set("USER_HANDLE", reinterpret_cast<const char*>(u8"たろう"));
  ReaderContext rc;
  SetDefaults(&rc, 25, 80);
  ReadEnvironment(&rc);
  EXPECT_EQ(rc.userHandle, "たろう");  // the literal is Shift-JIS in the program
}

TEST(StartupPaths, ResponsePathAlwaysEndsInASlash) {
  // An empty path becomes "./" and not "/", which would be the root directory.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"/tmp", "/tmp/"}, {"/tmp/", "/tmp/"}, {"", "./"}, {"res", "res/"}};
  for (const Case& c : cases) {
    ReaderContext rc;
    rc.responsePath = c.in;
    FinishPaths(&rc);
    EXPECT_EQ(rc.responsePath, c.out) << c.in;
  }
}

TEST(StartupArguments, WildcardsExpandSortedAndNoMatchStays) {
  // An array and not a pointer to a literal, since mkdtemp writes the chosen name over the X's.
  char dir[] = "/tmp/revuva-glob-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string d = dir;
  // b.log is made before a.log, so the order expected below has to come from sorting and not from
  // creation.
  for (const char* n : {"b.log", "a.log", "c.txt"}) {
    FILE* f = fopen((d + "/" + n).c_str(), "w");
    ASSERT_NE(f, nullptr);
    fclose(f);
  }
  EXPECT_EQ(ExpandArgument((d + "/*.log").c_str()), (std::vector<std::string>{d + "/a.log", d + "/b.log"}));
  EXPECT_EQ(ExpandArgument((d + "/?.txt").c_str()), (std::vector<std::string>{d + "/c.txt"}));
  // A pattern without a match comes back unchanged, as one entry, so the result is not empty.
  EXPECT_EQ(ExpandArgument((d + "/*.none").c_str()), (std::vector<std::string>{d + "/*.none"}));
  EXPECT_EQ(ExpandArgument("plain.log"), (std::vector<std::string>{"plain.log"}));
  // A directory is no log: left out, and a wildcard that matches directories only stays as given.
  ASSERT_EQ(mkdir((d + "/old.log").c_str(), 0755), 0);
  // The only name ending in .dir, so that pattern matches a directory and nothing else.
  ASSERT_EQ(mkdir((d + "/x.dir").c_str(), 0755), 0);
  EXPECT_EQ(ExpandArgument((d + "/*.log").c_str()), (std::vector<std::string>{d + "/a.log", d + "/b.log"}));
  EXPECT_EQ(ExpandArgument((d + "/*.dir").c_str()), (std::vector<std::string>{d + "/*.dir"}));
  std::string cmd = "rm -rf " + d;
  ASSERT_EQ(system(cmd.c_str()), 0);
}

}  // namespace
