// The processors this process may use, and how many threads to start for a piece of work.
#include "platform/cpus.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace cpus {
namespace {
unsigned g_assumed = 0;
}

void Assume(unsigned usable) { g_assumed = usable; }

unsigned Usable() {
  if (g_assumed) return g_assumed;
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    int n = CPU_COUNT(&set);
    if (n > 0) return static_cast<unsigned>(n);
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

unsigned Helpers(unsigned long tasks, unsigned limit) {
  unsigned usable = Usable();
  if (usable < 2 || tasks < 2) return 0;
  return static_cast<unsigned>(std::min<unsigned long>({usable - 1, limit, tasks}));
}

}  // namespace cpus
