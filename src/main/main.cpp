// revuva: the offline reader of ZNB capture logs.
#include <csignal>
#include <cstdio>

#include "log/listing.h"
#include "log/sort_boards.h"
#include "log/log_scanner.h"
#include "main/startup.h"
#include "app/context.h"
#include "main/shutdown.h"
#include "output/resume_file.h"
#include "platform/text.h"
#include "reader/board_menu.h"
#include "screen/console.h"
#include "screen/key_codes.h"

namespace {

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
  int code = StartUp(&rc, argc, argv, &ext);
  if (code != 0 || ext.help) {
    if (ext.list || ext.help) {
      FreeBoards(&rc);
      FreeAttentionList(rc.attentionList);
      rc.attentionList = nullptr;
      return code;
    }
    ShutDown(&rc);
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

  SortAndChainBoards(&rc);
  if (ApplyResumeFile(&rc) != 0) {
    // The resume file could not be read: nothing was shown yet, so give the terminal back as it
    // was and say so by the exit status.
    ShutDown(&rc);
    return 1;
  }

  text::FlushOut();
  con::enterFullScreen();
  for (;;) {
    if (RunBoardMenu(&rc) < 0) break;
    if (EndsReading(rc.lastKey)) break;
  }
  ShutDown(&rc);
  return 0;
}
