/*
 * Keeps one path in static storage, so a signal handler can unlink it without allocating; a later
 * registration replaces it.
 */
#include "platform/signal_cleanup.h"

#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <initializer_list>

namespace signal_cleanup {
namespace {
char g_path[PATH_MAX];
volatile sig_atomic_t g_set = 0;
}  // namespace

int CreateTemporary(char* pathTemplate, int flags) {
  // An equal length is refused too, as the terminating NUL needs a byte.
  if (strlen(pathTemplate) >= sizeof g_path) {
    errno = ENAMETOOLONG;
    return -1;
  }
  sigset_t ending, old;
  sigemptyset(&ending);
  for (int s : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) sigaddset(&ending, s);
  sigprocmask(SIG_BLOCK, &ending, &old);
  int fd = mkostemp(pathTemplate, flags);
  int err = errno;
  if (fd >= 0) {
    // Lowered during the copy, so a signal not held here finds no half-written path.
    g_set = 0;
    strcpy(g_path, pathTemplate);
    g_set = 1;
  }
  sigprocmask(SIG_SETMASK, &old, nullptr);
  errno = err;
  return fd;
}

void Forget() { g_set = 0; }

void RemoveNow() {
  if (!g_set) return;
  g_set = 0;
  unlink(g_path);
}

}  // namespace signal_cleanup
