// Shared by the tests of new articles, responses and mail: a temporary response directory, a
// small log with a few articles, the stand-in editor and pager.
#pragma once
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "main/REVUVA.h"

namespace makeart_test {

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline bool Exists(const std::string& path) {
  struct stat sb;
  return lstat(path.c_str(), &sb) == 0;
}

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
  BCB mail, free, b05, b07;
  ACB a123, mail456, freeVisit;
  std::string logPath;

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
    WriteAll(logPath, log);

    mail.name = MailBoardName;
    mail.flags = BoardMail;
    free.name = FreeBoardName;
    free.flags = BoardFreePost;
    b05.name = "#05 General";
    b07.name = "#07 Other";
    mail.next = &free;
    free.prev = &mail;
    free.next = &b05;
    b05.prev = &free;
    b05.next = &b07;
    b07.prev = &b05;

    auto set = [&](ACB& a, BCB& b, size_t off, size_t end, int number, const char* title, int lineNo) {
      a.board = &b;
      a.logFile = logPath.c_str();
      a.title = title;
      a.writer = "TARO";
      a.offset = static_cast<int64_t>(off);
      a.length = static_cast<uint32_t>(end - off);
      a.logSize = static_cast<int64_t>(log.size());
      a.number = number;
      a.lineNo = lineNo;
      b.firstArticle = b.lastArticle = &a;
      b.articleCount = 1;
    };
    set(a123, b05, off123, end123, 123, "Greetings", 4);
    set(mail456, mail, offMail, endMail, 456, "Hello", 7);
    set(freeVisit, free, offFree, endFree, 1, "", 8);
  }
};

}  // namespace makeart_test
