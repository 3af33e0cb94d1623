// Every article of a set of boards visited on a few threads, each walking several boards' lists in
// turns (WalkBoardsInTurns): the walks after the analysis, of the sorting and of the board menu.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/record_lists.h"
#include "model/records.h"
#include "platform/cpus.h"

// Threads that walk the boards' lists at once, at most. The walks wait on memory, not on
// processors: on 15 processors 12 threads sorted and chained a start-up's boards a third sooner
// than 8, and 14 no sooner than 12.
constexpr unsigned kMostListWalkers = 12;

// How many boards each of `threads` walkers takes together, so that all of them have some.
inline int BoardsTogether(size_t boards, unsigned threads) {
  const size_t each = threads == 0 ? boards : (boards + threads - 1) / threads;
  return each > 8 ? 8 : each < 1 ? 1 : static_cast<int>(each);
}

// visit(index in `boards`, article) for every article of the boards, each board's in list order,
// on a few threads when `threaded` (then visits of different boards run at once), else on this
// thread alone. A visit that returns a bool ends its thread's walk by returning false.
template <class Visit>
void WalkBoards(const std::vector<Board*>& boards, bool threaded, Visit&& visit) {
  std::atomic<size_t> next{0};
  auto take = [&] {
    const size_t i = next++;
    return i < boards.size() ? i : SIZE_MAX;
  };
  const unsigned helpers = threaded ? cpus::Helpers(boards.size(), kMostListWalkers) : 0;
  const int together = BoardsTogether(boards.size(), helpers + 1);
  cpus::RunShared(helpers, [&](unsigned) { WalkBoardsInTurns(boards.data(), together, take, visit); });
}
