// The upload file and log copies in the locale's character set for the outside editor and pager, and
// the panes that say what became of them.
#include "output/editor_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "app/context.h"
#include "model/records.h"
#include "output/upload_file.h"
#include "platform/command.h"
#include "platform/dos_text.h"
#include "platform/locale_copies.h"
#include "platform/signal_cleanup.h"
#include "platform/text.h"
#include "screen/key_codes.h"
#include "screen/menu.h"
#include "screen/panes.h"

namespace editorfiles {

namespace {

// The file's new bytes go to a file beside it that then takes its name: whatever fails on the
// way, the file holds either its old bytes or the new ones, never a part. That file's name is
// made afresh each time (one left by a process killed midway stops nothing) and it goes should a
// signal end the process first; it is given the file's mode, as writing in place would keep it.
bool WriteReplacing(const std::string& path, const std::string& bytes, int* err) {
  mode_t mode;
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  std::string temp = path + ".revuva~XXXXXX";
  int fd = signal_cleanup::CreateTemporary(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    *err = errno;
    return false;
  }
  bool ok = true;
  if (fchmod(fd, mode) != 0) {
    *err = errno;
    ok = false;
  }
  size_t done = 0;
  while (ok && done < bytes.size()) {
    ssize_t w = write(fd, bytes.data() + done, bytes.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      *err = w < 0 ? errno : EIO;
      ok = false;
      break;
    }
    done += static_cast<size_t>(w);
  }
  if (close(fd) != 0 && ok) {
    *err = errno;
    ok = false;
  }
  if (ok && rename(temp.c_str(), path.c_str()) != 0) {
    *err = errno;
    ok = false;
  }
  if (!ok) unlink(temp.c_str());
  signal_cleanup::Forget();
  return ok;
}

std::string BaseName(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The pane for a character Shift-JIS cannot hold: 1 edit again, 0 keep with "〓", -1 when the
// question could not be shown.
int AskUnmappable(ReaderContext* rc, int line) {
  std::string question = text::Format(" %d 行目にシフトJISにない文字があります ", line);
  for (;;) {
    rc->lastKey = 0;
    if (AskYesNo(rc, question.c_str(), " 編 集 し 直 す ", " 〓 に 置 き 換 え る ") == 1) return 1;
    if (rc->lastKey == 0) return -1;
    // Esc is no choice here: the text must end up one way or the other.
    if (rc->lastKey == KeyEsc || rc->lastKey == 'Q') continue;
    return 0;
  }
}

}  // namespace

bool Converting(const ReaderContext* rc) { return !rc->editorShiftJis && !text::LocaleIsCp932(); }

std::string LogForOutside(ReaderContext* rc, const char* logFile) {
  if (!Converting(rc)) return logFile;
  int err = 0;
  std::string failed;
  std::string copy = localecopy::CopyOf(logFile, &err, &failed);
  if (!copy.empty()) return copy;
  FileErrorPane(rc, failed, err);
  return logFile;
}

int ArticleLine(const ReaderContext* rc, const Article* a) {
  if (rc->editorShiftJis) return a->lineNo;
  int line = localecopy::LineAt(a->logFile(), a->offset);
  return line > 0 ? line : a->lineNo;
}

bool OpensReplyFirst(const std::string& editor) {
  std::string name = upload::ProgramFamily(editor);
  return name == "vim" || name == "nvim" || name == "emacs";
}

std::string ReplyFirstCommand(const std::string& editor, const std::string& log, int lineNo,
                              const std::string& uploadPath) {
  std::string reply = upload::FileWord(uploadPath), logWord = upload::FileWord(log);
  if (upload::ProgramFamily(editor) == "emacs")
    return text::Format("%s %s +%d %s", editor.c_str(), reply.c_str(), lineNo, logWord.c_str());
  // The commands run in the first window (the reply) once both files are read: go down to the
  // log, put its line at the top of its window, come back. As a preview window the log does not
  // keep the editor open once the reply is written and closed (":wq").
  std::string go = command::Quote(text::Format("%d", lineNo));
  return text::Format(
      "%s -o -c 'wincmd j' -c %s -c 'setlocal previewwindow nomodifiable' -c 'normal! zt' -c 'wincmd k' %s "
      "%s",
      editor.c_str(), go.c_str(), reply.c_str(), logWord.c_str());
}

std::string EditSourceCommand(ReaderContext* rc, const Article* source, const std::string& uploadPath) {
  if (rc->editorShiftJis)
    return upload::EditCommand(rc->editorPath, source->logFile(), source->lineNo, uploadPath);
  std::string log = LogForOutside(rc, source->logFile());
  int line = ArticleLine(rc, source);
  if (OpensReplyFirst(rc->editorPath)) return ReplyFirstCommand(rc->editorPath, log, line, uploadPath);
  return upload::EditCommand(rc->editorPath, log, line, uploadPath);
}

Edited EditConverted(ReaderContext* rc, const std::string& path, const std::string& program,
                     const std::string& command) {
  std::string bytes;
  int err = 0;
  if (!dostext::ReadWholeFile(path, &bytes, &err)) {
    FileErrorPane(rc, path, err);
    return Edited::Failed;
  }
  localecopy::Handed handed(bytes);
  if (!WriteReplacing(path, handed.local(), &err)) {
    FileErrorPane(rc, path, err);
    return Edited::Failed;
  }
  for (;;) {
    upload::RunCommand(rc, program, command);
    std::string edited;
    if (!dostext::ReadWholeFile(path, &edited, &err)) {
      FileErrorPane(rc, path, err);
      return Edited::Failed;
    }
    std::string sjis;
    int bad = 0;
    if (!handed.Back(edited, false, &sjis, &bad)) {
      int choice = AskUnmappable(rc, bad);
      if (choice == 1) continue;
      if (choice < 0) return Edited::Failed;  // the file keeps what the user wrote
      handed.Back(edited, true, &sjis, &bad);
    }
    if (sjis == handed.original()) {
      // Put back the very bytes it had, whatever the editor did to its line ends.
      if (!WriteReplacing(path, handed.original(), &err)) {
        FileErrorPane(rc, path, err);
        return Edited::Failed;
      }
      return Edited::Unchanged;
    }
    if (!WriteReplacing(path, sjis, &err)) {
      FileErrorPane(rc, path, err);
      return Edited::Failed;
    }
    return Edited::Changed;
  }
}

void RemovedUnchangedPane(ReaderContext* rc, const std::string& path) {
  InformPane(
      rc, text::Format("%s : 変更がないため削除しました", text::ForDisplay(BaseName(path)).c_str()).c_str());
}

}  // namespace editorfiles
