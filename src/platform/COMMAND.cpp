/*
 * Wraps a word as one single-quoted shell argument, picks the interpreter and the shell from the
 * environment with /bin/sh as the fallback, and reads a path's size, modification time and kind
 * through stat, which follows symbolic links.
 */
#include "platform/COMMAND.h"

#include <sys/stat.h>

#include <cstdlib>

namespace command {

std::string Quote(const std::string& word) {
  std::string q = "'";
  for (char c : word) {
    if (c == '\'') q += "'\\''";
    else q += c;
  }
  q += "'";
  return q;
}

std::string InterpreterName() {
  const char* cs = getenv("COMSPEC");
  // A variable set to an empty string counts as unset.
  return (cs && *cs) ? cs : "/bin/sh";
}

std::string UserShell() {
  const char* sh = getenv("SHELL");
  return (sh && *sh) ? sh : "/bin/sh";
}

}  // namespace command

namespace filestat {

bool Get(const std::string& path, Status* st) {
  struct stat sb;
  if (stat(path.c_str(), &sb) != 0) return false;
  st->size = sb.st_size;
  st->mtime = sb.st_mtim;
  return true;
}

bool IsDirectory(const std::string& path) {
  struct stat sb;
  return stat(path.c_str(), &sb) == 0 && S_ISDIR(sb.st_mode);
}

}  // namespace filestat
