// Shared by the tests of saving, the print list and the resume file: boards and articles built
// directly as records over a small log, a scratch directory as the current directory, and the
// headless screen.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/context.h"
#include "log/log_files.h"
#include "screen/headless.h"
#include "output_files_fixture.h"
#include "support/record_builder.h"

namespace outtest {

inline std::string FixturePath() {
  return std::string(REVUVA_SOURCE_DIR) + "/tests/fixtures/output_articles.log";
}

using outfiles::Exists;
using outfiles::ReadFile;
using outfiles::WriteFile;

inline unsigned Mode(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

// The boards and articles of one test, over the fixture log; articles are appended to their board
// in call order, which stands for the sorted list order.
struct World {
  ReaderContext rc;
  testsupport::RecordBuilder records;
  std::string log = FixturePath();
  std::string logBytes = ReadFile(FixturePath());

  Board* board(const std::string& name) { return records.board(name, 0, &rc); }

  // The article whose text starts at the `occurrence`-th line beginning with `header` and runs
  // up to the host's next prompt line.
  Article* article(Board* b, int number, const std::string& header, uint16_t flags = 0, int occurrence = 0) {
    const std::string hay = "\n" + logBytes;  // hay[p + 1] is logBytes[p]
    size_t start = 0, from = 0;
    for (int i = 0; i <= occurrence; ++i) {
      start = hay.find("\n" + header, from);
      EXPECT_NE(start, std::string::npos) << "the fixture has no such article";
      from = start + 1;
    }
    size_t end = logBytes.find("\r\n次のメッセージ", start);
    Article* a = records.article(b, number, -1, flags);
    a->offset = static_cast<int64_t>(start);
    a->length = static_cast<uint32_t>(end + 2 - start);
    a->log = logfiles::Keep(log.c_str(), static_cast<int64_t>(logBytes.size()));
    return a;
  }

  std::string text(const Article* a) const {
    return logBytes.substr(static_cast<size_t>(a->offset), a->length);
  }
};

// A fresh directory that is the current directory for the length of a test.
class ScratchDir {
 public:
  ScratchDir() {
    char tmpl[] = "/tmp/revuva-output-XXXXXX";
    path_ = mkdtemp(tmpl);
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
  ~ScratchDir() {
    std::filesystem::current_path(old_);
    std::error_code ec;
    // Read-only files inside are removed by the directory's permission, not their own.
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(path_)) names.push_back(e.path().filename().string());
    return names;
  }

 private:
  std::string path_;
  std::filesystem::path old_;
};

struct HeadlessScreen {
  HeadlessScreen() { con::headless::start(80, 25); }
  ~HeadlessScreen() { con::headless::stop(); }
  static std::string all() {
    std::string s;
    for (int y = 1; y <= 25; ++y) s += con::headless::rowText(y) + "\n";
    return s;
  }
};

inline bool Contains(const std::string& hay, const std::string& needle) {
  return hay.find(needle) != std::string::npos;
}

}  // namespace outtest
