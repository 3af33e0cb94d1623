// Which article the viewer shows next: by number (9, 7) or along the threads (6, 4), asking
// before it leaves a thread and offering to end the board after its last one.
#include "reader/next_article.h"

#include <string>

#include "app/context.h"
#include "platform/text.h"
#include "screen/console.h"
#include "screen/key_codes.h"
#include "screen/menu.h"
#include "screen/panes.h"

namespace {

// Returns 1 with the article to show. Stay returns 0 with the article kept, and NextThread also
// returns 0 but with currentArticle null when the board is to end, so 0 alone does not tell the
// two apart.
int Choose(ReaderContext* rc, Article* x) {
  rc->currentArticle = x;
  return 1;
}

int Stay(ReaderContext* rc, Article* c) {
  rc->currentArticle = c;
  return 0;
}

bool IsRoot(const Article* a) { return a->flags & ArticleRoot; }

// The pane that shows the numbers passed while the next thread is looked for.
struct SearchPane {
  ReaderContext* rc;
  SavedArea saved;
  int row = 0, numberColumn = 0;

  bool open() {
    const int midRow = rc->screenRows / 2, midCol = rc->screenCols / 2;
    saved.top = midRow - 2;
    saved.left = midCol - 15;
    saved.bottom = midRow;
    saved.right = midCol + 17;
    if (SaveWindow(rc, &saved) != 0) return false;
    con::window(1, 1, rc->screenCols, rc->screenRows);
    MakeBorder(midRow - 2, midCol - 15, midRow, midCol + 16, nullptr, nullptr);
    row = midRow - 1;
    numberColumn = midCol + 7;
    con::textattr(15);
    con::gotoxy(midCol - 13, row);
    con::cputs("アーティクル番号：");
    return true;
  }
  void show(const Article* a) {
    con::textattr(15);
    con::gotoxy(numberColumn, row);
    // Padding to four places wipes the digits of a longer number shown before: 99 after 100 leaves
    // no stray 0.
    con::cputs(text::Format("%-4d", static_cast<int>(a->number)).c_str());
  }
  void close() {
    con::window(1, 1, rc->screenCols, rc->screenRows);
    RestoreWindow(&saved);
  }
};

int NextThread(ReaderContext* rc, Article* c) {
  SearchPane pane{rc, {}};
  if (!pane.open()) return Stay(rc, c);
  Article* root = c;
  // Climbing to the thread's root first means the scan also meets threads that begin between the
  // root and the current article: from article 15 in a thread rooted at 10, a root at 12 is found.
  // Replies passed on the way are only shown in the pane.
  while (!IsRoot(root) && root->threadPrev) {
    pane.show(root);
    root = root->threadPrev;
  }
  for (Article* p = root->next; p; p = p->next) {
    pane.show(p);
    if (IsRoot(p)) {
      pane.close();
      return Choose(rc, p);
    }
  }
  if (AskYesNo(rc, " 未読アーティクルはありません ", " このボードを終了する ", " キ ャ ン セ ル ")) {
    pane.close();
    rc->currentArticle = nullptr;
    return 0;
  }
  pane.close();
  // Cancelling gives 1 with the same article, unlike Stay.
  return Choose(rc, c);
}

}  // namespace

int MoveToNextArticle(ReaderContext* rc) {
  Article* c = rc->currentArticle;
  if (!c) return 0;
  switch (rc->lastKey) {
    case '9':
      if (c->next) return Choose(rc, c->next);
      ErrorPane(rc, "最後のアーティクルです");
      return Stay(rc, c);
    case '7':
      if (c->prev) return Choose(rc, c->prev);
      ErrorPane(rc, "先頭のアーティクルです");
      return Stay(rc, c);
    case KeyLeft:
    case KeyBS:
    case '4':
      // Only a root asks, since going back from it leaves the thread; a reply moves to threadPrev
      // at once.
      if (IsRoot(c) && !AskYesNo(rc, " 前の話題に移りますか？ ", nullptr, nullptr)) return Stay(rc, c);
      return Choose(rc, c->threadPrev);
    default:
      // A threadNext that is itself a root belongs to another thread, so it counts as the end of
      // this one.
      if (c->threadNext && !IsRoot(c->threadNext)) return Choose(rc, c->threadNext);
      if (!AskYesNo(rc, " 次の話題に進みますか？ ", nullptr, nullptr)) return Stay(rc, c);
      return NextThread(rc, c);
  }
}
