// The pieces of writing an upload file that need no screen: names, command lines, the handle.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>

#include "output/upload_file.h"
#include "write_article_fixture.h"

namespace {

using makeart_test::Exists;
using makeart_test::ReadFile;
using makeart_test::TempDir;
using makeart_test::WriteFile;

TEST(UploadBoardNumber, ReadsEveryDigitOfANumberedBoard) {
  // One case a line, with its comment.
  // clang-format off
  struct Case {
    const char* name;
    bool numbered;
    int number;
  } cases[] = {
      {"#05 General", true, 5},
      {"#5 odd", true, 5},
      {"#123 Big board", true, 123},  // not board 12
      {"#00 zero", true, 0},
      {MailBoardName, false, 0},
      {FreeBoardName, false, 0},
      {"#x", false, 0},
      {"", false, 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    int n = -1;
    EXPECT_EQ(upload::BoardNumber(c.name, &n), c.numbered) << c.name;
    if (c.numbered) {
      EXPECT_EQ(n, c.number) << c.name;
    }
  }
}

TEST(UploadCommandLine, EachFormForEachKindOfEditor) {
  struct Case {
    std::string got, want;
  } cases[] = {
      // The system's own forms, with the setting as the user wrote it ("vz " keeps its blank).
      {upload::EditCommand("vz ", "a.log", 12, "./0123_1.#05"), "vz  'a.log' -12 './0123_1.#05'"},
      {upload::EditCommand("C:/bin/SE3.EXE", "a.log", 12, "./up"), "C:/bin/SE3.EXE 'a.log' -J12 './up'"},
      {upload::EditCommand("se3 -x", "a.log", 3, "./up"), "se3 -x 'a.log' -J3 './up'"},
      // Past 2^31 lines (a log of gigabytes) the number is not cut.
      {upload::EditCommand("vi", "a.log", 4294967301LL, "./up"), "vi +4294967301 'a.log' './up'"},
      {upload::ViewCommand("", "vz ", "a.log", 2147483648LL), "vz  'a.log' -2147483648"},
      {upload::EditNewCommand("vz ", "./ent1.#05"), "vz  './ent1.#05'"},
      {upload::ViewCommand("lv", "vz ", "a.log", 7), "lv -FA- -FE+ -FJ7 'a.log'"},
      {upload::ViewCommand("", "vz ", "a.log", 7), "vz  'a.log' -7"},
      {upload::ViewCommand("", "se3", "a.log", 7), "se3 'a.log' -J7"},
      // Editors and pagers that take "+N", by the basename of the first word.
      {upload::EditCommand("vi ", "a.log", 12, "./up"), "vi  +12 'a.log' './up'"},
      {upload::EditCommand("/usr/bin/vim -u NONE", "a.log", 1, "./up"),
       "/usr/bin/vim -u NONE +1 'a.log' './up'"},
      {upload::EditCommand("nano", "a.log", 2, "./up"), "nano +2 'a.log' './up'"},
      {upload::EditCommand("emacsclient -t", "a.log", 2, "./up"), "emacsclient -t +2 'a.log' './up'"},
      // A build of one of them named as it is installed ("-2" is no option vim takes).
      {upload::EditCommand("vim.basic", "a.log", 2, "./up"), "vim.basic +2 'a.log' './up'"},
      {upload::ViewCommand("", "/usr/bin/vim.tiny -u NONE", "a.log", 9),
       "/usr/bin/vim.tiny -u NONE +9 'a.log'"},
      {upload::EditNewCommand("vi ", "./up"), "vi  './up'"},
      {upload::ViewCommand("less", "vz ", "a.log", 9), "less +9 'a.log'"},
      {upload::ViewCommand("/bin/more", "vz ", "a.log", 9), "/bin/more +9 'a.log'"},
      {upload::ViewCommand("", "nvim", "a.log", 9), "nvim +9 'a.log'"},
      {upload::ViewCommand("  ", "vi", "a.log", 9), "vi +9 'a.log'"},  // a blank pager is none
      // Not one of them: a name that only contains one.
      {upload::EditCommand("vimdiff", "a.log", 4, "./up"), "vimdiff 'a.log' -4 './up'"},
      // A name that looks like an option stays a file name.
      {upload::EditCommand("vz", "-dbg", 4, "-res/up"), "vz './-dbg' -4 './-res/up'"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

// Debian's "pager" and "editor" are links to the program chosen (through /etc/alternatives):
// the form is that program's. Other links are taken by their own name.
TEST(UploadCommandLine, TheGenericPagerAndEditorTakeTheFormOfWhatTheyRun) {
  TempDir tmp;
  const std::string alternatives = tmp / "alternatives";
  const std::string bin = tmp / "bin";
  ASSERT_EQ(mkdir(alternatives.c_str(), 0755), 0);
  ASSERT_EQ(mkdir(bin.c_str(), 0755), 0);
  for (const char* program : {"less", "vim.basic", "lv"}) {
    WriteFile(bin + "/" + program, "#!/bin/sh\n");
    ASSERT_EQ(chmod((bin + "/" + program).c_str(), 0755), 0);
  }
  auto link = [](const std::string& to, const std::string& from) {
    ASSERT_EQ(symlink(to.c_str(), from.c_str()), 0);
  };
  link(bin + "/less", alternatives + "/pager");
  link(alternatives + "/pager", bin + "/pager");
  link(bin + "/vim.basic", bin + "/editor");
  link(bin + "/less", bin + "/mypager");
  const char* path = getenv("PATH");
  const std::string saved = path ? path : "";
  setenv("PATH", bin.c_str(), 1);
  EXPECT_EQ(upload::ViewCommand("pager", "vz", "a.log", 7), "pager +7 'a.log'");
  EXPECT_EQ(upload::ViewCommand(bin + "/pager", "vz", "a.log", 7), bin + "/pager +7 'a.log'");
  EXPECT_EQ(upload::EditCommand("editor", "a.log", 12, "./up"), "editor +12 'a.log' './up'");
  EXPECT_EQ(upload::ViewCommand("mypager", "vz", "a.log", 7), "mypager -FA- -FE+ -FJ7 'a.log'");
  // A generic name that leads to a program of the other form, or to nothing, keeps the old one.
  unlink((bin + "/pager").c_str());
  link(bin + "/lv", bin + "/pager");
  EXPECT_EQ(upload::ViewCommand("pager", "vz", "a.log", 7), "pager -FA- -FE+ -FJ7 'a.log'");
  unlink((bin + "/editor").c_str());
  EXPECT_EQ(upload::EditCommand("editor", "a.log", 12, "./up"), "editor 'a.log' -12 './up'");
  setenv("PATH", saved.c_str(), 1);
}

// The quoted names reach the editor as one argument each, whatever the directory holds, and
// nothing in them runs.
TEST(UploadCommandLine, DirectoryWithBlanksQuotesAndSemicolonWorks) {
  TempDir tmp;
  std::string dir = tmp / "my res 'x' \"y\"; touch PWNED; $(touch PWNED2)";
  ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
  std::string upload = dir + "/0123_1.#05";
  std::string logFile = dir + "/call; rm -rf x.log";
  WriteFile(upload, "");
  WriteFile(logFile, "log\r\n");
  std::string record = tmp / "args";
  setenv("FAKE_EDITOR_LOG", record.c_str(), 1);
  std::string cmd = "cd '" + tmp.path + "' && " +
                    upload::EditCommand(makeart_test::StandIn("fake-editor") + " ", logFile, 12, upload);
  ASSERT_EQ(system(cmd.c_str()), 0);
  unsetenv("FAKE_EDITOR_LOG");
  EXPECT_EQ(ReadFile(record), "[" + logFile + "] [-12] [" + upload + "] \n");
  EXPECT_EQ(ReadFile(upload), "my reply\r\n");
  EXPECT_FALSE(Exists(tmp / "PWNED"));
  EXPECT_FALSE(Exists(tmp / "PWNED2"));
}

TEST(UploadNames, FirstFreeNumberFillsAGap) {
  TempDir tmp;
  auto nameFor = [&](int n) { return tmp / ("0123_" + std::to_string(n) + ".#05"); };
  WriteFile(nameFor(1), "one");
  WriteFile(nameFor(3), "three");
  std::string path;
  FILE* f = nullptr;
  int err = 0;
  ASSERT_TRUE(upload::CreateFirstFree(nameFor, 999, &path, &f, &err));
  fclose(f);
  EXPECT_EQ(path, nameFor(2));
  ASSERT_TRUE(upload::CreateFirstFree(nameFor, 999, &path, &f, &err));
  fclose(f);
  EXPECT_EQ(path, nameFor(4));
  EXPECT_EQ(ReadFile(nameFor(1)), "one");
  EXPECT_EQ(ReadFile(nameFor(3)), "three");
}

TEST(UploadNames, AllTakenCreatesNothingAndOverwritesNothing) {
  TempDir tmp;
  auto nameFor = [&](int n) { return tmp / ("mal00001.#" + std::to_string(n)); };
  for (int n = 1; n <= 3; ++n) WriteFile(nameFor(n), "kept");
  // A dangling link holds its name too: creating through it would write somewhere else.
  ASSERT_EQ(symlink((tmp / "elsewhere").c_str(), nameFor(4).c_str()), 0);
  std::string path;
  FILE* f = nullptr;
  int err = 0;
  EXPECT_FALSE(upload::CreateFirstFree(nameFor, 4, &path, &f, &err));
  EXPECT_EQ(err, EEXIST);
  EXPECT_EQ(f, nullptr);
  EXPECT_EQ(tmp.Files().size(), 4u);
  EXPECT_FALSE(Exists(tmp / "elsewhere"));
  for (int n = 1; n <= 3; ++n) EXPECT_EQ(ReadFile(nameFor(n)), "kept");
}

TEST(UploadNames, UnwritableDirectoryReportsItsError) {
  std::string path;
  FILE* f = nullptr;
  int err = 0;
  EXPECT_FALSE(
      upload::CreateFirstFree([](int) { return std::string("/nonexistent-dir/x.001"); }, 9, &path, &f, &err));
  EXPECT_EQ(err, ENOENT);
  EXPECT_EQ(path, "/nonexistent-dir/x.001");
}

// The handle replaces exactly the line end the file has, so no character of the member's text
// is lost, and the handle line ends with CR LF.
TEST(UploadHandle, AppendedAfterWhateverTheFileEndsWith) {
  struct Case {
    const char* name;
    std::string before, after;
  } cases[] = {
      {"CR LF", "title\r\nbody\r\n", "title\r\nbody\r\nHANDLE\r\n"},
      {"CR LF and mark", "title\r\nbody\r\n\x1a", "title\r\nbody\r\nHANDLE\r\n"},
      {"LF", "title\nbody\n", "title\nbody\r\nHANDLE\r\n"},
      {"LF and mark", "body\n\x1a", "body\r\nHANDLE\r\n"},
      {"mark alone", "body\x1a", "body\r\nHANDLE\r\n"},
      {"no line end", "body", "body\r\nHANDLE\r\n"},
      {"one byte", "x", "x\r\nHANDLE\r\n"},
      {"empty line", "\r\n", "\r\nHANDLE\r\n"},
      {"bare LF line", "\n", "\r\nHANDLE\r\n"},
      {"empty file", "", "HANDLE\r\n"},
  };
  TempDir tmp;
  for (const Case& c : cases) {
    std::string path = tmp / "up";
    WriteFile(path, c.before);
    int err = 0;
    ASSERT_TRUE(upload::AppendHandle(path, "HANDLE", &err)) << c.name;
    EXPECT_EQ(ReadFile(path), c.after) << c.name;
  }
}

TEST(UploadHandle, ShiftJisHandleIsWrittenAsItIs) {
  TempDir tmp;
  std::string path = tmp / "up";
  WriteFile(path, "body\r\n");
  int err = 0;
  ASSERT_TRUE(upload::AppendHandle(path, "太郎", &err));
  EXPECT_EQ(ReadFile(path), "body\r\n\x91\xbe\x98\x59\r\n");
}

// A disk that fills up (here a file-size limit) while the handle goes out: the file is put back
// as the editor left it, not left ending in half a handle.
TEST(UploadHandle, AFailingWriteLeavesTheFileAsTheEditorLeftIt) {
  TempDir tmp;
  std::string path = tmp / "up";
  const std::string before = "title\r\nbody\r\n";
  WriteFile(path, before);
  struct rlimit old;
  getrlimit(RLIMIT_FSIZE, &old);
  struct rlimit small = old;
  small.rlim_cur = before.size() + 4;  // room for part of "\r\nHANDLE\r\n" only
  auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  int err = 0;
  bool ok = upload::AppendHandle(path, "HANDLE", &err);
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(ok);
  EXPECT_NE(err, 0);
  EXPECT_EQ(ReadFile(path), before);
}

TEST(UploadHandle, MissingFileIsAnError) {
  int err = 0;
  EXPECT_FALSE(upload::AppendHandle("/nonexistent-dir/up", "H", &err));
  EXPECT_EQ(err, ENOENT);
}

TEST(MailRecipient, TypedIdsAsTheHostKnowsThem) {
  struct Case {
    const char* typed;
    bool ok;
    int id;
  } cases[] = {
      {"SYSOP", true, 0},    {"sysop", true, 0},    {"SysOp", true, 0},        {"123", true, 123},
      {"123abc", true, 123}, {"znb123", true, 123}, {"ZNB0042", true, 42},     {" 7", true, 7},
      {"0", true, 0},        {"-5", false, 0},      {"abc", false, 0},         {"ZNB", false, 0},
      {"ZNB-1", false, 0},   {"sysop2", false, 0},  {"99999999999", false, 0},
  };
  for (const Case& c : cases) {
    int id = -1;
    EXPECT_EQ(upload::ParseRecipient(c.typed, strlen(c.typed), &id), c.ok) << c.typed;
    if (c.ok) {
      EXPECT_EQ(id, c.id) << c.typed;
    }
  }
}

}  // namespace
