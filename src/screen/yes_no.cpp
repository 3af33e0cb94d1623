// The yes/no question: a framed menu of two lines with the question in its top frame row.
#include <cstring>

#include "screen/screen_state.h"
#include "screen/key_codes.h"
#include "screen/menu.h"

namespace {

const char* const YesNoHelpLines[] = {
    "",
    "　Home  　　　　：ボスが来た！",
    "  ！　　　　　　：Ｄｏｓ－Ｓｈｅｌｌの起動  ",
    "  ？、Help(End) ：ヘルプメッセージの表示",
    "",
    "  Ｑ、ESC 　　　：メニューの終了",
    "",
};
// The 7 is the number of entries in YesNoHelpLines, blank ones included; change both together.
const HelpText YesNoHelp = {7, YesNoHelpLines};

const MenuKey YesNoKeys[9] = {
    {KeyEsc, nullptr},   {'Q', nullptr}, {'Y', nullptr}, {'5', nullptr},      {0, nullptr},
    {KeyEnter, nullptr}, {'N', nullptr}, {0, nullptr},   {KeySpace, nullptr},
};

}  // namespace

// Returns 1 for yes and 0 for no; a null yesText or noText selects the built-in wording.
int AskYesNo(ScreenState* rc, const char* question, const char* yesText, const char* noText) {
  static const char footer[] = " ヘルプ：Help(End) ";
  static const char defaultYes[] = " Ｙ  ｅ  ｓ ";
  static const char defaultNo[] = " Ｎ　    ｏ ";
  // Width counts bytes, starting from the footer; the default texts are shorter than it, so they
  // go unmeasured. A 30-byte question gives 30 + 4 = 34.
  int width = static_cast<int>(strlen(footer));
  for (const char* s : {question, yesText, noText})
    if (s && static_cast<int>(strlen(s)) > width) width = static_cast<int>(strlen(s));
  width += 4;

  MenuLine yes, no;
  yes.text = yesText ? yesText : defaultYes;
  no.text = noText ? noText : defaultNo;
  for (MenuLine* l : {&yes, &no}) {
    l->flags = LineCentred;
    l->fg = 15;
    l->bg = 0;
    l->keyCount = 9;
    l->keys = YesNoKeys;
  }
  // Both lines live on this stack frame, so the links hold only until AskYesNo returns.
  yes.next = &no;
  no.prev = &yes;

  Menu md;
  md.kind = MenuKind::YesNo;
  md.flags = 0;
  md.lineCount = 2;
  md.top = rc->screenRows / 2 - 1;
  md.left = rc->screenCols / 2 - width / 2;
  // Repeats the centring with the current screen size; at 80 columns, width 34 gives left 40 - 17
  // = 23.
  md.relayout = [width](ScreenState* rc, Menu* md) {
    md->top = rc->screenRows / 2 - 1;
    md->left = rc->screenCols / 2 - width / 2;
  };
  md.height = 2;
  md.width = width;
  md.startIndex = 0;
  md.title = question;
  md.footer = footer;
  md.help = &YesNoHelp;
  md.firstLine = &yes;

  int result = RunMenu(rc, &md);
  // A negative result counts as no, whatever lastKey holds.
  if (result < 0) return 0;
  // Only Enter depends on the chosen line, where index 0 is yes.
  switch (rc->lastKey) {
    case KeyEnter:
      return result == 0 ? 1 : 0;
    case 'Y':
    case '5':
    case KeyDown:
      return 1;
    default:
      return 0;
  }
}
