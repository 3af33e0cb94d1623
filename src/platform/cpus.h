// How much work may run at once.
#pragma once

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

}  // namespace cpus
