// The processors this process may use, how many threads to start for a piece of work, and the
// threads kept to do it.
#include "platform/cpus.h"
#include "platform/cpu_quota.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <algorithm>
#include <initializer_list>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace cpus {

void TaskDone(Team* team);

namespace {
unsigned g_assumed = 0;

// A thread of the pool: it waits for a task, runs it, and waits again.
struct Helper {
  std::condition_variable wake;
  Team* team = nullptr;  // of the task given, NULL while it waits
  Team::Task task = nullptr;
  void* context = nullptr;
  unsigned runner = 0;
};

struct Pool {
  std::mutex m;
  std::vector<Helper*> idle;  // room for every helper, so that giving one back cannot fail
  size_t helpers = 0;
};

// Never destroyed: its threads wait in it until the process ends, after the static objects go.
Pool& ThePool() {
  static Pool* pool = new Pool();
  return *pool;
}

void Serve(Helper* h) {
  Pool& pool = ThePool();
  std::unique_lock<std::mutex> lock(pool.m);
  for (;;) {
    h->wake.wait(lock, [h] { return h->team != nullptr; });
    Team* team = h->team;
    Team::Task task = h->task;
    void* context = h->context;
    const unsigned runner = h->runner;
    lock.unlock();
    task(context, runner);
    lock.lock();
    // Idle again before the team hears of it: a team formed right after finds this thread.
    h->team = nullptr;
    pool.idle.push_back(h);
    lock.unlock();
    TaskDone(team);
    lock.lock();
  }
}

// A helper not given to any team; NULL when none can be had or started.
Helper* TakeHelper() {
  Pool& pool = ThePool();
  std::lock_guard<std::mutex> lock(pool.m);
  if (!pool.idle.empty()) {
    Helper* h = pool.idle.back();
    pool.idle.pop_back();
    return h;
  }
  Helper* h = new (std::nothrow) Helper();
  if (!h) return nullptr;
  // A helper is born with the signals sent to the process held, and keeps them held: they go to
  // the main thread, whose waits they are meant to wake (a resize) and whose holds they must
  // respect (around a temporary file's making). Faults stay with the thread that makes them.
  sigset_t held, before;
  sigfillset(&held);
  for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS}) sigdelset(&held, s);
  pthread_sigmask(SIG_SETMASK, &held, &before);
  bool started = false;
  try {
    pool.idle.reserve(pool.helpers + 1);
    std::thread(Serve, h).detach();  // it waits for pool.m, held here, then for a task
    started = true;
  } catch (const std::system_error&) {
  } catch (const std::bad_alloc&) {
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  if (!started) {
    delete h;
    return nullptr;
  }
  ++pool.helpers;
  return h;
}

}  // namespace

void Assume(unsigned usable) { g_assumed = usable; }

unsigned Usable() {
  if (g_assumed) return g_assumed;
  // A quota of one processor's time or less makes it one: the work of one thread is about half
  // that of several, which then only wait for their share. A larger quota is left alone: threads
  // spend a period's quota at once, and an analysis is mostly over in a period or two (1000 small
  // logs under 2.5 processors: 0.13 s on 15 threads, 0.22 s on 2). Read once: a container's quota
  // is set when it starts.
  static const bool quotaOfOne = [] {
    const double quota = QuotaProcessors();
    return quota > 0 && quota <= 1;
  }();
  if (quotaOfOne) return 1;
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

Team::Team(unsigned helpers, Task task, void* context) {
  for (unsigned runner = 1; runner <= helpers; ++runner) {
    Helper* h = TakeHelper();
    if (!h) break;
    {
      std::lock_guard<std::mutex> lock(m_);
      ++running_;
    }
    ++started_;
    Pool& pool = ThePool();
    {
      std::lock_guard<std::mutex> lock(pool.m);
      h->task = task;
      h->context = context;
      h->runner = runner;
      h->team = this;
    }
    h->wake.notify_one();
  }
}

void Team::wait() {
  std::unique_lock<std::mutex> lock(m_);
  done_.wait(lock, [this] { return running_ == 0; });
}

void TaskDone(Team* team) {
  std::lock_guard<std::mutex> lock(team->m_);
  // Notified under the lock: the waiting thread may destroy the team as soon as it has it.
  if (--team->running_ == 0) team->done_.notify_all();
}

}  // namespace cpus
