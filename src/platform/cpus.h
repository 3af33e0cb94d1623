// How much work may run at once, and the threads it runs on.
#pragma once
#include <condition_variable>
#include <mutex>
#include <type_traits>

namespace cpus {

// The processors this process may run on (its affinity mask, which taskset and a container's CPU
// set narrow; the machine's count says nothing of those), at least 1; and 1 when its control
// group's CPU quota allows one processor's time or less (platform/cpu_quota.h).
unsigned Usable();

// Threads to start beside the calling one for `tasks` independent pieces of work: none when only
// one processor may be used, at most `limit`.
unsigned Helpers(unsigned long tasks, unsigned limit);

// Tests: `usable` processors are taken as usable whatever the system says (0: ask it again), so
// that work meant for several threads is tested on a machine or in a CPU set with one.
void Assume(unsigned usable);

// Helpers of the calling thread, taken from threads the process keeps for its whole life and
// that wait between pieces of work. A thread that ended would give back its stack, and the kernel
// then interrupts every processor the process ran on to flush its address translations: when the
// helpers of a phase all end at once, the flushes queue up behind each other.
class Team {
 public:
  using Task = void (*)(void* context, unsigned runner);
  // task(context, runner) for runner 1 .. helpers, each on a thread of its own, as many as can be
  // had: when no thread can be started for want of threads or memory, the rest are not.
  Team(unsigned helpers, Task task, void* context);
  // Waits for the tasks.
  ~Team() { wait(); }
  Team(const Team&) = delete;
  Team& operator=(const Team&) = delete;

  // How many tasks were given a thread (runners 1 .. started()).
  unsigned started() const { return started_; }
  // Until every task started has returned.
  void wait();

 private:
  friend void TaskDone(Team* team);
  std::mutex m_;
  std::condition_variable done_;
  unsigned running_ = 0;
  unsigned started_ = 0;
};

// Runs work(0) on the calling thread and work(1) .. work(helpers) on helpers, and returns once all
// have returned. The work is to be taken in turns, not dealt out: a helper that cannot be had
// leaves its share to those running.
template <class Work>
void RunShared(unsigned helpers, Work&& work) {
  using Plain = std::remove_reference_t<Work>;
  Team team(
      helpers, [](void* w, unsigned runner) { (*static_cast<Plain*>(w))(runner); },
      const_cast<void*>(static_cast<const void*>(&work)));
  work(0u);
}

}  // namespace cpus
