// S in the article viewer: every unread or marked article of every board appended to the save
// file, as its text stands in the log.
#include "output/save_articles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "app/article_text.h"
#include "app/context.h"
#include "platform/dos_text.h"
#include "platform/sjis.h"
#include "platform/text.h"
#include "screen/key_codes.h"
#include "screen/keep_screen_state.h"
#include "screen/menu.h"

ProgressPane::ProgressPane(ReaderContext* rc) {
  con::gettextinfo(&info_);
  con::window(1, 1, rc->screenCols, rc->screenRows);
  top_ = rc->screenRows / 2 - 1;
  left_ = rc->screenCols / 2 - 25;
  saved_.top = top_;
  saved_.left = left_;
  saved_.bottom = top_ + 3;
  saved_.right = rc->screenCols / 2 + 30;
  if (SaveWindow(rc, &saved_) != 0) {
    restoreConsole();
    return;
  }
  open_ = true;
  MakeBorder(top_, left_, top_ + 3, rc->screenCols / 2 + 28, nullptr, nullptr);
  con::textattr(3);
  con::gotoxy(left_ + 2, top_ + 1);
  con::cputs("処理ボード名    ：");
  con::gotoxy(left_ + 2, top_ + 2);
  con::cputs("アーティクル番号：");
  con::flush();  // the save runs without a key wait: the pane must show now
}

ProgressPane::~ProgressPane() { close(); }

void ProgressPane::close() {
  if (!open_) return;
  open_ = false;
  RestoreWindow(&saved_);
  restoreConsole();
}

void ProgressPane::restoreConsole() {
  con::window(info_.winleft, info_.wintop, info_.winright, info_.winbottom);
  con::textattr(info_.attribute);
  con::gotoxy(info_.curx, info_.cury);
}

void ProgressPane::board(const std::string& name) {
  if (!open_) return;
  std::string field = sjis::CutToBytesLeadIsTwo(name, 33);
  field.resize(33, ' ');
  con::textattr(15);
  con::gotoxy(left_ + 20, top_ + 1);
  con::cputsText(field.c_str());
  show();
}

void ProgressPane::article(int number, unsigned flags) {
  if (!open_) return;
  con::textattr((flags & ArticleMarked) ? 2 : (flags & ArticleAttention) ? 14 : 15);
  con::gotoxy(left_ + 20, top_ + 2);
  // Padded to the widest number shown so far: a mail's five digits must not leave their last
  // one beside the four of the board after it.
  std::string shown = text::Format("%-4d", number);
  numberWidth_ = std::max(numberWidth_, shown.size());
  shown.resize(numberWidth_, ' ');
  con::cputs(shown.c_str());
  show();
}

namespace {
constexpr int kShowEveryMs = 50;
}  // namespace

bool ProgressPane::showsNext() const { return open_ && con::flushDue(kShowEveryMs); }

void ProgressPane::show() { con::flushEvery(kShowEveryMs); }

namespace {

// The file already there, opened to append to it: never waiting on a pipe or socket (refused),
// a regular file, or a character device named as it is (SAVE_PATH=/dev/null to throw the text
// away), and through a link only a regular file of the user's own, so that a link planted under
// that name cannot send the text into another's file or onto a terminal. -1 with errno set.
int OpenForAppending(const std::string& path) {
  bool link = false;
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0 && errno == ELOOP) {
    link = true;
    fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC);
  }
  if (fd < 0) return -1;
  struct stat st;
  int err = 0;
  if (fstat(fd, &st) != 0) err = errno;
  else if (S_ISDIR(st.st_mode)) err = EISDIR;
  else if (!S_ISREG(st.st_mode) && (link || !S_ISCHR(st.st_mode))) err = EINVAL;
  else if (link && st.st_uid != geteuid()) err = EACCES;
  else if (fcntl(fd, F_SETFL, O_WRONLY | O_APPEND) != 0) err = errno;
  if (err == 0) return fd;
  ::close(fd);
  errno = err;
  return -1;
}

}  // namespace

ArticleAppender::~ArticleAppender() {
  if (fd_ < 0) return;
  flush();
  ::close(fd_);
  if (!made_.empty() && !written_) ::unlink(made_.c_str());
}

bool ArticleAppender::open(const std::string& path) {
  made_.clear();
  written_ = false;
  pending_.clear();
  pendingEnds_.clear();
  for (int tries = 0; tries < 2; ++tries) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
      made_ = path;
      return true;
    }
    if (errno != EEXIST) return false;
    fd_ = OpenForAppending(path);
    if (fd_ >= 0 || errno != ENOENT) return fd_ >= 0;
  }
  return false;
}

bool ArticleAppender::append(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    pending_ += line;
    pending_ += "\r\n";
  }
  return added();
}

bool ArticleAppender::appendArticle(std::string_view logBytes) {
  dostext::AppendDosText(logBytes, &pending_);
  return added();
}

bool ArticleAppender::added() {
  constexpr size_t kGathered = 64 * 1024;
  pendingEnds_.push_back(pending_.size());
  return pending_.size() < kGathered || flush();
}

bool ArticleAppender::flush() {
  size_t done = 0;
  int err = 0;
  while (done < pending_.size()) {
    ssize_t n = ::write(fd_, pending_.data() + done, pending_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      err = n < 0 ? errno : EIO;
      break;
    }
    done += static_cast<size_t>(n);
  }
  // The articles written whole stay; the part of the next one that went out goes again.
  size_t whole = 0;
  for (size_t end : pendingEnds_)
    if (end <= done) whole = end;
  if (whole > 0) written_ = true;
  if (err) cutOff(done - whole);
  pending_.clear();
  pendingEnds_.clear();
  errno = err;
  return err == 0;
}

// The size is taken now, not before each write: the file ends in that part whatever was
// appended to it or cut from it before (another program may append to it too). Only a regular
// file can be cut (a device has no end).
void ArticleAppender::cutOff(size_t bytes) {
  struct stat st;
  if (bytes == 0 || fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < static_cast<off_t>(bytes))
    return;
  if (ftruncate(fd_, st.st_size - static_cast<off_t>(bytes)) != 0) return;  // the write's error is told
}

bool ArticleAppender::close() {
  if (fd_ < 0) return true;
  // A failed write leaves the file to the destructor, which removes it when it made it for
  // nothing.
  if (!flush()) return false;
  int fd = fd_;
  fd_ = -1;
  return ::close(fd) == 0;
}

namespace {

bool Chosen(const Article* a) { return !(a->flags & ArticleRead) || (a->flags & ArticleMarked); }

// Where the articles go. savePath loses a final "/" and gets it back when it names a directory,
// so the setting reads the same afterwards. False (after the error pane) when it cannot be told.
bool SaveFileName(ReaderContext* rc, std::string* file) {
  std::string& path = rc->savePath;
  // "/" alone stays: without it the path would name nothing.
  if (path.size() > 1 && path.back() == '/') path.pop_back();
  if (path.empty()) {  // SAVE_PATH set empty: the current directory
    *file = "revuva.sav";
    return true;
  }
  struct stat st;
  if (stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      if (path.back() != '/') path += '/';
      *file = path + "revuva.sav";
    } else {
      *file = path;
    }
    return true;
  }
  if (errno == ENOENT) {
    *file = path;
    return true;
  }
  FileErrorPane(rc, path, errno);
  return false;
}

}  // namespace

int SaveUnreadArticles(ReaderContext* rc) {
  // The question's menu sets the open menu, the selected data and the last key; the screen
  // that called sees its own again.
  KeepScreenState keep(rc, KeepMenu | KeepSelected | KeepLastKey);
  if (!AskYesNo(rc, " 保 存 処 理 ", " 保 存 す る ", " キャンセル ")) return 0;
  std::string file;
  if (!SaveFileName(rc, &file)) return 0;

  ArticleAppender out;
  if (!out.open(file)) {
    FileErrorPane(rc, file, errno);
    return 0;
  }
  // The first failure: the file it names and its error.
  std::string failedName;
  int failedErr = 0;
  bool logFailed = false, saveFailed = false;
  int saved = 0;
  {
    ProgressPane pane(rc);
    if (!pane.open()) return 0;
    dostext::LogReader logs;
    // The articles gathered go out before the pane shows it has gone past them: a signal that
    // ends the reader then leaves them in the file, as a save of each at once did.
    auto writtenBeforeShown = [&] {
      if (pane.showsNext() && !out.flush()) {
        saveFailed = true;
        failedErr = errno;
      }
      return !saveFailed;
    };
    for (Board* b = rc->firstBoard; b && !logFailed && writtenBeforeShown(); b = b->next) {
      pane.board(b->name);
      for (Article* a = b->firstArticle; a; a = a->next) {
        if (!Chosen(a)) continue;
        if (!writtenBeforeShown()) break;
        pane.article(a->number, a->flags);
        int err = 0;
        std::string_view bytes;
        if (!ReadArticleBytes(logs, a, &bytes, &err)) {
          logFailed = true;
          failedName = a->logFile() ? a->logFile() : "";
          failedErr = err;
          break;
        }
        if (!out.appendArticle(bytes)) {
          saveFailed = true;
          failedErr = errno;
          break;
        }
        ++saved;
      }
    }
  }
  // The articles read before a log that could not be read stay saved: they go out now, and a
  // failure to write them comes first, as it would have had each gone out on its own.
  if (logFailed && !out.flush()) {
    saveFailed = true;
    failedErr = errno;
  }
  if (saveFailed) failedName = file;
  if (logFailed || saveFailed) {
    FileErrorPane(rc, failedName, failedErr);
    return 0;
  }
  if (!out.close()) {
    FileErrorPane(rc, file, errno);
    return 0;
  }
  InformPane(rc, text::Format("%d 件保存しました -> %s", saved, text::ForDisplay(file).c_str()).c_str());
  return 0;
}
