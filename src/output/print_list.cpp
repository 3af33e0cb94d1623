// P in the article viewer: the article is put on the print list, which the print run at the end
// of reading prints, edits or removes.
#include "output/print_list.h"

#include <cerrno>
#include <vector>

#include "app/article_text.h"
#include "app/context.h"
#include "app/selection.h"
#include "output/save_articles.h"
#include "platform/dos_text.h"
#include "platform/text.h"
#include "screen/keep_screen_state.h"
#include "screen/menu.h"
#include "screen/panes.h"

std::string PrintListPath(const ReaderContext* rc) { return rc->responsePath + "revuva.lst"; }

namespace {}  // namespace

int AddToPrintList(ReaderContext* rc) {
  Article* a = SelectedArticle(rc);
  if (!a) return 0;
  // The question's menu sets the open menu, the selected data and the last key; the screen
  // that called sees its own again.
  KeepScreenState keep(rc, KeepMenu | KeepSelected | KeepLastKey);
  if (!AskYesNo(rc, " 印 刷 処 理 ", " 印 刷 す る ", " キャンセル ")) return 0;

  // The text is read before the list is touched, so an unreadable log creates no list file.
  std::vector<std::string> lines;
  int err = 0;
  if (!ReadArticleDosLines(a, &lines, &err)) {
    FileErrorPane(rc, a->logFile(), err);
    return 0;
  }
  std::string list = PrintListPath(rc);
  ArticleAppender out;
  if (!out.open(list) || !out.append(lines)) {
    FileErrorPane(rc, list, errno);
    return 0;
  }
  if (!out.close()) {
    FileErrorPane(rc, list, errno);
    return 0;
  }
  a->flags |= ArticlePrinted;
  rc->flags |= FlagPrintList;
  InformPane(rc, text::Format("印刷リストに追加しました -> %s", text::ForDisplay(list).c_str()).c_str());
  return 0;
}
