// Shared by the tests of new articles, responses and mail: a temporary response directory, a
// small log with a few articles, the stand-in editor and pager.
#pragma once
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/context.h"
#include "log/log_files.h"
#include "model/record_lists.h"
#include "output_files_fixture.h"

namespace makeart_test {

using outfiles::Exists;
using outfiles::ReadFile;
using outfiles::WriteFile;

inline std::string StandIn(const char* name) {
  return std::string(REVUVA_SOURCE_DIR) + "/tests/e2e/bin/" + name;
}

// A fresh directory under /tmp, removed with everything in it at the end.
struct TempDir {
  std::string path;
  TempDir() {
    char name[] = "/tmp/revuva-makeart-XXXXXX";
    path = mkdtemp(name);
  }
  ~TempDir() {
    std::string cmd = "rm -rf '" + path + "'";
    if (system(cmd.c_str()) != 0) {
    }
  }
  std::string operator/(const std::string& name) const { return path + "/" + name; }
  // File names in the directory (and in its subdirectory sub, if given), sorted.
  std::vector<std::string> Files(const std::string& sub = "") const {
    std::vector<std::string> v;
    std::string dir = sub.empty() ? path : path + "/" + sub;
    if (DIR* d = opendir(dir.c_str())) {
      while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        if (n != "." && n != "..") v.push_back(n);
      }
      closedir(d);
    }
    std::sort(v.begin(), v.end());
    return v;
  }
};

// A log of three articles: #05 article 123 (two lines of text), a mail from ID 456 titled Hello,
// and a visit of the free message board.
struct Boards {
  Board mail, free, b05, b07;
  Article a123, mail456, freeVisit;
  std::string logPath;
  std::deque<std::string> texts;  // the articles' writers and titles

  explicit Boards(const std::string& dir) {
    logPath = dir + "/call.log";
    std::string log;
    auto line = [&](const std::string& s) { log += s + "\r\n"; };
    line("ATZ");
    line("CONNECT 2400");
    // article 123 from line 3
    size_t off123 = log.size();
    line("Message  #123  Title: Greetings  From: TARO");
    line("first line of 123");
    line("second line of 123");
    size_t end123 = log.size();
    size_t offMail = log.size();
    line("Private Message  From: ZNB456  Title: Hello");
    line("mail body");
    size_t endMail = log.size();
    size_t offFree = log.size();
    line(FreeBoardName);
    line("free text");
    size_t endFree = log.size();
    line("NO CARRIER");
    WriteFile(logPath, log);

    mail.name = MailBoardName;
    mail.flags = BoardMail;
    free.name = FreeBoardName;
    free.flags = BoardFreePost;
    b05.name = "#05 General";
    b07.name = "#07 Other";
    BoardList list;  // only the links between the boards are kept
    for (Board* b : {&mail, &free, &b05, &b07}) LinkBoard(&list, b);

    auto set = [&](Article& a, Board& b, size_t off, size_t end, int number, const char* title, int lineNo) {
      a.board = &b;
      a.log = logfiles::Keep(logPath.c_str(), static_cast<int64_t>(log.size()));
      SetTexts(&a, "TARO", title, &texts.emplace_back());
      a.offset = static_cast<int64_t>(off);
      a.length = static_cast<uint32_t>(end - off);
      a.number = number;
      a.lineNo = lineNo;
      LinkArticle(&b, &a);
      b.articleCount = 1;
    };
    set(a123, b05, off123, end123, 123, "Greetings", 4);
    set(mail456, mail, offMail, endMail, 456, "Hello", 7);
    set(freeVisit, free, offFree, endFree, 1, "", 8);
  }
};

}  // namespace makeart_test

// ---- Driving WriteNewArticle and WriteMailReply on the headless console ----
#include <cstring>
#include <functional>
#include <memory>

#include "screen/headless.h"
#include "screen/menu.h"

namespace makeart_test {

// The stand-in editor's settings, removed again at the end.
struct EditorEnv {
  std::vector<std::string> names;
  void set(const char* n, const std::string& v) {
    setenv(n, v.c_str(), 1);
    names.push_back(n);
  }
  ~EditorEnv() {
    for (auto& n : names) unsetenv(n.c_str());
  }
};

struct Flow {
  TempDir tmp;
  Boards boards{tmp.path};
  ReaderContext rc;
  Menu boardMenu, treeMenu;
  EditorEnv env;
  std::string resDir;
  std::string record;  // what the stand-in editor was called with

  Flow() {
    con::headless::start(80, 25);
    boardMenu.kind = MenuKind::BoardMenu;
    treeMenu.kind = MenuKind::ThreadTree;
    resDir = tmp / "res";
    mkdir(resDir.c_str(), 0755);
    rc.screenRows = 25;
    rc.screenCols = 80;
    rc.responsePath = resDir + "/";
    rc.editorPath = StandIn("fake-editor") + " ";
    rc.quotePrompt = ">";
    // The command lines and files of old; the conversion for the locale is tested on its own.
    rc.editorShiftJis = true;
    record = tmp / "editor-args";
    env.set("FAKE_EDITOR_LOG", record);
    unsetenv("FAKE_EDITOR_MODE");
    unsetenv("FAKE_EDITOR_ENDING");
    unsetenv("FAKE_EDITOR_STATUS");
    unsetenv("COMSPEC");
    con::headless::onEmpty([] { throw con::headless::OutOfKeys{}; });
  }
  ~Flow() {
    con::headless::onEmpty([] { throw con::headless::OutOfKeys{}; });
    con::headless::stop();
  }

  // The first time the reader waits with no key queued, f looks at the screen and queues the
  // keys; a later wait with none queued fails the test.
  void OnFirstWait(std::function<void()> f) {
    auto once = std::make_shared<std::function<void()>>(std::move(f));
    con::headless::onEmpty([once] {
      if (!*once) throw con::headless::OutOfKeys{};
      auto run = std::move(*once);
      *once = nullptr;
      run();
    });
  }

  // The tree or the viewer on an article, with key R, W or Shift+Enter.
  void OnArticle(Article* a, uint16_t key) {
    rc.currentMenu = &treeMenu;
    rc.currentBoard = a->board;
    rc.currentArticle = a;
    rc.selectedData = a;
    rc.lastKey = key;
  }
  // The board menu on a board line; from and reading are the board and article open below
  // it (NULL in the top-level board menu).
  void OnBoard(Board* b, Board* from = nullptr, Article* reading = nullptr) {
    rc.currentMenu = &boardMenu;
    rc.currentBoard = from;
    rc.currentArticle = reading;
    rc.selectedData = b;
    rc.lastKey = 'W';
  }
  void Keys(const std::string& typed) { con::headless::pushText(typed); }
  void Key(uint16_t k) { con::headless::pushKey(k); }

  std::string Res(const std::string& name) const { return resDir + "/" + name; }
  std::vector<std::string> ResFiles() const { return tmp.Files("res"); }
  std::string Screen() const {
    std::string s;
    for (int y = 1; y <= 25; ++y) s += con::headless::rowText(y) + "\n";
    return s;
  }
  std::string Row(int y) const { return con::headless::rowText(y); }
};

inline bool Contains(const std::string& hay, const std::string& needle) {
  return hay.find(needle) != std::string::npos;
}

// The stand-in editor under another name, for the editors judged by name (vim, less ...).
inline std::string StandInAs(const TempDir& tmp, const char* original, const char* name) {
  std::string link = tmp / name;
  if (symlink(StandIn(original).c_str(), link.c_str()) != 0) return "";
  return link;
}

}  // namespace makeart_test
