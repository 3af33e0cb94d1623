// Command lines for outside programs (quoting, the interpreter, what a failure says) and file status.
#include "platform/command.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>

#include "platform/text.h"

namespace command {

std::string Quote(const std::string& word) {
  std::string q = "'";
  for (char c : word) {
    // Nothing can be escaped inside single quotes, so a quote closes the string, adds \' and opens
    // it again: it's becomes 'it'\''s'.
    if (c == '\'') q += "'\\''";
    else q += c;
  }
  q += "'";
  return q;
}

std::string InterpreterName() {
  const char* cs = getenv("COMSPEC");
  return (cs && *cs) ? cs : "/bin/sh";
}

std::string UserShell() {
  const char* sh = getenv("SHELL");
  return (sh && *sh) ? sh : "/bin/sh";
}

std::string FailureText(int status, int err) {
  // -1 is no wait status, so it is handled before the macros decode one; with err 0, ENOEXEC
  // supplies the text.
  if (status == -1) return text::ErrorText(err ? err : ENOEXEC);
  if (WIFEXITED(status)) {
    // The raw wait status holds the exit code in its high byte: 512 gives 2.
    int code = WEXITSTATUS(status);
    if (code == 127) return text::ErrorText(ENOENT);  // the shell found no such command
    if (code == 126) return text::ErrorText(EACCES);
    return text::Format("終了コード %d", code);
  }
  if (WIFSIGNALED(status)) return text::Format("シグナル %d で終了", WTERMSIG(status));
  return text::Format("終了状態 %d", status);
}

}  // namespace command

namespace filestat {

bool Get(const std::string& path, Status* st) {
  struct stat sb;
  // On failure *st keeps its old values.
  if (stat(path.c_str(), &sb) != 0) return false;
  st->size = sb.st_size;
  st->mtime = sb.st_mtim;
  return true;
}

bool IsDirectory(const std::string& path) {
  struct stat sb;
  // A path that stat cannot reach gives false, like a plain file.
  return stat(path.c_str(), &sb) == 0 && S_ISDIR(sb.st_mode);
}

}  // namespace filestat
