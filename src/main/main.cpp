// revuva: the offline reader of ZNB capture logs.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <new>

#include "log/listing.h"
#include "log/sort_boards.h"
#include "log/log_scanner.h"
#include "main/startup.h"
#include "app/context.h"
#include "model/exit_status.h"
#include "main/shutdown.h"
#include "output/export_mail.h"
#include "output/resume_file.h"
#include "platform/text.h"
#include "reader/board_menu.h"
#include "screen/console.h"
#include "screen/key_codes.h"
#include "screen/relayout.h"

namespace {

// The keys with which the end of reading was confirmed (" 終了しますか？ " answered yes).
bool EndsReading(uint16_t key) {
  return key == 'X' || key == 'Y' || key == '5' || key == KeyDown || key == KeyEnter;
}

int Run(ReaderContext& rc, int argc, char** argv) {
  ExtensionOptions ext;
  int code = StartUp(&rc, argc, argv, &ext);
  // --version and an unknown "--" option end before anything of the reader started.
  if (ext.version || !ext.unknown.empty()) return code;
  if (code != 0 || ext.help) {
    if (ext.list || ext.help || ext.exporting() || !ext.badOption.empty()) {
      FreeBoards(&rc);
      FreeAttentionList(rc.attentionList);
      rc.attentionList = nullptr;
      return code;
    }
    ShutDown(&rc);
    return code;
  }

  if (ext.list) {
    // A listing that could not be written says why, as --help and --version do.
    const int listed = SortChainAndPrintListing(&rc, stdout);
    if (listed != 0) text::Report("標準出力", listed);
    DropBoards(&rc);  // the process ends here
    FreeAttentionList(rc.attentionList);
    rc.attentionList = nullptr;
    return listed == 0 ? 0 : 1;
  }

  if (ext.exporting()) {
    MailExport request;
    request.format = ext.exportFormat == "maildir" ? MailFolderFormat::Maildir : MailFolderFormat::Mbox;
    request.dir = ext.exportDir;
    request.resumeFile = ext.resumeFile;
    int exported = ExportMailFolders(&rc, request);
    text::FlushOut();
    DropBoards(&rc);  // the process ends here
    FreeAttentionList(rc.attentionList);
    rc.attentionList = nullptr;
    return exported;
  }

  SortAndChainBoards(&rc);
  if (ApplyResumeFile(&rc) != 0) {
    // The resume file could not be read: nothing was shown yet, so give the terminal back as it
    // was and say so by the exit status.
    ShutDown(&rc);
    return exit_status::ResumeUnreadable;
  }

  text::FlushOut();
  con::enterFullScreen();
  // Page keys that move by the screen's height follow it when the terminal is resized.
  int rowsSeen = rc.screenRows;
  Relayout followHeight([&](ScreenState*) {
    if (rc.scrollLines == rowsSeen - 2) rc.scrollLines = rc.screenRows - 2;
    rowsSeen = rc.screenRows;
  });
  for (;;) {
    if (RunBoardMenu(&rc) < 0) break;
    if (EndsReading(rc.lastKey)) break;
  }
  ShutDown(&rc);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  text::InitLocale();
  // A write past the file-size limit must fail like any write error (and leave no half file),
  // not end the program.
  signal(SIGXFSZ, SIG_IGN);
  ReaderContext rc;
  try {
    return Run(rc, argc, argv);
  } catch (const std::bad_alloc&) {
    // Memory ran out where no screen could say so and go on (a limit set with ulimit -v, a
    // machine out of memory): the terminal is given back and the reason told, instead of an
    // abort with no word.
    con::endTerminal();
    text::ReplayErrors();
    text::Report("メモリー不足です", ENOMEM);
    return 1;
  }
}
