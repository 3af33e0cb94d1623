// The one place that says whether an allocation the reader reports on may go ahead, so that a
// test can make such allocations fail and check the report and the recovery.
#pragma once
#include <cstddef>

namespace mem {

// The checks left before every check fails; -1 (no check fails) but in tests.
extern long g_budget;
bool AvailableCounted();

// False when the allocation is to be taken as failed. Callers that report allocation failures
// ask this before allocating (and also catch std::bad_alloc). Inline: the analysis asks it for
// every article's texts.
inline bool Available(size_t = 0) { return g_budget < 0 || AvailableCounted(); }

// Tests: the next `n` checks succeed, then every check fails; -1 turns failing off.
void FailAfter(long n);
// True when no check can fail: then the order in which checks are made does not matter.
bool Unlimited();

}  // namespace mem
