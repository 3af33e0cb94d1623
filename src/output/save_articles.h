// Saving the unread and marked articles to a file, and the progress pane saving shares with the
// resume file.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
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
  // Whether the next board or article is drawn on the terminal (it is every 50 ms): what the
  // pane went past must be in the file by then.
  bool showsNext() const;
  ProgressPane(const ProgressPane&) = delete;
  ProgressPane& operator=(const ProgressPane&) = delete;

 private:
  void restoreConsole();
  void show();
  int top_ = 0, left_ = 0;
  size_t numberWidth_ = 4;
  bool open_ = false;
  SavedArea saved_;
  con::TextInfo info_{};
};

// A file that whole articles are appended to as DOS text (CR LF). Articles are gathered and
// written some 64 KB at a time (a save run of a year of logs is hundreds of thousands of
// articles), and what part of an article reached the file before a write failed is cut off
// again, so the file never ends in half an article: the articles before it stay. Every call
// gives false with errno set on failure; an article given to append is in the file only once
// flush or close succeeded.
class ArticleAppender {
 public:
  ArticleAppender() = default;
  ~ArticleAppender();  // writes what is gathered
  bool open(const std::string& path);
  bool append(const std::vector<std::string>& lines);
  // An article's bytes as its log holds them, written as the DOS text lines they make.
  bool appendArticle(std::string_view logBytes);
  bool flush();  // what is gathered, into the file
  bool close();
  ArticleAppender(const ArticleAppender&) = delete;
  ArticleAppender& operator=(const ArticleAppender&) = delete;

 private:
  bool added();
  void cutOff(size_t bytes);
  int fd_ = -1;
  std::string pending_;              // whole articles not written yet
  std::vector<size_t> pendingEnds_;  // where each of them ends in pending_
  // A file this appender made and never got a whole article into is removed again when it is
  // not closed properly, so a failed save or print leaves no empty file behind.
  std::string made_;
  bool written_ = false;
};
