// Boards and articles made directly as records, for the tests and the benchmarks: the builder
// owns them and the texts they view, and links them in call order as the analysis leaves them.
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/record_lists.h"
#include "model/records.h"

namespace testsupport {

class RecordBuilder {
 public:
  // A board named `name`, at the end of `list` when one is given.
  Board* board(const std::string& name, uint16_t flags = 0, BoardList* list = nullptr) {
    boards_.push_back(std::make_unique<Board>());
    Board* b = boards_.back().get();
    b->name = name;
    b->flags = flags;
    if (list) LinkBoard(list, b);
    return b;
  }

  // An article of `b` (any board, the builder's or not), at the end of its list and counted.
  Article* article(Board* b, int number, int parent = -1, uint16_t flags = 0) {
    articles_.push_back(std::make_unique<Article>());
    Article* a = articles_.back().get();
    a->number = number;
    a->parentNumber = parent;
    a->flags = flags;
    a->board = b;
    LinkArticle(b, a);
    ++b->articleCount;
    return a;
  }

  // Copies of `writer` and `title` that live as long as the builder, for `a` to view.
  void texts(Article* a, std::string_view writer, std::string_view title) {
    SetTexts(a, writer, title, &texts_.emplace_back());
  }

  // The boards and the articles made so far, in the order they were made.
  const std::vector<std::unique_ptr<Board>>& boards() const { return boards_; }
  const std::vector<std::unique_ptr<Article>>& articles() const { return articles_; }

 private:
  std::vector<std::unique_ptr<Board>> boards_;
  std::vector<std::unique_ptr<Article>> articles_;
  std::deque<std::string> texts_;
};

}  // namespace testsupport
