// The jump list of the article viewer: the board's tree in a frame, to pick the next article.
#include "reader/jump_list.h"

#include <algorithm>
#include <cstring>

#include "app/context.h"
#include "app/selection.h"
#include "reader/tree_lines.h"
#include "screen/key_codes.h"
#include "screen/menu.h"

namespace {

const MenuKey kJumpKeys[4] = {
    {KeyEsc, nullptr},
    {'Q', nullptr},
    {'5', nullptr},
    {KeyEnter, nullptr},
};

const char* const kJumpHelpLines[] = {
    "",
    "  ↓、２　      ：ツリーのダウンスクロール  ",
    "  ↑、８　      ：ツリーのアップスクロール  ",
    "  ﾘﾀｰﾝ、５　　　：ツリーの決定",
    "",
    "　Home  　　　　：ボスが来た！",
    "  ！　　　　　　：Ｄｏｓ－Ｓｈｅｌｌの起動",
    "  ？、Help(End) ：ヘルプメッセージの表示",
    "  Ｑ、ｑ、ESC 　：メニューの終了",
    "",
};
const HelpText kJumpHelp{static_cast<int>(sizeof kJumpHelpLines / sizeof kJumpHelpLines[0]), kJumpHelpLines};

constexpr char kJumpTitle[] = " ジャンプ先アーティクル選択メニュー ";

}  // namespace

int RunJumpList(ReaderContext* rc) {
  Article* first = SelectedArticle(rc);
  if (!first) return -1;
  while (first->prev) first = first->prev;

  int count = 0;
  MenuLine* lines = BuildTreeLines(rc, first, &count);
  if (!lines) return -1;

  int longest = 0;
  for (MenuLine* l = lines; l; l = l->next) {
    l->keyCount = 4;
    l->keys = kJumpKeys;
    longest = std::max(longest, static_cast<int>(l->text.size()));
  }
  // The frame must be wide enough for its title, or the title would stand outside the saved
  // rectangle and stay on the screen after the list closes.
  const int titleFit = static_cast<int>(sizeof kJumpTitle - 1) - 2;

  Menu md;
  md.kind = MenuKind::JumpList;
  md.flags = 0;
  md.lineCount = count;
  auto place = [count, longest, titleFit](ScreenState* rc, Menu* md) {
    md->height = std::min(count, rc->screenRows - 4);
    md->width = std::min(std::max(longest, titleFit), rc->screenCols - 8);
    md->top = rc->screenRows / 2 - md->height / 2;
    md->left = rc->screenCols / 2 - md->width / 2;
  };
  place(rc, &md);
  md.relayout = place;
  md.startIndex = 0;
  md.titleAttr = 7;
  md.title = kJumpTitle;
  md.footer = nullptr;
  md.refresh = nullptr;
  md.afterAction = nullptr;
  md.help = &kJumpHelp;
  md.firstLine = lines;

  int r = RunMenu(rc, &md);
  int result = 0;
  if (r >= 0 && (rc->lastKey == KeyEnter || rc->lastKey == '5')) {
    rc->currentArticle = SelectedArticle(rc);
    result = 1;
  }
  FreeTreeLines(lines);
  return result;
}
