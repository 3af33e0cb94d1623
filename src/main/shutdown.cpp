// The end of a run: the records freed, the start screen put back, the terminal given back.
#include "main/shutdown.h"

#include "log/log_scanner.h"
#include "main/startup.h"
#include "app/context.h"
#include "platform/locale_copies.h"
#include "platform/text.h"
#include "screen/console.h"
#include "screen/panes.h"

int ShutDown(ReaderContext* rc) {
  con::_setcursortype(2);
  localecopy::RemoveAll();
  FreeBoards(rc);
  rc->currentBoard = nullptr;
  rc->currentArticle = nullptr;
  FreeAttentionList(rc->attentionList);
  rc->attentionList = nullptr;

  if (rc->startScreenSaved) {
    con::window(1, 1, rc->startTextInfo.screenwidth, rc->startTextInfo.screenheight);
    RestoreWindow(&rc->startScreen);
    con::gotoxy(rc->startTextInfo.curx, rc->startTextInfo.cury);
    rc->startScreenSaved = false;
  }
  // Leaving the alternate screen is what puts the user's screen back.
  text::FlushOut();
  con::endTerminal();
  // Errors printed during the analysis were on the alternate screen: show them again here.
  text::ReplayErrors();
  text::KeepErrors(false);
  text::Outf("%s ログ・リーダー終了\n", HostName);
  text::FlushOut();
  return 0;
}
