// Command lines for outside programs, and file status.
#pragma once
#include <ctime>
#include <string>

namespace command {

// A word quoted for /bin/sh so that it stays one argument and never runs anything.
std::string Quote(const std::string& word);

// The interpreter named in messages: COMSPEC when the user set it, else /bin/sh.
std::string InterpreterName();

// The user's interactive shell: $SHELL, else /bin/sh.
std::string UserShell();

// What an error pane says of a command that did not succeed, in Shift-JIS: the system's text when
// it could not run (status -1, or the shell's 127 and 126), else how it ended: an exit status
// carries no system error number.
std::string FailureText(int status, int err);

}  // namespace command

namespace filestat {

struct Status {
  long long size = 0;
  struct timespec mtime {};
  bool operator==(const Status& o) const {
    return size == o.size && mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec;
  }
};

bool Get(const std::string& path, Status* st);  // false with errno set
bool IsDirectory(const std::string& path);

}  // namespace filestat
