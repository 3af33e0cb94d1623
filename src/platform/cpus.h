// How much work may run at once.
#pragma once
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace cpus {

// The processors this process may run on (its affinity mask, which taskset and container limits
// narrow; the machine's count says nothing of those), at least 1.
unsigned Usable();

// Threads to start beside the calling one for `tasks` independent pieces of work: none when only
// one processor may be used, at most `limit`.
unsigned Helpers(unsigned long tasks, unsigned limit);

// Tests: `usable` processors are taken as usable whatever the system says (0: ask it again), so
// that work meant for several threads is tested on a machine or in a CPU set with one.
void Assume(unsigned usable);

// Runs work(0) on the calling thread and work(1) .. work(helpers) on threads of their own, and
// returns once all have returned. The work is to be taken in turns, not dealt out: a thread that
// cannot be started (no thread or no memory left) leaves its share to those running.
template <class Work>
void RunShared(unsigned helpers, Work&& work) {
  std::vector<std::thread> threads;
  try {
    threads.reserve(helpers);
  } catch (const std::bad_alloc&) {
    helpers = 0;
  }
  for (unsigned k = 1; k <= helpers; ++k) {
    try {
      threads.emplace_back(work, k);
    } catch (const std::system_error&) {
      break;
    } catch (const std::bad_alloc&) {
      break;
    }
  }
  work(0u);
  for (std::thread& t : threads) t.join();
}

}  // namespace cpus
