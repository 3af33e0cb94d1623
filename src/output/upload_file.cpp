// The upload file the writers share: its name and creation, the quoted article, the editor and
// pager command lines and their run, and the title and recipient panes.
#include "output/upload_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/article_text.h"
#include "app/context.h"
#include "output/editor_files.h"
#include "platform/dos_text.h"
#include "platform/text.h"
#include "screen/console.h"
#include "screen/key_codes.h"
#include "screen/line_edit.h"
#include "screen/menu.h"

namespace upload {

namespace {

const char FreeBoardRuler[] = "1---+---10----+---20----+---30----+---40----+---50----+---60--64";
const char PaneFooter[] = "　中止：ＥＳＣ　";

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The command's first word as written (quotes taken off).
std::string ProgramWord(const std::string& command) {
  size_t i = command.find_first_not_of(" \t");
  if (i == std::string::npos) return "";
  std::string word;
  char quote = 0;
  for (; i < command.size(); ++i) {
    char c = command[i];
    if (quote) {
      if (c == quote) quote = 0;
      else word += c;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == ' ' || c == '\t') {
      break;
    } else {
      word += c;
    }
  }
  return word;
}

std::string BaseName(std::string path) {
  size_t slash = path.find_last_of('/');
  if (slash != std::string::npos) path.erase(0, slash + 1);
  return path;
}

// The name of the file the program word runs, links followed; empty when it is not found.
std::string ResolvedName(const std::string& word) {
  std::string file;
  if (word.find('/') != std::string::npos) {
    file = word;
  } else {
    const char* path = getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (size_t from = 0; from <= dirs.size();) {
      size_t colon = dirs.find(':', from);
      if (colon == std::string::npos) colon = dirs.size();
      std::string dir = dirs.substr(from, colon - from);
      std::string candidate = (dir.empty() ? "." : dir) + "/" + word;
      if (access(candidate.c_str(), X_OK) == 0) {
        file = candidate;
        break;
      }
      from = colon + 1;
    }
  }
  if (file.empty()) return "";
  char* real = realpath(file.c_str(), nullptr);
  if (!real) return "";
  std::string name = BaseName(real);
  free(real);
  return name;
}

}  // namespace

std::string ProgramName(const std::string& command) { return BaseName(ProgramWord(command)); }

std::string ProgramFamily(const std::string& command) {
  std::string name = ProgramName(command);
  // Debian's generic names are links, through /etc/alternatives, to the program chosen: what
  // they run decides. The builds of vim, named or reached so, are files such as vim.basic and
  // vim.tiny, which take vim's options.
  if (name == "pager" || name == "editor") name = ResolvedName(ProgramWord(command));
  return name.substr(0, name.find('.'));
}

bool BoardNumber(const std::string& name, int* number) {
  // All the digits: a board numbered 123 must not be taken for board 12.
  if (name.size() < 2 || name[0] != '#' || name[1] < '0' || name[1] > '9') return false;
  long n = 0;
  for (size_t i = 1; i < name.size() && name[i] >= '0' && name[i] <= '9'; ++i) {
    n = n * 10 + (name[i] - '0');
    if (n > 99999) return false;
  }
  *number = static_cast<int>(n);
  return true;
}

bool TakesPlusLine(const std::string& command) {
  static const char* const known[] = {"vi", "vim",   "nvim", "view", "nano", "emacs", "emacsclient",
                                      "mg", "micro", "joe",  "less", "more", "most"};
  auto isKnown = [&](const std::string& name) {
    for (const char* k : known)
      if (name == k) return true;
    return false;
  };
  return isKnown(ProgramFamily(command));
}

bool IsSe3(const std::string& command) {
  std::string name = Lower(ProgramName(command));
  size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name == "se3";
}

bool IsBlank(const std::string& command) { return command.find_first_not_of(" \t") == std::string::npos; }

std::string FileWord(const std::string& path) {
  if (!path.empty() && path[0] == '-') return command::Quote("./" + path);
  return command::Quote(path);
}

std::string EditCommand(const std::string& editor, const std::string& logFile, int64_t lineNo,
                        const std::string& uploadPath) {
  if (TakesPlusLine(editor))
    return text::Format("%s +%lld %s %s", editor.c_str(), static_cast<long long>(lineNo),
                        FileWord(logFile).c_str(), FileWord(uploadPath).c_str());
  return text::Format(IsSe3(editor) ? "%s %s -J%lld %s" : "%s %s -%lld %s", editor.c_str(),
                      FileWord(logFile).c_str(), static_cast<long long>(lineNo),
                      FileWord(uploadPath).c_str());
}

std::string EditNewCommand(const std::string& editor, const std::string& uploadPath) {
  return text::Format("%s %s", editor.c_str(), FileWord(uploadPath).c_str());
}

std::string ViewCommand(const std::string& pager, const std::string& editor, const std::string& logFile,
                        int64_t lineNo) {
  std::string log = FileWord(logFile);
  if (!IsBlank(pager)) {
    if (TakesPlusLine(pager))
      return text::Format("%s +%lld %s", pager.c_str(), static_cast<long long>(lineNo), log.c_str());
    return text::Format("%s -FA- -FE+ -FJ%lld %s", pager.c_str(), static_cast<long long>(lineNo),
                        log.c_str());
  }
  if (TakesPlusLine(editor))
    return text::Format("%s +%lld %s", editor.c_str(), static_cast<long long>(lineNo), log.c_str());
  return text::Format(IsSe3(editor) ? "%s %s -J%lld" : "%s %s -%lld", editor.c_str(), log.c_str(),
                      static_cast<long long>(lineNo));
}

bool CreateFirstFree(const std::function<std::string(int)>& nameFor, int last, std::string* path, FILE** out,
                     int* err) {
  for (int n = 1; n <= last; ++n) {
    *path = nameFor(n);
    // O_EXCL: the test for a free name and the creation are one step, and nothing that exists
    // (a file, a directory, a dangling link) is ever opened for writing.
    int fd = open(path->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      *err = errno;
      return false;
    }
    FILE* f = fdopen(fd, "wb");
    if (!f) {
      *err = errno;
      close(fd);
      unlink(path->c_str());
      return false;
    }
    *out = f;
    return true;
  }
  *err = EEXIST;
  return false;
}

Ending EndingOf(const std::string& tail) {
  size_t n = tail.size();
  auto at = [&](size_t fromEnd) { return n >= fromEnd ? tail[n - fromEnd] : '\0'; };
  if (n >= 1 && at(1) == '\x1a') {
    if (at(2) == '\n') return at(3) == '\r' ? Ending::CrLfMark : Ending::LfMark;
    return Ending::Mark;
  }
  if (n >= 1 && at(1) == '\n') return at(2) == '\r' ? Ending::CrLf : Ending::Lf;
  return Ending::None;
}

int EndingBytes(Ending e) {
  switch (e) {
    case Ending::None:
      return 0;
    case Ending::Lf:
      return 1;
    case Ending::Mark:
      return 1;
    case Ending::CrLf:
      return 2;
    case Ending::LfMark:
      return 2;
    case Ending::CrLfMark:
      return 3;
  }
  return 0;
}

bool AppendHandle(const std::string& path, const std::string& handle, int* err) {
  int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    *err = errno;
    return false;
  }
  auto fail = [&](int e) {
    *err = e ? e : EIO;
    close(fd);
    return false;
  };
  struct stat sb;
  if (fstat(fd, &sb) != 0) return fail(errno);
  off_t size = sb.st_size;
  char tail[3];
  off_t tailLen = size < 3 ? size : 3;
  if (tailLen > 0 && pread(fd, tail, tailLen, size - tailLen) != tailLen) return fail(errno);
  Ending e = EndingOf(std::string(tail, static_cast<size_t>(tailLen)));
  off_t at = size - EndingBytes(e);
  std::string add = size == 0 ? handle + "\r\n" : "\r\n" + handle + "\r\n";
  // What is written is always longer than the line end it replaces, so nothing old stays behind.
  errno = 0;
  if (pwrite(fd, add.data(), add.size(), at) != static_cast<ssize_t>(add.size())) {
    // A full disk or a size limit may have let part of it out: put back the line end it
    // replaced and the old size, so the file is as the editor left it, not half a handle.
    int e = errno ? errno : ENOSPC;
    if (tailLen == 0 || pwrite(fd, tail, tailLen, size - tailLen) == tailLen) {
      if (ftruncate(fd, size) != 0) { /* the write's error is the one to tell */
      }
    }
    return fail(e);
  }
  if (close(fd) != 0) {
    *err = errno;
    return false;
  }
  return true;
}

bool WriteLine(ReaderContext* rc, FILE* f, const std::string& uploadPath, const std::string& line) {
  errno = 0;
  if (dostext::WriteDosLine(f, line)) return true;
  FileErrorPane(rc, uploadPath, errno ? errno : EIO);
  return false;
}

bool WriteQuote(ReaderContext* rc, FILE* f, const std::string& uploadPath, const Article* source,
                const std::string& prompt, bool withRuler) {
  std::vector<std::string> lines;
  int err = 0;
  if (!ReadArticleDosLines(source, &lines, &err)) {
    FileErrorPane(rc, source->logFile(), err);
    return false;
  }
  if (withRuler && !WriteLine(rc, f, uploadPath, FreeBoardRuler)) return false;
  for (const std::string& line : lines)
    if (!WriteLine(rc, f, uploadPath, withRuler ? line : prompt + line)) return false;
  return true;
}

size_t FieldRoom(const LinePane& pane) {
  const int room = pane.halfLeft + pane.halfRight - 3 - static_cast<int>(strlen(pane.prompt));
  return static_cast<size_t>(std::max(2, room));
}

int AskLine(ReaderContext* rc, const LinePane& layout, char* buffer, size_t capacity,
            std::string_view start) {
  SavedArea pane;
  // The pane in the middle of the screen; laid out again the same way after a size change.
  auto place = [&](int* row, int* column) {
    con::window(1, 1, rc->screenCols, rc->screenRows);
    int top = rc->screenRows / 2 - 1;
    int left = rc->screenCols / 2 - layout.halfLeft;
    pane.top = top;
    pane.left = left;
    pane.bottom = top + 2;
    pane.right = rc->screenCols / 2 + layout.halfRight;
    if (SaveWindow(rc, &pane) != 0) return false;
    MakeBorder(top, left, top + 2, rc->screenCols / 2 + layout.frameRight, layout.title,
               layout.footer ? layout.footer : PaneFooter);
    con::textattr(15);
    con::gotoxy(left + 2, top + 1);
    con::cputs(layout.prompt);
    *row = top + 1;
    *column = left + 2 + static_cast<int>(strlen(layout.prompt));
    return true;
  };
  int row = 0, column = 0;
  if (!place(&row, &column)) return -2;
  memset(buffer, 0, capacity);
  if (capacity > 0 && !start.empty()) memcpy(buffer, start.data(), std::min(start.size(), capacity - 1));
  int got = EditLine(rc, buffer, capacity, row, column, [&](int* r, int* c) { place(r, c); });
  RestoreWindow(&pane);
  return got < 0 ? -1 : got;
}

int AskTitle(ReaderContext* rc, char* buffer, size_t capacity) {
  return AskLine(rc, {"タイトル：", 33, 34, 34}, buffer, capacity);
}

bool RunCommand(ReaderContext* rc, const std::string& program, const std::string& cmdline) {
  if (IsBlank(program)) {
    // With no program set the interpreter would take the first file name for the program.
    NamedErrorPane(rc, command::InterpreterName(), "コマンドが指定されていません");
    return false;
  }
  con::_setcursortype(3);
  errno = 0;
  int status = con::runCommand(cmdline);
  int err = errno;
  con::_setcursortype(0);
  if (status == 0) return true;
  // The interpreter alone would not say which of the outside programs failed.
  std::string why = command::FailureText(status, err);
  std::string name = ProgramName(program);
  NamedErrorPane(rc, name.empty() ? command::InterpreterName() : name, why);
  return false;
}

bool ParseRecipient(const char* typed, size_t length, int* id) {
  std::string t(typed, length);
  for (char& c : t)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (t == "SYSOP") {
    *id = 0;
    return true;
  }
  // As "%d" reads: blanks, a sign, then at least one digit; the rest is not looked at.
  auto readInt = [](const char* p, long long* out) {
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    bool minus = false;
    if (*p == '+' || *p == '-') minus = *p++ == '-';
    if (*p < '0' || *p > '9') return false;
    long long v = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
      v = v * 10 + (*p - '0');
      if (v > 0x7fffffffLL) return false;  // no ID is that large
    }
    *out = minus ? -v : v;
    return true;
  };
  long long v = -1;
  if (!readInt(t.c_str(), &v)) {
    if (t.compare(0, 3, "ZNB") != 0 || !readInt(t.c_str() + 3, &v)) return false;
  }
  if (v < 0) return false;
  *id = static_cast<int>(v);
  return true;
}

bool FromBoardMenu(const ReaderContext* rc) {
  return rc->currentMenu && rc->currentMenu->kind == MenuKind::BoardMenu;
}

uint16_t KindKey(const ReaderContext* rc) {
  uint16_t k = rc->lastKey;
  if (k >= 'a' && k <= 'z') k = static_cast<uint16_t>(k - 'a' + 'A');
  return k;
}

void NoFreeNamePane(ReaderContext* rc, const std::string& lastName) {
  size_t slash = lastName.find_last_of('/');
  std::string base = slash == std::string::npos ? lastName : lastName.substr(slash + 1);
  NamedErrorPane(rc, base, "空き番号がありません");
}

bool WholeScreen::Save(ReaderContext* rc) {
  con::window(1, 1, rc->screenCols, rc->screenRows);
  ws_ = SavedArea{};
  saved_ = SaveWholeScreen(rc, &ws_) == 0;
  return saved_;
}

void WholeScreen::Restore() {
  if (!saved_) return;
  saved_ = false;
  RestoreWindow(&ws_);
}

void EditAndKeep(ReaderContext* rc, const Finish& f, WholeScreen* screen) {
  // Until the user says to use it, the file goes with a hang-up or termination; past here it
  // has been removed, kept by the user, or kept because nobody could be asked.
  struct Accepted {
    ~Accepted() { con::removeOnAbort(nullptr); }
  } accepted;
  if (editorfiles::Converting(rc)) {
    con::clrscr();
    switch (editorfiles::EditConverted(rc, f.uploadPath, f.program, f.command)) {
      case editorfiles::Edited::Failed:
        screen->Restore();
        return;
      case editorfiles::Edited::Unchanged: {
        int err = unlink(f.uploadPath.c_str()) == 0 ? 0 : errno;
        screen->Restore();
        if (err) FileErrorPane(rc, f.uploadPath, err);
        else editorfiles::RemovedUnchangedPane(rc, f.uploadPath);
        return;
      }
      case editorfiles::Edited::Changed:
        break;
    }
  } else {
    filestat::Status before, after;
    // The bytes as they go to the editor: a file system whose clock is too coarse to see a quick
    // save of the same size still shows the save in the bytes.
    std::string beforeBytes;
    int readErr = 0;
    bool haveBytes = dostext::ReadWholeFile(f.uploadPath, &beforeBytes, &readErr);
    if (!filestat::Get(f.uploadPath, &before)) {
      int err = errno;
      screen->Restore();
      FileErrorPane(rc, f.uploadPath, err);
      return;
    }
    con::clrscr();
    RunCommand(rc, f.program, f.command);
    if (!filestat::Get(f.uploadPath, &after)) {
      int err = errno;
      screen->Restore();
      FileErrorPane(rc, f.uploadPath, err);
      return;
    }
    std::string afterBytes;
    if (before == after && (!haveBytes || (dostext::ReadWholeFile(f.uploadPath, &afterBytes, &readErr) &&
                                           afterBytes == beforeBytes))) {
      // Not saved: nothing of the member's is in it.
      int err = unlink(f.uploadPath.c_str()) == 0 ? 0 : errno;
      screen->Restore();
      if (err) FileErrorPane(rc, f.uploadPath, err);
      else editorfiles::RemovedUnchangedPane(rc, f.uploadPath);
      return;
    }
  }
  screen->Restore();
  for (;;) {
    rc->lastKey = 0;
    if (AskYesNo(rc, f.question, " 使 用 す る ", " 削 除 す る ") == 1) {
      con::removeOnAbort(nullptr);
      break;
    }
    // No key answered: the question could not be shown. Keep what the member wrote.
    if (rc->lastKey == 0) return;
    if (rc->lastKey == KeyEsc && f.escAsksAgain) continue;
    if (unlink(f.uploadPath.c_str()) != 0) FileErrorPane(rc, f.uploadPath, errno);
    return;
  }
  if (rc->userHandle.empty()) return;
  if (AskYesNo(rc, " ハンドルの自動付加 ", " 付 加 す る ", " そ の ま ま ") != 1) return;
  int err = 0;
  if (!AppendHandle(f.uploadPath, rc->userHandle, &err)) FileErrorPane(rc, f.uploadPath, err);
}

void Discard(FILE** f, const std::string& path, WholeScreen* screen) {
  if (*f) fclose(*f);
  *f = nullptr;
  unlink(path.c_str());
  con::removeOnAbort(nullptr);
  screen->Restore();
}

bool CreateUpload(ReaderContext* rc, const std::function<std::string(int)>& nameFor, int last,
                  std::string* path, FILE** out, WholeScreen* screen) {
  int err = 0;
  if (CreateFirstFree(nameFor, last, path, out, &err)) {
    con::removeOnAbort(path->c_str());  // nothing of it is the user's yet
    return true;
  }
  screen->Restore();
  if (err == EEXIST) NoFreeNamePane(rc, *path);
  else FileErrorPane(rc, *path, err);
  return false;
}

void CloseAndEdit(ReaderContext* rc, FILE* f, const std::string& path, const Article* source, uint16_t kind,
                  bool escAsksAgain, WholeScreen* screen) {
  if (fclose(f) != 0) {
    int e = errno;
    FileErrorPane(rc, path, e);
    unlink(path.c_str());
    con::removeOnAbort(nullptr);
    screen->Restore();
    return;
  }
  Finish fin;
  fin.uploadPath = path;
  fin.program = rc->editorPath;
  fin.command =
      source ? editorfiles::EditSourceCommand(rc, source, path) : EditNewCommand(rc->editorPath, path);
  fin.question = kind == 'R' ? " レスポンスファイル " : " 書き込みファイル ";
  fin.escAsksAgain = escAsksAgain;
  EditAndKeep(rc, fin, screen);
}

}  // namespace upload
