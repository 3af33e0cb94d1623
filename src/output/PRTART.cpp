// P in the article viewer: the article is put on the print list, which the print run at the end
// of reading prints, edits or removes.
#include "output/PRTART.h"

#include <cerrno>
#include <vector>

#include "main/REVUVA.h"
#include "output/SAVEART.h"
#include "platform/DOSTEXT.h"
#include "platform/TEXT.h"
#include "screen/MENU.h"
#include "screen/WINDOW.h"

std::string PrintListPath(const ReaderContext* rc) { return rc->responsePath + "revuva.lst"; }

namespace {

void ShowFileError(ReaderContext* rc, const std::string& name, int err) {
  ErrorPane(rc, text::Format("%s : %s", text::ForDisplay(name).c_str(), text::ErrorText(err).c_str()).c_str());
}

}  // namespace

int PrintArticle(ReaderContext* rc) {
  ACB* a = static_cast<ACB*>(rc->selectedData);
  if (!a) return 0;
  KeepCallerState keep(rc);
  if (!SelectYesNo(rc, " 印 刷 処 理 ", " 印 刷 す る ", " キャンセル ")) return 0;

  // The text is read before the list is touched, so an unreadable log creates no list file.
  std::vector<std::string> lines;
  int err = 0;
  if (!dostext::ReadArticleDosLines(a, &lines, &err)) {
    ShowFileError(rc, a->logFile, err);
    return 0;
  }
  std::string list = PrintListPath(rc);
  ArticleAppender out;
  if (!out.open(list) || !out.append(lines)) {
    ShowFileError(rc, list, errno);
    return 0;
  }
  if (!out.close()) {
    ShowFileError(rc, list, errno);
    return 0;
  }
  a->flags |= ArticlePrinted;
  rc->flags |= FlagPrintList;
  return 0;
}
