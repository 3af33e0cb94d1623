// Boards, articles and screens for the tests of the article viewer.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/context.h"
#include "log/log_files.h"
#include "screen/console.h"
#include "screen/key_codes.h"
#include "screen/headless.h"
#include "screen/menu.h"
#include "support/record_builder.h"

namespace viewertest {

inline std::string FixturePath(const char* name) {
  return std::string(REVUVA_SOURCE_DIR) + "/tests/fixtures/" + name;
}

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The whole screen as rows of Shift-JIS text.
inline std::vector<std::string> Screen(int rows) {
  std::vector<std::string> s;
  for (int y = 1; y <= rows; ++y) s.push_back(con::headless::rowText(y));
  return s;
}

inline bool ScreenHolds(const std::vector<std::string>& screen, const std::string& text) {
  for (const auto& row : screen)
    if (row.find(text) != std::string::npos) return true;
  return false;
}

inline std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// A board of articles kept in records, with the console started at the given size.
struct World {
  ReaderContext rc;
  Board board;
  testsupport::RecordBuilder records;
  std::string log;
  std::vector<std::vector<std::string>> screens;  // the screen at every key wait
  std::deque<std::pair<uint16_t, bool>> script;   // keys given one per wait

  explicit World(int cols = 80, int rows = 25) {
    con::headless::start(cols, rows);
    rc.screenCols = cols;
    rc.screenRows = rows;
    rc.scrollLines = rows - 2;
    rc.shutterTime = -1;
    rc.firstBoard = rc.lastBoard = &board;
    board.name = "#12 テスト会議室";
    // Every key is given at the moment the reader waits for it, after the screen is noted.
    con::headless::onEmpty([this] {
      screens.push_back(Screen(rc.screenRows));
      if (script.empty()) throw con::headless::OutOfKeys{};
      auto k = script.front();
      script.pop_front();
      con::headless::pushKey(k.first, k.second);
    });
  }
  ~World() {
    con::headless::onEmpty([] { throw con::headless::OutOfKeys{}; });
    con::headless::stop();
  }
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  void keys(std::initializer_list<uint16_t> ks) {
    for (uint16_t k : ks) script.emplace_back(k, false);
  }
  void shifted(uint16_t k) { script.emplace_back(k, true); }

  bool shown(const std::string& text) const {
    for (const auto& s : screens)
      if (ScreenHolds(s, text)) return true;
    return false;
  }

  // Articles in number order; each links after the last one added.
  Article* add(int number, int parent = -1, uint16_t flags = 0) {
    Article* a = records.article(&board, number, parent, flags | (parent < 0 ? ArticleRoot : 0));
    a->log = logfiles::Keep(log.c_str(), 1000);
    records.texts(a, "たろう", "題");
    return a;
  }
  // Thread order, as the chainer would give it.
  void thread(std::initializer_list<Article*> order) {
    Article* prev = nullptr;
    for (Article* a : order) {
      a->threadPrev = prev;
      a->threadNext = nullptr;
      if (prev) prev->threadNext = a;
      prev = a;
    }
  }
};

// A chain of screen lines as the viewer builds them, ending with the end-of-article line.
struct Lines {
  std::vector<std::unique_ptr<MenuLine>> store;
  MenuLine* first = nullptr;
  Lines(int count, int cols = 80) {
    for (int i = 1; i <= count; ++i) {
      char buf[32];
      std::snprintf(buf, sizeof buf, "line %02d", i);
      push(buf, 15);
    }
    std::string end(cols, '-');
    end.replace(cols / 2 - 9, 18, "  End of Article  ");
    push(end, 0x30);
  }
  void push(const std::string& text, uint8_t fg) {
    store.push_back(std::make_unique<MenuLine>());
    MenuLine* l = store.back().get();
    l->text = text;
    l->fg = fg;
    l->bg = 0;
    if (store.size() > 1) {
      MenuLine* p = store[store.size() - 2].get();
      p->next = l;
      l->prev = p;
    } else {
      first = l;
    }
  }
};

}  // namespace viewertest
