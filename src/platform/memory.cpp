// The allocation check: whether a reported allocation may go ahead, and the tests' way to make it fail.
#include "platform/memory.h"

namespace mem {

long g_budget = -1;

bool AvailableCounted() {
  if (g_budget == 0) return false;
  --g_budget;
  return true;
}

void FailAfter(long n) { g_budget = n; }

bool Unlimited() { return g_budget < 0; }

}  // namespace mem
