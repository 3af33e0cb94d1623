// The article browser loop.
#pragma once
#include <functional>
#include <vector>
struct Article;
struct MenuLine;
struct ReaderContext;

// recut, when given, cuts the article's lines again after a change of the screen's width and
// gives the new line that shows what `top` showed.
using RecutLines = std::function<MenuLine*(MenuLine* top)>;
int PageArticle(ReaderContext* rc, MenuLine* first, const RecutLines& recut = {});
void DrawArticleStatus(ReaderContext* rc);
// The status line and the page from `top`, as the viewer shows them (without search marks).
void PaintArticlePage(ReaderContext* rc, MenuLine* top);
MenuLine* SkipLines(MenuLine* line, int n);

// Bytes [from, to) of one screen line that the viewer shows in reverse video; `continued` when
// they are the rest of a match that the line before holds the start of (cut by the screen edge).
struct MatchSpan {
  int from = 0, to = 0;
  bool continued = false;
};
using LineMarks = std::vector<MatchSpan>;

// Set while search results are open: which bytes of an article the viewer marks, and where N
// goes once the article holds no further match.
class ArticleMarks {
 public:
  virtual ~ArticleMarks() = default;
  // One entry per screen line of the article as the viewer cuts it at `cols` columns.
  virtual std::vector<LineMarks> MarksOf(const Article* a, int cols) = 0;
  // The article N moves to after the last match of `a`; null when there is none.
  virtual Article* NextAfter(const Article* a) = 0;
};
void SetArticleMarks(ArticleMarks* marks);  // null: nothing marked, N does nothing
ArticleMarks* CurrentArticleMarks();
