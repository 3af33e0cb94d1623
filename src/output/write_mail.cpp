// A mail reply, or a new mail to an ID the user types, written with the outside editor into an
// upload file of the response directory.
#include "output/write_mail.h"

#include <cstdio>
#include <string>

#include "app/context.h"
#include "app/selection.h"
#include "output/upload_file.h"
#include "platform/text.h"
#include "screen/panes.h"
#include "screen/keep_screen_state.h"

namespace {

constexpr int LastMailNumber = 99;  // mal01234.#99: the extension holds two digits

// Asks for the recipient until a valid ID is typed; false when the user gave up (Esc or an
// empty line) or the pane could not be shown.
bool AskRecipient(ReaderContext* rc, int* id) {
  for (;;) {
    char typed[1024];
    int got = upload::AskLine(rc, {"送り先ＩＤ（ＩＤ番号）：", 23, 25, 24}, typed, sizeof typed);
    if (got <= 0) return false;
    if (upload::ParseRecipient(typed, static_cast<size_t>(got), id)) return true;
    ErrorPane(rc, "  ＩＤ番号が誤りです。正しい数値を入力して下さい  ");
  }
}

void Write(ReaderContext* rc, uint16_t kind, Article* source, int id, upload::WholeScreen* screen) {
  const std::string& prefix = rc->responsePath;
  std::string path;
  FILE* f = nullptr;
  auto nameFor = [&](int n) { return text::Format("%smal%05d.#%02d", prefix.c_str(), id, n); };
  if (!upload::CreateUpload(rc, nameFor, LastMailNumber, &path, &f, screen)) return;
  auto discard = [&] { upload::Discard(&f, path, screen); };

  if (kind == 'W') {
    char title[1024];
    int got = upload::AskTitle(rc, title, sizeof title);
    if (got < 0) return discard();
    if (!upload::WriteLine(rc, f, path, std::string(title, static_cast<size_t>(got)))) return discard();
  } else if (source) {
    if (!upload::WriteLine(rc, f, path, "Re:" + std::string(source->title()))) return discard();
  }
  if (source && !upload::WriteQuote(rc, f, path, source, rc->quotePrompt, false)) return discard();
  upload::CloseAndEdit(rc, f, path, source, kind, false, screen);
}

}  // namespace

int WriteMailReply(ReaderContext* rc) {
  const uint16_t kind = upload::KindKey(rc);
  const bool fromBoardMenu = upload::FromBoardMenu(rc);
  Article* source = fromBoardMenu ? nullptr : SelectedArticle(rc);
  if (!fromBoardMenu && !source) return 0;

  // The questions' menus set the open menu, the selected data and the last key: the caller sees
  // its own menu and data again, and the key that asked for the writer.
  KeepScreenState keep(rc, KeepMenu | KeepSelected);
  keep.LeaveLastKey(kind);
  upload::WholeScreen screen;
  if (!screen.Save(rc)) return 0;
  int id = fromBoardMenu ? 0 : source->number;
  if (!fromBoardMenu || AskRecipient(rc, &id)) Write(rc, kind, source, id, &screen);
  screen.Restore();
  return 0;
}
