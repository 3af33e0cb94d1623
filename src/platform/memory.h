// The one place that says whether an allocation the reader reports on may go ahead, so that a
// test can make such allocations fail and check the report and the recovery.
#pragma once
#include <cstddef>

namespace mem {

// False when the allocation is to be taken as failed. Callers that report allocation failures
// ask this before allocating (and also catch std::bad_alloc).
bool Available(size_t bytes = 0);

// Tests: the next `n` checks succeed, then every check fails; -1 turns failing off.
void FailAfter(long n);
// True when no check can fail: then the order in which checks are made does not matter.
bool Unlimited();

}  // namespace mem
