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
std::string CutToWidth(const char* s, int width) { return sjis::CutToBytes(s ? s : "", width > 0 ? width : 0); }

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
  con::cputs(cells.c_str());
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
      con::cputs(CutToWidth(md->title, cols).c_str());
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
    MakeBorder(md->saved.top, md->saved.left + 1, md->saved.bottom, md->saved.right - 1, md->title, md->footer);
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

int RunMenu(ScreenState* rc, Menu* md) {
  ListArea area{};
  if (!OpenMenu(rc, md, &area)) return -1;
  ListWindow(md, area);
  if (!md->refresh) PaintFromStart(md);
  rc->currentMenu = md;
  md->shownRow = -1;
  md->shownLine = nullptr;
  md->currentLine = LineAt(md, md->startIndex);
  md->scrollOffset = md->startIndex;
  md->cursorRow = 0;
  uint16_t key = KeyEnter;
  int repeat = 0;
  const bool displayOnly = (md->flags & MenuDisplayOnly) != 0;

  auto whole = [&] { con::window(1, 1, rc->screenCols, rc->screenRows); };
  auto close = [&]() {
    whole();
    RestoreWindow(&md->saved);
    return md->scrollOffset + md->cursorRow;
  };

  // A size change: placed again, what it covers saved again, painted with the bar on the same
  // line (at the same row when that still fits).
  Relayout again([&](ScreenState*) {
    if (md->relayout) md->relayout(rc, md);
    else if (!(md->flags & MenuFullScreen)) KeepInside(rc, md);
    if (!OpenMenu(rc, md, &area)) return;
    ListWindow(md, area);
    con::normvideo();
    con::clrscr();
    const int index = md->scrollOffset + md->cursorRow;
    int row = std::clamp(md->cursorRow, 0, std::max(md->height - 1, 0));
    int offset = index - row;
    if (md->lineCount - offset < md->height) offset = std::max(0, md->lineCount - md->height);
    md->scrollOffset = offset;
    md->cursorRow = index - offset;
    MenuLine* line = LineAt(md, offset);
    for (int r = 0; r < md->height && line; ++r, line = line->next) PaintMenuRow(md, line, r, NormalAttr(line));
    if (!displayOnly && md->currentLine) {
      PaintMenuRow(md, md->currentLine, md->cursorRow, HighlightAttr(md->currentLine));
      md->shownRow = md->cursorRow;
      md->shownLine = md->currentLine;
    }
  });

  for (;;) {
    // Refresh: on opening and after an action that kept the menu open, not while moving.
    if (md->refresh && key != KeyDown && key != '2' && key != KeyUp && key != '8' && key != KeyEnd &&
        key != '?' && key != '!') {
      whole();
      {
        KeepScreenState keep(rc, KeepMenu);
        md->refresh(rc);
      }
      ListWindow(md, area);
      PaintFromStart(md);
      md->scrollOffset = md->startIndex;
      md->cursorRow = 0;
      md->shownRow = -1;
    }

    if (!displayOnly) {
      if (md->cursorRow != md->shownRow) {
        if (md->shownRow != -1 && md->shownLine) PaintMenuRow(md, md->shownLine, md->shownRow, NormalAttr(md->shownLine));
        PaintMenuRow(md, md->currentLine, md->cursorRow, HighlightAttr(md->currentLine));
        md->shownRow = md->cursorRow;
        md->shownLine = md->currentLine;
      } else if (md->currentLine->flags & LineRepaint) {
        PaintMenuRow(md, md->currentLine, md->cursorRow, HighlightAttr(md->currentLine));
      }
    }

    if (rc->flags & FlagResume) {
      key = KeyEnter;
    } else if (repeat > 0) {
      repeat -= 2;
    } else {
      key = WaitKey(rc);
      if (key >= 'a' && key <= 'z') key -= 'a' - 'A';
      rc->lastKey = key;
      repeat = -1;
    }

    bool down = false, up = false;
    if (key == KeyClick) {
      // A click on a line moves the bar there; on the bar's line it is Enter.
      int x = 0, y = 0;
      con::mousePosition(&x, &y);
      const int row = y - area.top, column = x - area.left;
      if (displayOnly) return close();
      key = KeyDown;  // no refresh on the next pass
      if (row < 0 || row >= md->height || column < 0 || column >= md->width ||
          md->scrollOffset + row >= md->lineCount)
        continue;
      if (row != md->cursorRow) {
        md->currentLine = LineAt(md, md->scrollOffset + row);
        md->cursorRow = row;
        continue;
      }
      key = KeyEnter;
      rc->lastKey = KeyEnter;
    }
    switch (key) {
      case '!':
        whole();
        RunUserShell(rc);
        ListWindow(md, area);
        continue;
      case '?':
      case KeyEnd: {
        whole();
        {
          CallOut keep(rc, area);
          ShowHelp(rc, md->help);
        }
        ListWindow(md, area);
        continue;
      }
      case KeyDown:
      case '2':
        down = true;
        break;
      case KeyUp:
      case '8':
        up = true;
        break;
      case KeyPgDn:
        repeat = md->height - 3;
        down = true;
        break;
      case KeyPgUp:
        repeat = md->height - 3;
        up = true;
        break;
      case KeyDown | KeyShifted:
        repeat += 3;
        down = true;
        break;
      case KeyUp | KeyShifted:
        repeat += 3;
        up = true;
        break;
      case KeyWheelDown:  // three lines
        repeat += 2;
        down = true;
        break;
      case KeyWheelUp:
        repeat += 2;
        up = true;
        break;
      default:
        break;
    }

    if (down) {
      key = KeyDown;
      ++repeat;
      if (displayOnly) return close();
      if (md->cursorRow + md->scrollOffset < md->lineCount - 1 && md->currentLine->next) {
        if (md->cursorRow == md->height - 1) {
          con::gotoxy(1, 1);
          con::delline();
          ++md->scrollOffset;
          --md->shownRow;
        } else {
          ++md->cursorRow;
        }
        md->currentLine = md->currentLine->next;
      } else {
        repeat = 0;
      }
      continue;
    }
    if (up) {
      key = KeyUp;
      ++repeat;
      if (displayOnly) return close();
      if (md->cursorRow + md->scrollOffset > 0 && md->currentLine->prev) {
        md->currentLine = md->currentLine->prev;
        if (md->cursorRow > 0) {
          --md->cursorRow;
        } else {
          --md->scrollOffset;
          con::gotoxy(1, 1);
          con::insline();
          PaintMenuRow(md, md->currentLine, 0, NormalAttr(md->currentLine));
          ++md->shownRow;
        }
      } else {
        repeat = 0;
      }
      continue;
    }

    // Enter and every other key: the current line's own keys.
    if (displayOnly) return close();
    MenuLine* line = md->currentLine;
    const MenuKey* match = nullptr;
    if (IsCharKey(key)) {
      for (int i = 0; i < line->keyCount && line->keys; ++i) {
        if (line->keys[i].key != 0 && line->keys[i].key == key) {
          match = &line->keys[i];
          break;
        }
      }
    }
    if (!match) {
      if (rc->flags & FlagResume) {
        // The line to resume at takes no Enter: the replay cannot go on, and pressing Enter
        // again and again would never end. Reading goes on from here by hand.
        rc->flags &= ~FlagResume;
      }
      key = KeyDown;  // no refresh on the next pass
      continue;
    }
    rc->selectedData = line->data;
    if (!match->action) return close();
    whole();
    int result;
    {
      CallOut keep(rc, area);
      result = match->action(rc);
    }
    if (result != MenuStays) return close();
    if (rc->flags & FlagResume) {
      whole();
      RestoreWindow(&md->saved);
      rc->lastKey = KeyEsc;
      return MenuCancelled;
    }
    ListWindow(md, area);
    if (md->afterAction) {
      {
        KeepScreenState keep(rc, KeepMenu);
        md->afterAction(rc);
      }
      ListWindow(md, area);
    }
  }
}
