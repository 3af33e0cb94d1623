// One line of Shift-JIS text edited in place: the title of an article, the recipient of a mail.
#include "screen/line_edit.h"

#include <cstring>
#include <string>

#include "platform/sjis.h"
#include "screen/screen_state.h"
#include "screen/console.h"
#include "screen/key_codes.h"
#include "screen/help.h"
#include "screen/keep_screen_state.h"
#include "screen/key_wait.h"
#include "screen/menu.h"
#include "screen/relayout.h"

namespace {

const char* const GetValueHelpLines[] = {
    "",
    "  リターン  ：入力の終了 ",
    "",
    "  INS       ：挿入／置換ﾓｰﾄﾞの切り替え ",
    "　Home  　　：ボスが来た！",
    "  Help(End) ：ヘルプメッセージの表示",
    "",
    "  ESC 　    ：入力の中止",
    "",
};
const HelpText GetValueHelp = {9, GetValueHelpLines};

bool PairAt(const char* t, int i, int length) {
  return i + 1 < length && sjis::IsLead(static_cast<unsigned char>(t[i])) &&
         sjis::IsTrail(static_cast<unsigned char>(t[i + 1]));
}

// Bytes of the character at i (0 at the end).
int CharSize(const char* t, int i, int length) {
  if (i >= length) return 0;
  return PairAt(t, i, length) ? 2 : 1;
}

struct Field {
  char* text;
  int row, column;
  int cols;

  // The console wraps text that runs past the screen's right edge; the cursor follows it.
  void place(int index) const {
    int x = column - 1 + index;
    int y = row;
    if (cols > 0) {
      y += x / cols;
      x %= cols;
    }
    con::gotoxy(x + 1, y);
  }
  void writeFrom(int index, int blanks) const {
    place(index);
    con::cputs(text + index);
    for (int i = 0; i < blanks; ++i) con::putch(' ');
  }
};

}  // namespace

int DoubleByteAroundCursor(const char* text, int cursor, int length) {
  if (length < 2) return 0;
  // Walk the characters from the start: a byte alone cannot tell a trail byte from a lead byte.
  int i = 0, last = -1;
  while (i < cursor && i < length) {
    last = i;
    i += CharSize(text, i, length);
  }
  int result = 0;
  if (cursor >= 2 && i == cursor && last == cursor - 2 && PairAt(text, last, length)) result |= 1;
  if (cursor >= 0 && cursor <= length - 2 && i == cursor && PairAt(text, cursor, length)) result |= 2;
  return result;
}

int EditLine(ScreenState* rc, char* text, size_t capacity, int row, int column,
             const std::function<void(int* row, int* column)>& relayout) {
  if (!text || capacity == 0) return -1;
  con::window(1, 1, rc->screenCols, rc->screenRows);
  int length = static_cast<int>(strnlen(text, capacity - 1));
  text[length] = '\0';
  const std::string start(text, static_cast<size_t>(length));  // the whole starting text, for Esc
  const int limit = static_cast<int>(capacity) - 1;            // bytes of text the buffer holds

  Field field{text, row, column, rc->screenCols};
  field.writeFrom(0, 0);
  int cursor = length;
  bool insert = true;
  auto modeCursor = [&insert]() { con::_setcursortype(insert ? 3 : 1); };
  modeCursor();
  Relayout again([&](ScreenState*) {
    if (relayout) relayout(&field.row, &field.column);
    field.cols = rc->screenCols;
    con::window(1, 1, rc->screenCols, rc->screenRows);
    field.writeFrom(0, 0);
    modeCursor();
  });

  for (;;) {
    field.place(cursor);
    uint16_t key = ReadKeyAt(rc);
    switch (key) {
      case KeyEnter:
      case KeyLF:
        con::_setcursortype(0);
        return length;
      case KeyEsc:
        con::_setcursortype(0);
        memcpy(text, start.data(), start.size());
        text[start.size()] = '\0';
        return -1;
      case KeyBS:
        if (cursor > 0 && length > 0) {
          int n = (DoubleByteAroundCursor(text, cursor, length) & 1) ? 2 : 1;
          memmove(text + cursor - n, text + cursor, static_cast<size_t>(length - cursor + 1));
          cursor -= n;
          length -= n;
          field.writeFrom(cursor, n);
        }
        continue;
      case KeyDel:
        if (cursor < length) {
          int n = (DoubleByteAroundCursor(text, cursor, length) & 2) ? 2 : 1;
          memmove(text + cursor, text + cursor + n, static_cast<size_t>(length - cursor - n + 1));
          length -= n;
          field.writeFrom(cursor, n);
        }
        continue;
      case KeyLeft:
        if (cursor > 0) cursor -= (DoubleByteAroundCursor(text, cursor, length) & 1) ? 2 : 1;
        continue;
      case KeyRight:
        if (cursor < length) cursor += (DoubleByteAroundCursor(text, cursor, length) & 2) ? 2 : 1;
        continue;
      case KeyIns:
        insert = !insert;
        modeCursor();
        continue;
      case KeyHome:
        ShowBossScreen(rc);
        modeCursor();
        continue;
      case KeyEnd: {
        con::_setcursortype(0);
        con::TextInfo ti;
        con::gettextinfo(&ti);
        {
          KeepScreenState keep(rc, KeepMenu | KeepListPlace);
          rc->menuTop = ti.wintop;
          rc->menuLeft = ti.winleft;
          con::window(1, 1, rc->screenCols, rc->screenRows);
          ShowHelp(rc, &GetValueHelp);
          con::window(ti.winleft, ti.wintop, ti.winright, ti.winbottom);
        }
        modeCursor();
        continue;
      }
      default:
        break;
    }
    if (key > 0xFF || key == 0) continue;  // function keys, cursor keys and the rest of the block

    char typed[2] = {static_cast<char>(key), 0};
    int n = 1;
    if (sjis::IsLead(key)) {
      int trail = con::getch();                                           // the second byte follows at once
      if (!sjis::IsTrail(static_cast<unsigned>(trail) & 0xFF)) continue;  // no character to be made
      typed[1] = static_cast<char>(trail);
      n = 2;
    }
    // Overwrite takes whole characters at the cursor, as many as the new one covers.
    int replaced = 0;
    if (!insert) {
      while (replaced < n && cursor + replaced < length)
        replaced += CharSize(text, cursor + replaced, length);
    }
    int newLength = length - replaced + n;
    if (newLength > limit) continue;  // the buffer is full: the character is refused
    memmove(text + cursor + n, text + cursor + replaced, static_cast<size_t>(length - cursor - replaced + 1));
    memcpy(text + cursor, typed, static_cast<size_t>(n));
    int blanks = length > newLength ? length - newLength : 0;
    length = newLength;
    field.writeFrom(cursor, blanks);
    cursor += n;
  }
}
