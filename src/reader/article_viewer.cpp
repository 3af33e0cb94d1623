// The article viewer: reads an article's text back from its log, cuts it into screen lines,
// runs the browser loop and carries out the command the reader left it with.
#include "reader/article_viewer.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <string>
#include <string_view>

#include "app/article_text.h"
#include "app/context.h"
#include "app/selection.h"
#include "output/write_article.h"
#include "output/write_mail.h"
#include "output/print_list.h"
#include "output/save_articles.h"
#include "platform/dos_text.h"
#include "platform/memory.h"
#include "platform/sjis.h"
#include "platform/text.h"
#include "reader/article_pager.h"
#include "reader/jump_list.h"
#include "reader/next_article.h"
#include "reader/board_menu.h"
#include "reader/search.h"
#include "screen/console.h"
#include "screen/key_codes.h"
#include "screen/menu.h"
#include "screen/panes.h"
#include "screen/relayout.h"

namespace {

constexpr uint8_t kTextColor = 15;
constexpr uint8_t kAttentionColor = 14;
constexpr uint8_t kEndLineColor = 0x30;  // on background 0: black on cyan

// A match must begin on a character boundary, so that the trail byte of one character and the
// lead byte of the next never count as a match.
bool ContainsOnBoundary(std::string_view text, std::string_view word) {
  if (word.empty() || word.size() > text.size()) return false;
  const size_t last = text.size() - word.size();
  for (size_t i = 0; i <= last; i += sjis::CharLength(text, i))
    if (text.compare(i, word.size(), word) == 0) return true;
  return false;
}

bool HoldsAttention(const ReaderContext* rc, std::string_view text) {
  if (!(rc->flags & FlagAttention)) return false;
  // The screen shows a line up to a NUL byte; a word after it is not there to be seen.
  text = text.substr(0, text.find('\0'));
  for (const AttentionNode* n = rc->attentionList; n; n = n->next)
    if (ContainsOnBoundary(text, n->text)) return true;
  return false;
}

// Appends a line after `last` (or makes it the first); NULL after the error pane.
MenuLine* AddArticleLine(ReaderContext* rc, Article* a, MenuLine** first, MenuLine* last,
                         std::string_view text) {
  MenuLine* line = nullptr;
  if (mem::Available(sizeof(MenuLine) + text.size())) {
    try {
      line = new MenuLine;
      line->text.assign(text);
    } catch (const std::bad_alloc&) {
      delete line;
      line = nullptr;
    }
  }
  if (!line) {
    ErrorPane(rc, "メモリー不足（行データ作成）");
    return nullptr;
  }
  line->flags = 0;
  line->fg = HoldsAttention(rc, text) ? kAttentionColor : kTextColor;
  line->bg = 0;
  line->data = a;
  line->prev = last;
  if (last) last->next = line;
  else *first = line;
  return line;
}

// The bytes of the next screen line taken from the front of `rest`: screenCols bytes, one less
// when a double-byte character would straddle the right edge.
size_t PieceLength(std::string_view rest, size_t cols) {
  size_t i = 0;
  while (i < cols) {
    size_t n = sjis::CharLength(rest, i);
    if (i + n > cols) break;
    i += n;
  }
  return i;
}

std::string EndOfArticleLine(int cols) {
  std::string line(cols > 0 ? cols : 0, '-');
  static constexpr char kText[] = "  End of Article  ";
  constexpr size_t kLen = sizeof kText - 1;
  int at = cols / 2 - 9;
  if (at < 0) at = 0;
  for (size_t i = 0; i < kLen && at + i < line.size(); ++i) line[at + i] = kText[i];
  return line;
}

void ToggleMark(Article* a) {
  if (a->flags & ArticleMarked) {
    a->flags &= ~ArticleMarked;
    bool anyMarked = false;
    for (const Article* p = a->board ? a->board->firstArticle : nullptr; p; p = p->next)
      if (p->flags & ArticleMarked) {
        anyMarked = true;
        break;
      }
    if (a->board && !anyMarked) a->board->flags &= ~BoardMarked;
  } else {
    a->flags |= ArticleMarked;
    if (a->board) a->board->flags |= BoardMarked;
  }
}

}  // namespace

void FreeArticleLines(MenuLine* first) {
  while (first) {
    MenuLine* next = first->next;
    delete first;
    first = next;
  }
}

MenuLine* ReadArticleLines(Article* a, ReaderContext* rc, std::vector<size_t>* starts) {
  if (!mem::Available(a->length + 255)) {
    ErrorPane(rc, "メモリ領域不足です（アーティクル表示領域）");
    return nullptr;
  }
  std::string bytes;
  int err = 0;
  bool ok;
  try {
    ok = ReadArticleBytes(a, &bytes, &err);
  } catch (const std::bad_alloc&) {
    ErrorPane(rc, "メモリ領域不足です（アーティクル表示領域）");
    return nullptr;
  }
  if (!ok) {
    // The log changed or went away since it was analysed.
    FileErrorPane(rc, a->logFile() ? a->logFile() : "", err ? err : EIO);
    return nullptr;
  }

  const size_t cols = rc->screenCols > 0 ? static_cast<size_t>(rc->screenCols) : 80;
  MenuLine* first = nullptr;
  MenuLine* last = nullptr;
  std::string_view all(bytes);
  if (starts) starts->clear();
  auto add = [&](std::string_view piece) {
    last = AddArticleLine(rc, a, &first, last, piece);
    if (starts && last) starts->push_back(static_cast<size_t>(piece.data() - all.data()));
    return last != nullptr;
  };

  size_t pos = 0;
  while (pos < all.size()) {
    size_t lf = all.find('\n', pos);
    size_t end = lf == std::string_view::npos ? all.size() : lf + 1;
    std::string_view line = all.substr(pos, end - pos);
    pos = end;
    // Only the line end that is there goes: CR LF, LF, or a CR left at the very end.
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    while (line.size() >= cols) {
      size_t n = PieceLength(line, cols);
      if (!add(line.substr(0, n))) {
        FreeArticleLines(first);
        return nullptr;
      }
      line.remove_prefix(n);
    }
    if (!add(line)) {
      FreeArticleLines(first);
      return nullptr;
    }
  }
  std::string endLine = EndOfArticleLine(static_cast<int>(cols));
  last = AddArticleLine(rc, a, &first, last, endLine);
  if (!last) {
    FreeArticleLines(first);
    return nullptr;
  }
  if (starts) starts->push_back(all.size() + 1);
  last->fg = kEndLineColor;
  last->bg = 0;
  return first;
}

int ViewArticle(ReaderContext* rc) {
  Article* a = SelectedArticle(rc);
  rc->currentArticle = a;
  if (!a) return ViewerNotOpened;
  // Every call out of here may leave currentMenu on a menu that has closed; the writers read
  // it, so it is put back to the screen that opened the viewer after each of them.
  Menu* opener = rc->currentMenu;

  SavedArea screen;
  if (SaveWholeScreen(rc, &screen) != 0) return ViewerNotOpened;

  std::vector<size_t> starts;
  MenuLine* lines = ReadArticleLines(a, rc, &starts);
  int cutWidth = rc->screenCols;
  // A change of the screen's width: the article cut again, the top line the one that holds
  // what the old top line began with.
  auto recut = [&](MenuLine* top) -> MenuLine* {
    size_t index = 0;
    for (MenuLine* l = lines; l && l != top; l = l->next) ++index;
    const size_t at = index < starts.size() ? starts[index] : 0;
    std::vector<size_t> again;
    MenuLine* cut = ReadArticleLines(a, rc, &again);
    if (!cut) return nullptr;
    FreeArticleLines(lines);
    lines = cut;
    cutWidth = rc->screenCols;
    starts = std::move(again);
    size_t k = static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), at) - starts.begin());
    return SkipLines(lines, k > 0 ? static_cast<int>(k - 1) : 0);
  };
  if (!lines) {
    // The error pane has said why; the tree comes back, and a resume replay that cannot reach
    // its article ends here instead of trying again.
    rc->flags &= ~FlagResume;
    con::window(1, 1, rc->screenCols, rc->screenRows);
    RestoreWindow(&screen);
    return 0;
  }

  // While something opened from here is open (the popup, the jump list, a question, a pane),
  // a size change paints the article behind it, as it will show when that closes; while the
  // page is open it follows the size itself.
  bool paging = false;
  Relayout behind([&](ScreenState*) {
    if (paging || !lines) return;
    if (cutWidth != rc->screenCols) recut(lines);
    PaintArticlePage(rc, lines);
  });

  int result = 0;
  for (;;) {
    // The size may have changed while no page was open to follow it (the editor, a pane, the
    // board popup): the lines are cut again for the width of now before they show.
    if (cutWidth != rc->screenCols) recut(lines);
    paging = true;
    PageArticle(rc, lines, recut);
    paging = false;
    a->flags |= ArticleRead;
    const uint16_t key = rc->lastKey;
    bool load = false;
    bool done = false;
    switch (key) {
      case KeyBS:
      case '4':
      case KeyLeft:
      case KeyEnter:
      case '5':
      case '6':
      case KeyRight:
      case '7':
      case '9':
        rc->currentArticle = a;
        MoveToNextArticle(rc);
        rc->currentMenu = opener;
        load = true;
        break;
      case KeyEsc:
      case 'Q':
      case 'X':
        result = 0;
        done = true;
        break;
      case 'B':
        rc->selectedData = a;
        RunBoardMenu(rc);
        rc->selectedData = a;
        rc->currentArticle = a;
        rc->currentMenu = opener;
        if (rc->flags & FlagResume) {
          result = 0;
          done = true;
        }
        break;
      case 'J':
        rc->selectedData = a;
        if (RunJumpList(rc) != 1 || !rc->currentArticle) rc->currentArticle = a;
        rc->currentMenu = opener;
        load = true;
        break;
      case 'M':
        ToggleMark(a);
        break;
      case 'P':
        rc->selectedData = a;
        AddToPrintList(rc);
        rc->currentMenu = opener;
        break;
      case 'R':
      case 'W':
        rc->selectedData = a;
        if (a->board && (a->board->flags & BoardMail)) WriteMailReply(rc);
        else WriteNewArticle(rc);
        rc->currentMenu = opener;
        break;
      case 'S': {
        const uint16_t kept = a->flags;
        a->flags |= ArticleMarked;
        rc->selectedData = a;
        SaveUnreadArticles(rc);
        a->flags = kept;
        rc->currentMenu = opener;
        break;
      }
      case 'N':
        // Past the last match of this article: the next search result.
        if (ArticleMarks* marks = CurrentArticleMarks()) {
          if (Article* next = marks->NextAfter(a)) {
            rc->currentArticle = next;
            load = true;
          } else {
            InformPane(rc, "これより後に一致するアーティクルはありません");
          }
        }
        break;
      case '/':
        rc->selectedData = a;
        SearchFromArticle(rc);
        rc->selectedData = a;
        rc->currentMenu = opener;
        if (rc->flags & FlagResume) {
          result = 0;
          done = true;
        }
        break;
      case KeyEnter | KeyShifted:
        // The log view: the article's own place in its log, in the pager.
        rc->selectedData = a;
        WriteNewArticle(rc);
        rc->currentMenu = opener;
        break;
      default:
        break;
    }
    if (done) break;
    if (!load) {
      rc->currentArticle = a;
      continue;
    }
    if (!rc->currentArticle) {
      con::window(1, 1, rc->screenCols, rc->screenRows);
      con::normvideo();
      con::clrscr();
      result = -1;
      break;
    }
    a = rc->currentArticle;
    FreeArticleLines(lines);
    lines = nullptr;  // the reader of the next one may show a pane: nothing to paint meanwhile
    lines = ReadArticleLines(a, rc, &starts);
    cutWidth = rc->screenCols;
    if (!lines) {
      // The article moved to could not be read back: its pane has been shown, and the tree
      // comes back rather than the board menu.
      rc->flags &= ~FlagResume;
      result = 0;
      break;
    }
  }
  FreeArticleLines(lines);
  con::window(1, 1, rc->screenCols, rc->screenRows);
  RestoreWindow(&screen);
  return result;
}
