// The selection menu that runs every list of the reader: full-screen lists, framed boxes and the
// display-only help panes.
#include "screen/menu.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/sjis.h"
#include "screen/screen_state.h"
#include "screen/console.h"
#include "screen/key_codes.h"
#include "screen/help.h"
#include "screen/keep_screen_state.h"
#include "screen/key_wait.h"
#include "screen/relayout.h"

namespace {

int NormalAttr(const MenuLine* line) { return (line->bg << 4) | line->fg; }
int HighlightAttr(const MenuLine* line) { return 0x70 | line->fg; }

struct ListArea {
  int top, left;  // absolute first row and column of the list
};

void ListWindow(const Menu* md, const ListArea& a) {
  con::window(a.left, a.top, a.left + md->width - 1, a.top + md->height - 1);
}

MenuLine* LineAt(Menu* md, int index) {
  MenuLine* line = md->firstLine;
  for (int i = 0; i < index && line && line->next; ++i) line = line->next;
  return line;
}

// Clears the list window and paints the lines from startIndex on; that line becomes current.
void PaintFromStart(Menu* md) {
  con::normvideo();
  con::clrscr();
  MenuLine* line = LineAt(md, md->startIndex);
  md->currentLine = line;
  for (int row = 0; row < md->height && line; ++row, line = line->next)
    PaintMenuRow(md, line, row, NormalAttr(line));
}

// The text of the line before the whole row, at a character boundary: a title wider than the
// screen must not wrap onto the list.
std::string CutToWidth(const char* s, int width) {
  return sjis::CutToBytes(s ? s : "", width > 0 ? width : 0);
}

bool IsCharKey(uint16_t key) { return key >= 1 && key <= 255; }

// Keeps currentMenu, menuTop and menuLeft across a call out of the menu; what is called opens
// its lists where this menu's list is.
struct CallOut : KeepScreenState {
  CallOut(ScreenState* r, const ListArea& a) : KeepScreenState(r, KeepMenu | KeepListPlace) {
    r->menuTop = a.top;
    r->menuLeft = a.left;
  }
};

}  // namespace

void PaintMenuRow(Menu* md, MenuLine* line, int row, int attr) {
  const int width = md->width;
  if (width <= 0) return;
  std::string cells(static_cast<size_t>(width), ' ');
  const std::string& t = line->text;
  int offset = 0;
  if (line->flags & LineCentred) {
    offset = (width - 1) / 2 - static_cast<int>(t.size()) / 2;
    if (offset < 0) offset = 0;
  }
  for (size_t i = 0; i < t.size() && offset + static_cast<int>(i) < width; ++i) {
    char c = t[i];
    cells[offset + i] = c == '\0' ? ' ' : c;
  }
  // A double-byte character that would be cut by the row's end shows as a blank. Walk the
  // characters from the start so that a trail byte in the lead range is not taken for a lead.
  // Not one of the sjis:: cuts: the row keeps its width, a blank standing in for the lead byte.
  for (int i = 0; i < width;) {
    if (sjis::IsLead(static_cast<unsigned char>(cells[i]))) {
      if (i == width - 1) {
        cells[i] = ' ';
        break;
      }
      i += 2;
    } else {
      ++i;
    }
  }
  bool scroll = con::wscroll();
  con::setwscroll(false);
  con::textattr(attr);
  con::gotoxy(1, row + 1);
  con::cputsText(cells.c_str());
  con::setwscroll(scroll);
}

namespace {

// Saves what the menu covers and paints its frame (a framed menu) or its title (a full-screen
// one); the list area is where its lines go. False when the rectangle could not be saved.
bool OpenMenu(ScreenState* rc, Menu* md, ListArea* area) {
  const int rows = rc->screenRows, cols = rc->screenCols;
  con::window(1, 1, cols, rows);
  if (md->flags & MenuFullScreen) {
    if (SaveWholeScreen(rc, &md->saved) != 0) return false;
    md->height = rows;
    md->width = cols;
    *area = {1, 1};
    if (md->title) {
      con::window(1, 1, cols, rows);
      con::textattr(md->titleAttr);
      con::gotoxy(1, 1);
      con::clreol();
      bool scroll = con::wscroll();
      con::setwscroll(false);
      con::cputsText(CutToWidth(md->title, cols).c_str());
      con::setwscroll(scroll);
      area->top = 2;
      md->height -= 1;
    }
  } else {
    md->saved.top = md->top - 1;
    md->saved.bottom = md->top + md->height;
    md->saved.left = md->left - 3;
    md->saved.right = md->left + md->width + 2 + (md->width % 2 != 0 ? 1 : 0);
    if (SaveWindow(rc, &md->saved) != 0) return false;
    MakeBorder(md->saved.top, md->saved.left + 1, md->saved.bottom, md->saved.right - 1, md->title,
               md->footer);
    *area = {md->top, md->left};
  }
  return true;
}

// A framed menu without its own placing, after a size change: moved up and left as far as it
// must to stay on the screen, and cut to it.
void KeepInside(const ScreenState* rc, Menu* md) {
  md->height = std::min(md->height, rc->screenRows - 2);
  md->width = std::min(md->width, rc->screenCols - 6);
  if (md->top + md->height > rc->screenRows) md->top = rc->screenRows - md->height;
  if (md->left + md->width + 3 > rc->screenCols) md->left = rc->screenCols - md->width - 3;
  md->top = std::max(md->top, 2);
  md->left = std::max(md->left, 4);
}

}  // namespace

namespace {

// A line's action for the key, if it has one.
const MenuKey* FindKey(const MenuLine* line, uint16_t key) {
  if (!IsCharKey(key)) return nullptr;
  for (int i = 0; i < line->keyCount && line->keys; ++i)
    if (line->keys[i].key != 0 && line->keys[i].key == key) return &line->keys[i];
  return nullptr;
}

// One run of a menu: opened, the bar moved by the keys, the other keys handed to the current
// line's actions, until one closes it.
class MenuRun {
 public:
  MenuRun(ScreenState* rc, Menu* md) : rc_(rc), md_(md), displayOnly_((md->flags & MenuDisplayOnly) != 0) {}
  int run();

 private:
  enum class Step { Next, Close, Cancel };

  void whole() const { con::window(1, 1, rc_->screenCols, rc_->screenRows); }
  int close() {
    whole();
    RestoreWindow(&md_->saved);
    return md_->scrollOffset + md_->cursorRow;
  }
  void layOutAgain();
  void refreshIfDue();
  void showBar();
  void readKey();
  bool takeClick();
  bool shellOrHelp();
  bool movement(bool* down);
  Step move(bool down);
  Step dispatch();

  ScreenState* rc_;
  Menu* md_;
  ListArea area_{};
  uint16_t key_ = KeyEnter;
  int repeat_ = 0;
  const bool displayOnly_;
};

int MenuRun::run() {
  if (!OpenMenu(rc_, md_, &area_)) return MenuCancelled;
  ListWindow(md_, area_);
  if (!md_->refresh) PaintFromStart(md_);
  rc_->currentMenu = md_;
  md_->shownRow = -1;
  md_->shownLine = nullptr;
  md_->currentLine = LineAt(md_, md_->startIndex);
  md_->scrollOffset = md_->startIndex;
  md_->cursorRow = 0;
  Relayout again([this](ScreenState*) { layOutAgain(); });

  for (;;) {
    refreshIfDue();
    if (!displayOnly_) showBar();
    readKey();
    if (key_ == KeyClick) {
      if (displayOnly_) return close();
      if (!takeClick()) continue;
    }
    if (shellOrHelp()) continue;
    bool down = false;
    Step step = movement(&down) ? move(down) : dispatch();
    if (step == Step::Close) return close();
    if (step == Step::Cancel) return MenuCancelled;
  }
}

// A size change: placed again, what it covers saved again, painted with the bar on the same
// line (at the same row when that still fits).
void MenuRun::layOutAgain() {
  if (md_->relayout) md_->relayout(rc_, md_);
  else if (!(md_->flags & MenuFullScreen)) KeepInside(rc_, md_);
  if (!OpenMenu(rc_, md_, &area_)) return;
  ListWindow(md_, area_);
  con::normvideo();
  con::clrscr();
  const int index = md_->scrollOffset + md_->cursorRow;
  int row = std::clamp(md_->cursorRow, 0, std::max(md_->height - 1, 0));
  int offset = index - row;
  if (md_->lineCount - offset < md_->height) offset = std::max(0, md_->lineCount - md_->height);
  md_->scrollOffset = offset;
  md_->cursorRow = index - offset;
  MenuLine* line = LineAt(md_, offset);
  for (int r = 0; r < md_->height && line; ++r, line = line->next)
    PaintMenuRow(md_, line, r, NormalAttr(line));
  if (!displayOnly_ && md_->currentLine) {
    PaintMenuRow(md_, md_->currentLine, md_->cursorRow, HighlightAttr(md_->currentLine));
    md_->shownRow = md_->cursorRow;
    md_->shownLine = md_->currentLine;
  }
}

// On opening and after an action that kept the menu open, not while moving.
void MenuRun::refreshIfDue() {
  const uint16_t k = key_;
  if (!md_->refresh || k == KeyDown || k == '2' || k == KeyUp || k == '8' || k == KeyEnd || k == '?' ||
      k == '!')
    return;
  whole();
  {
    KeepScreenState keep(rc_, KeepMenu);
    md_->refresh(rc_);
  }
  ListWindow(md_, area_);
  PaintFromStart(md_);
  md_->scrollOffset = md_->startIndex;
  md_->cursorRow = 0;
  md_->shownRow = -1;
}

void MenuRun::showBar() {
  if (md_->cursorRow != md_->shownRow) {
    if (md_->shownRow != -1 && md_->shownLine)
      PaintMenuRow(md_, md_->shownLine, md_->shownRow, NormalAttr(md_->shownLine));
    PaintMenuRow(md_, md_->currentLine, md_->cursorRow, HighlightAttr(md_->currentLine));
    md_->shownRow = md_->cursorRow;
    md_->shownLine = md_->currentLine;
  } else if (md_->currentLine->flags & LineRepaint) {
    PaintMenuRow(md_, md_->currentLine, md_->cursorRow, HighlightAttr(md_->currentLine));
  }
}

// The next key: Enter while a resume replays, the same move again while a page or a shifted
// move lasts, else what was typed (letters in upper case).
void MenuRun::readKey() {
  if (rc_->flags & FlagResume) {
    key_ = KeyEnter;
  } else if (repeat_ > 0) {
    repeat_ -= 2;
  } else {
    key_ = WaitKey(rc_);
    if (key_ >= 'a' && key_ <= 'z') key_ -= 'a' - 'A';
    rc_->lastKey = key_;
    repeat_ = -1;
  }
}

// A click on a line moves the bar there; on the bar's line it is Enter. False when the click is
// used up by that (or fell outside the list).
bool MenuRun::takeClick() {
  int x = 0, y = 0;
  con::mousePosition(&x, &y);
  const int row = y - area_.top, column = x - area_.left;
  key_ = KeyDown;  // no refresh on the next pass
  if (row < 0 || row >= md_->height || column < 0 || column >= md_->width ||
      md_->scrollOffset + row >= md_->lineCount)
    return false;
  if (row != md_->cursorRow) {
    md_->currentLine = LineAt(md_, md_->scrollOffset + row);
    md_->cursorRow = row;
    return false;
  }
  key_ = KeyEnter;
  rc_->lastKey = KeyEnter;
  return true;
}

// The shell and the help, which every menu has; true when the key was one of them.
bool MenuRun::shellOrHelp() {
  if (key_ == '!') {
    whole();
    RunUserShell(rc_);
    ListWindow(md_, area_);
    return true;
  }
  if (key_ == '?' || key_ == KeyEnd) {
    whole();
    {
      CallOut keep(rc_, area_);
      ShowHelp(rc_, md_->help);
    }
    ListWindow(md_, area_);
    return true;
  }
  return false;
}

// Whether the key moves the bar, and which way; a page, a shifted move and the wheel repeat the
// move.
bool MenuRun::movement(bool* down) {
  switch (key_) {
    case KeyDown:
    case '2':
      *down = true;
      return true;
    case KeyUp:
    case '8':
      *down = false;
      return true;
    case KeyPgDn:
    case KeyPgUp:
      repeat_ = md_->height - 3;
      *down = key_ == KeyPgDn;
      return true;
    case KeyDown | KeyShifted:
    case KeyUp | KeyShifted:
      repeat_ += 3;
      *down = key_ == (KeyDown | KeyShifted);
      return true;
    case KeyWheelDown:  // three lines
    case KeyWheelUp:
      repeat_ += 2;
      *down = key_ == KeyWheelDown;
      return true;
    default:
      return false;
  }
}

// The bar a line down or up; the list scrolls at its edges. A display-only menu closes.
MenuRun::Step MenuRun::move(bool down) {
  key_ = down ? KeyDown : KeyUp;
  ++repeat_;
  if (displayOnly_) return Step::Close;
  if (down) {
    if (md_->cursorRow + md_->scrollOffset < md_->lineCount - 1 && md_->currentLine->next) {
      if (md_->cursorRow == md_->height - 1) {
        con::gotoxy(1, 1);
        con::delline();
        ++md_->scrollOffset;
        --md_->shownRow;
      } else {
        ++md_->cursorRow;
      }
      md_->currentLine = md_->currentLine->next;
    } else {
      repeat_ = 0;
    }
    return Step::Next;
  }
  if (md_->cursorRow + md_->scrollOffset > 0 && md_->currentLine->prev) {
    md_->currentLine = md_->currentLine->prev;
    if (md_->cursorRow > 0) {
      --md_->cursorRow;
    } else {
      --md_->scrollOffset;
      con::gotoxy(1, 1);
      con::insline();
      PaintMenuRow(md_, md_->currentLine, 0, NormalAttr(md_->currentLine));
      ++md_->shownRow;
    }
  } else {
    repeat_ = 0;
  }
  return Step::Next;
}

// Enter and every other key: the current line's own keys. A key without an action closes the
// menu; an action's result other than MenuStays closes it too.
MenuRun::Step MenuRun::dispatch() {
  if (displayOnly_) return Step::Close;
  MenuLine* line = md_->currentLine;
  const MenuKey* match = FindKey(line, key_);
  if (!match) {
    if (rc_->flags & FlagResume) {
      // The line to resume at takes no Enter: the replay cannot go on, and pressing Enter
      // again and again would never end. Reading goes on from here by hand.
      rc_->flags &= ~FlagResume;
    }
    key_ = KeyDown;  // no refresh on the next pass
    return Step::Next;
  }
  rc_->selectedData = line->data;
  if (!match->action) return Step::Close;
  whole();
  int result;
  {
    CallOut keep(rc_, area_);
    result = match->action(rc_);
  }
  if (result != MenuStays) return Step::Close;
  if (rc_->flags & FlagResume) {
    whole();
    RestoreWindow(&md_->saved);
    rc_->lastKey = KeyEsc;
    return Step::Cancel;
  }
  ListWindow(md_, area_);
  if (md_->afterAction) {
    {
      KeepScreenState keep(rc_, KeepMenu);
      md_->afterAction(rc_);
    }
    ListWindow(md_, area_);
  }
  return Step::Next;
}

}  // namespace

int RunMenu(ScreenState* rc, Menu* md) { return MenuRun(rc, md).run(); }
