// Saving the unread and marked articles to a file, and the progress pane saving shares with the
// resume file.
#pragma once
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

#include "screen/console.h"
#include "screen/panes.h"

struct ReaderContext;
struct Menu;
int SaveUnreadArticles(ReaderContext* rc);  // always 0

// The progress pane that saving and writing the resume file share: the board being worked on
// and the number of the article, over the middle of the screen. It puts the screen, the window
// and the text attribute back when it goes.
class ProgressPane {
 public:
  explicit ProgressPane(ReaderContext* rc);
  ~ProgressPane();
  bool open() const { return open_; }
  void close();  // puts the screen back (also done when the pane goes)
  // The board name in white, cut to 33 bytes at a character boundary and padded to 33 bytes, so
  // that a short name wipes out a longer one shown before it.
  void board(const std::string& name);
  // The number in the article's state colour: green marked, yellow attention, else white.
  void article(int number, unsigned flags);
  ProgressPane(const ProgressPane&) = delete;
  ProgressPane& operator=(const ProgressPane&) = delete;

 private:
  void restoreConsole();
  int top_ = 0, left_ = 0;
  size_t numberWidth_ = 4;
  bool open_ = false;
  SavedArea saved_;
  con::TextInfo info_{};
};

// A file that whole articles are appended to as DOS text (CR LF). Each article goes out in one
// piece, and one that cannot be written whole is cut off again, so the file never ends in half
// an article. Every call gives false with errno set on failure.
class ArticleAppender {
 public:
  ArticleAppender() = default;
  ~ArticleAppender();
  bool open(const std::string& path);
  bool append(const std::vector<std::string>& lines);
  bool close();
  ArticleAppender(const ArticleAppender&) = delete;
  ArticleAppender& operator=(const ArticleAppender&) = delete;

 private:
  int fd_ = -1;
  // A file this appender made and never got a whole article into is removed again when it is
  // not closed properly, so a failed save or print leaves no empty file behind.
  std::string made_;
  bool written_ = false;
};
