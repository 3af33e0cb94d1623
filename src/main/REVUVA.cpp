// revuva: the offline reader of ZNB capture logs.
#include <csignal>
#include <cstdio>

#include "log/CHAIN.h"
#include "log/LIST.h"
#include "log/ONEFILE.h"
#include "log/SORT.h"
#include "main/INIT.h"
#include "main/REVUVA.h"
#include "main/TERM.h"
#include "output/RESUME.h"
#include "platform/TEXT.h"
#include "reader/SELBNO.h"
#include "screen/CONSOLE.h"
#include "screen/GETK.h"

namespace {

void SortAndChain(ReaderContext* rc) {
  bool progress = AnalysisProgress();
  for (BCB* b = rc->firstBoard; b; b = b->next) {
    if (progress) text::Outf("%s : ソート中...\n", b->name.c_str());
    SortACB(&b->firstArticle, &b->lastArticle);
    if (progress) text::Outf("\n%s : チェイン中...\n", b->name.c_str());
    ChainACB(b->firstArticle);
    if (progress) text::Out("\n");
  }
}

// The keys with which the end of reading was confirmed (" 終了しますか？ " answered yes).
bool EndsReading(uint16_t key) {
  return key == 'X' || key == 'Y' || key == '5' || key == KeyDown || key == KeyEnter;
}

}  // namespace

int main(int argc, char** argv) {
  text::InitLocale();
  // A write past the file-size limit must fail like any write error (and leave no half file),
  // not end the program.
  signal(SIGXFSZ, SIG_IGN);
  ReaderContext rc;
  ExtensionOptions ext;
  int code = Init(&rc, argc, argv, &ext);
  if (code != 0 || ext.help) {
    if (ext.list || ext.help) {
      FreeBoards(&rc);
      FreeAttentionList(rc.attentionList);
      rc.attentionList = nullptr;
      return code;
    }
    Term(&rc);
    return code;
  }

  if (ext.list) {
    int listed = SortChainAndPrintListing(&rc, stdout);
    if (fflush(stdout) != 0) listed = 1;
    DropBoards(&rc);  // the process ends here
    FreeAttentionList(rc.attentionList);
    rc.attentionList = nullptr;
    return listed == 0 ? 0 : 1;
  }

  SortAndChain(&rc);
  if (CheckResume(&rc) != 0) {
    // The resume file could not be read: nothing was shown yet, so give the terminal back as it
    // was and say so by the exit status.
    Term(&rc);
    return 1;
  }

  text::FlushOut();
  con::enterFullScreen();
  for (;;) {
    if (SelectBoardNo(&rc) < 0) break;
    if (EndsReading(rc.lastKey)) break;
  }
  Term(&rc);
  return 0;
}
