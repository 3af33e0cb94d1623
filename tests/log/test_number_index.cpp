// The index of a board's articles by number against a plain map: the same answers whether it
// holds a few numbers (its short list), many (its table), or numbers beyond four digits.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

#include "log/number_index.h"

namespace {

// Random adds, erases and finds over `range` numbers, each answer checked against a map that
// keeps the first article of a number, as the index does.
void AgainstAMap(unsigned seed, int range, int steps, int numberBase) {
  std::mt19937 rng(seed);
  std::vector<Article> articles(static_cast<size_t>(steps));
  NumberIndex index;
  std::map<int32_t, Article*> model;
  for (int k = 0; k < steps; ++k) {
    const int32_t n = numberBase + static_cast<int32_t>(rng() % static_cast<unsigned>(range));
    Article* a = &articles[static_cast<size_t>(k)];
    a->number = n;
    switch (rng() % 4) {
      case 0:
        index.erase(n);
        model.erase(n);
        break;
      case 1:
        index.add(n, a);  // the number known, the record not read
        model.emplace(n, a);
        break;
      default:
        index.add(a);
        model.emplace(n, a);
    }
    const int32_t probe = numberBase + static_cast<int32_t>(rng() % static_cast<unsigned>(range));
    auto it = model.find(probe);
    ASSERT_EQ(index.find(probe), it == model.end() ? nullptr : it->second)
        << "seed " << seed << " step " << k << " number " << probe;
  }
  for (const auto& [n, a] : model) ASSERT_EQ(index.find(n), a) << "seed " << seed << " number " << n;
}

}  // namespace

TEST(NumberIndex, AnswersAsAMapDoesFewOrMany) {
  struct Case {
    int range, steps, numberBase;
  };
  for (const Case c : {
           Case{8, 200, 1},          // a handful: never beyond the short list
           Case{20, 400, 1},         // around its end: filled, erased, filled again
           Case{9999, 5000, 1},      // a board's full range of numbers
           Case{300, 2000, 10100},   // across the table's end into numbers kept apart
           Case{50, 500, -25},       // numbers below 0
       })
    for (unsigned seed = 1; seed <= 20; ++seed) AgainstAMap(seed, c.range, c.steps, c.numberBase);
}
