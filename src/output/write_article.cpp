// A new article or a response, written with the outside editor into an upload file of the
// response directory; and the log view (Shift+Enter), which opens the article's place in its log.
#include "output/write_article.h"

#include <cstdio>
#include <functional>
#include <string>

#include "app/context.h"
#include "app/selection.h"
#include "output/editor_files.h"
#include "output/upload_file.h"
#include "platform/text.h"
#include "screen/console.h"
#include "screen/key_codes.h"
#include "screen/keep_screen_state.h"

namespace {

// Where the sequence numbers of each name form end: the highest number that still fits the
// form's own width, or the eight-character names of the host side.
constexpr int LastResponse = 999;  // 0123_999
constexpr int LastEntry = 99999;   // ent99999
constexpr int LastNumbered = 999;  // freepost.999, up_text.999

void LogView(ReaderContext* rc, const Article* source) {
  // The copy is made (and any error about it shown) before the screen is cleared for the pager.
  std::string log = editorfiles::LogForOutside(rc, source->logFile());
  con::clrscr();
  std::string cmd =
      upload::ViewCommand(rc->pagerPath, rc->editorPath, log, editorfiles::ArticleLine(rc, source));
  upload::RunCommand(rc, upload::IsBlank(rc->pagerPath) ? rc->editorPath : rc->pagerPath, cmd);
}

// The first line of a new article whose title was left empty, when the article is being moved
// here from the board being read.
std::string MovedFromLine(const ReaderContext* rc, const Board* target, const Article* source) {
  if (!source || !rc->currentBoard || rc->currentBoard == target) return "";
  int from = 0;
  if (upload::BoardNumber(rc->currentBoard->name, &from))
    return text::Format("#%02d-%04d から移動 | %s", from, source->number,
                        std::string(source->title()).c_str());
  return text::Format(" %s - %d から移動 | ", rc->currentBoard->name.c_str(), source->number);
}

void Write(ReaderContext* rc, uint16_t kind, Board* target, Article* source, upload::WholeScreen* screen) {
  const std::string& prefix = rc->responsePath;
  int boardNo = 0;
  bool numbered = upload::BoardNumber(target->name, &boardNo);
  bool freePost = (target->flags & BoardFreePost) != 0;
  std::function<std::string(int)> nameFor;
  int last = LastNumbered;
  if (numbered && kind == 'R' && source) {
    nameFor = [&](int n) {
      return text::Format("%s%04d_%d.#%02d", prefix.c_str(), source->number, n, boardNo);
    };
    last = LastResponse;
  } else if (freePost) {
    nameFor = [&](int n) { return text::Format("%sfreepost.%03d", prefix.c_str(), n); };
  } else if (numbered) {
    nameFor = [&](int n) { return text::Format("%sent%d.#%02d", prefix.c_str(), n, boardNo); };
    last = LastEntry;
  } else {
    nameFor = [&](int n) { return text::Format("%sup_text.%03d", prefix.c_str(), n); };
  }

  std::string path;
  FILE* f = nullptr;
  if (!upload::CreateUpload(rc, nameFor, last, &path, &f, screen)) return;
  auto discard = [&] { upload::Discard(&f, path, screen); };

  if (kind == 'W') {
    char title[1024];
    int got = upload::AskTitle(rc, title, sizeof title);
    if (got < 0) return discard();
    std::string line =
        got > 0 ? std::string(title, static_cast<size_t>(got)) : MovedFromLine(rc, target, source);
    if (!upload::WriteLine(rc, f, path, line)) return discard();
  }
  if (source) {
    bool ruler = source->board && source->board->name == FreeBoardName;
    if (!upload::WriteQuote(rc, f, path, source, rc->quotePrompt, ruler)) return discard();
  }
  upload::CloseAndEdit(rc, f, path, source, kind, true, screen);
}

}  // namespace

int WriteNewArticle(ReaderContext* rc) {
  const uint16_t kind = upload::KindKey(rc);
  const bool logView = kind == (KeyShifted | KeyEnter);
  if (!logView && kind != 'R' && kind != 'W') return 0;

  Board* target = nullptr;
  Article* source = nullptr;
  if (upload::FromBoardMenu(rc)) {
    target = SelectedBoard(rc);
    // Only a popup over an open board quotes: at the top level currentArticle still names the
    // last article read, which a new article there must not carry.
    source = rc->currentBoard ? rc->currentArticle : nullptr;
  } else {
    source = SelectedArticle(rc);
    target = source ? source->board : nullptr;
  }
  if (!target || ((logView || kind == 'R') && !source)) return 0;

  // The questions' menus set the open menu, the selected data and the last key: the caller sees
  // its own menu and data again, and the key that asked for the writer.
  KeepScreenState keep(rc, KeepMenu | KeepSelected);
  keep.LeaveLastKey(kind);
  upload::WholeScreen screen;
  if (!screen.Save(rc)) return 0;
  if (logView) LogView(rc, source);
  else Write(rc, kind, target, source, &screen);
  screen.Restore();
  return 0;
}
