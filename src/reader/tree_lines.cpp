// The thread tree of one board: one menu line per article in thread order, each answer drawn
// under the article it answers with box characters, coloured by the article's state.
#include "reader/tree_lines.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>
#include <string>
#include <unordered_map>

#include "app/context.h"
#include "app/selection.h"
#include "output/write_article.h"
#include "output/write_mail.h"
#include "output/resume_file.h"
#include "platform/memory.h"
#include "platform/sjis.h"
#include "reader/article_viewer.h"
#include "reader/board_menu.h"
#include "reader/search.h"
#include "screen/console.h"
#include "screen/key_codes.h"
#include "screen/menu.h"
#include "screen/panes.h"

namespace {

constexpr char kProgressLabel[] = "ツリー作成中…  アーティクル番号：";
constexpr char kLastBranch[] = "┗";
constexpr char kMidBranch[] = "┣";
constexpr char kBar[] = "┃";
constexpr int kWriterBytes = 16;

int MoveBoard(ReaderContext* rc) {
  RunBoardMenu(rc);
  return 0;
}

// The tree stays open whatever the resume writer gave; a written resume unwinds the menus.
int ResumeFromTree(ReaderContext* rc) {
  WriteResumeFile(rc, ResumeFrom::ThreadTree);
  return 0;
}

// Appends up to `limit` bytes of `src`, stopping at NUL, CR or LF (a handle or title read with its
// line end must not break the tree's row), without splitting a double-byte character: a
// character that does not fit ends the copy and a blank takes its first byte, so the columns
// after it stay where they were. A lead byte without its trail byte becomes a blank; other
// control bytes stay, and the menu shows them as pictures, as it does a board's name. Not one of
// the sjis:: cuts: the tree's columns need the blanks in place of what is left out.
void AppendWhole(std::string& out, std::string_view src, size_t limit) {
  size_t i = 0, n = src.size();
  while (i < n && i < limit) {
    unsigned char c = static_cast<unsigned char>(src[i]);
    if (c == 0 || c == '\r' || c == '\n') break;
    if (sjis::IsLead(c) && i + 1 < n && sjis::IsTrail(static_cast<unsigned char>(src[i + 1]))) {
      if (i + 2 > limit) {
        out.push_back(' ');
        break;
      }
      out.append(src, i, 2);
      i += 2;
      continue;
    }
    out.push_back(sjis::IsLead(c) ? ' ' : static_cast<char>(c));
    ++i;
  }
}

int AppendWriterTitle(ReaderContext* rc, const Article* a, std::string& out, int room, int response) {
  room -= 2;
  if (room < 2) {
    ErrorPane(rc, "メモリー不足です。（【の設定）");
    return -1;
  }
  out += "【";
  room -= 2;
  if (room < kWriterBytes + 2) {
    ErrorPane(rc, "メモリー不足です(Writer)");
    return -1;
  }
  size_t before = out.size();
  AppendWhole(out, a->writer(), kWriterBytes);
  out.append(kWriterBytes - (out.size() - before), ' ');
  out += "】";
  room -= kWriterBytes + 2;
  if (response) return 0;
  AppendWhole(out, a->title(), static_cast<size_t>(room));
  return 0;
}

// Two bytes of a line at column `col`; a line too short for them is first extended with blanks,
// so a branch drawn past its end is kept.
void PutPiece(MenuLine* line, int col, const char* piece) {
  if (col < 0) return;
  size_t need = static_cast<size_t>(col) + 2;
  if (line->text.size() < need) line->text.resize(need, ' ');
  line->text[col] = piece[0];
  line->text[col + 1] = piece[1];
}

bool PieceIs(const MenuLine* line, int col, const char* piece) {
  if (col < 0 || line->text.size() < static_cast<size_t>(col) + 2) return false;
  return line->text[col] == piece[0] && line->text[col + 1] == piece[1];
}

bool BlanksAt(const MenuLine* line, int col) {
  if (col < 0) return false;
  if (line->text.size() <= static_cast<size_t>(col)) return true;  // past the end: blank
  if (line->text[col] != ' ') return false;
  return line->text.size() == static_cast<size_t>(col) + 1 || line->text[col + 1] == ' ';
}

// A deep answer's indentation would push its number and writer off the row (and used to leave
// them out with a pane for every such line): the levels that do not fit are left out at the
// left, and the line begins with "<n>", n being the number of levels left out; the branches of
// the nearest levels stay drawn. The bytes of indentation to leave out of a line whose text after
// the indentation takes `rest` bytes (two bytes of the row stay free, as for every tree line).
int HiddenIndent(int indent, int rest, int cols) {
  if (indent + rest + 2 <= cols) return 0;
  int hidden = indent;
  for (int pass = 0; pass < 2; ++pass) {
    const int label = static_cast<int>(std::snprintf(nullptr, 0, "<%d>", hidden / 2));
    hidden = indent + rest + 2 + label - cols;
    hidden += hidden & 1;  // whole pieces of two bytes
    if (hidden < 2) hidden = 2;
    if (hidden > indent) hidden = indent;  // too narrow a row even so: the line is cut as before
  }
  return hidden;
}

std::string HiddenLabel(int hidden) {
  char label[24];
  std::snprintf(label, sizeof label, "<%d>", hidden / 2);
  return label;
}

void ReleaseLines(MenuLine* first) {
  while (first) {
    MenuLine* n = first->next;
    delete first;
    first = n;
  }
}

}  // namespace

// R and W write on the board shown: a mail reply on the mail board, an article elsewhere.
const MenuKey TreeKeys[TreeKeyCount] = {
    {KeyEsc, nullptr},
    {'Q', nullptr},
    {'B', ReaderAction<MoveBoard>},
    {'C', ReaderAction<ClearTreeReadFlags>},
    {'M', ReaderAction<ClearTreeMarks>},
    {'R', ReaderAction<WriteNewArticle>},
    {'W', ReaderAction<WriteNewArticle>},
    {'X', ReaderAction<ResumeFromTree>},
    {'5', ReaderAction<ViewArticle>},
    {KeyEnter, ReaderAction<ViewArticle>},
    {'/', ReaderAction<SearchFromTree>},
};
const MenuKey MailTreeKeys[TreeKeyCount] = {
    {KeyEsc, nullptr},
    {'Q', nullptr},
    {'B', ReaderAction<MoveBoard>},
    {'C', ReaderAction<ClearTreeReadFlags>},
    {'M', ReaderAction<ClearTreeMarks>},
    {'R', ReaderAction<WriteMailReply>},
    {'W', ReaderAction<WriteMailReply>},
    {'X', ReaderAction<ResumeFromTree>},
    {'5', ReaderAction<ViewArticle>},
    {KeyEnter, ReaderAction<ViewArticle>},
    {'/', ReaderAction<SearchFromTree>},
};

const MenuKey* TreeKeysFor(const Board* board) {
  return board && (board->flags & BoardMail) ? MailTreeKeys : TreeKeys;
}

uint8_t ArticleColorForFlags(uint16_t flags) {
  if (flags & ArticleMarked) return 2;
  if (flags & ArticleRead) return 11;
  if (flags & ArticleAttention) return 14;
  return 15;
}

uint8_t ArticleColor(const Article* a) { return ArticleColorForFlags(a->flags); }

int FormatWriterTitle(ReaderContext* rc, const Article* a, char* dest, int room, int response) {
  std::string s;
  int r = AppendWriterTitle(rc, a, s, room, response);
  std::memcpy(dest, s.data(), s.size());
  dest[s.size()] = '\0';
  return r;
}

MenuLine* BuildTreeLines(ReaderContext* rc, Article* first, int* count) {
  *count = 0;
  if (!first) return nullptr;
  const int rows = rc->screenRows, cols = rc->screenCols;

  SavedArea pane;
  pane.top = rows / 2 - 1;
  pane.left = cols / 2 - 22;
  pane.bottom = rows / 2 + 1;
  pane.right = cols / 2 + 27;
  if (SaveWindow(rc, &pane) != 0) return nullptr;
  con::TextInfo before;
  con::gettextinfo(&before);
  MakeBorder(rows / 2 - 1, cols / 2 - 20, rows / 2 + 1, cols / 2 + 23, nullptr, nullptr);
  con::window(1, 1, cols, rows);
  con::textattr(15);
  const int labelX = cols / 2 - 18;
  const int numberX = labelX + static_cast<int>(std::strlen(kProgressLabel));
  con::gotoxy(labelX, rows / 2);
  con::cputs(kProgressLabel);

  const MenuKey* keys = TreeKeysFor(first->board);

  for (Article* a = first; a; a = a->next) a->flags &= ~ArticleInTree;

  auto finish = [&](MenuLine* result) {
    for (Article* a = first; a; a = a->next) a->flags &= ~ArticleInTree;
    RestoreWindow(&pane);
    con::textattr(before.attribute);
    return result;
  };

  MenuLine* head = nullptr;
  MenuLine* tail = nullptr;
  int lines = 0;
  // The nearest line so far whose article has a given parentNumber: an answer's earlier sibling
  // is found at once instead of by walking up the lines.
  std::unordered_map<int32_t, MenuLine*> lastWithParent;
  // Bytes of indentation left out of a deep line; a column of the tree is at column - hidden of
  // the line's text (before the label is put in front at the end).
  std::unordered_map<const MenuLine*, int> hiddenOf;
  auto hidden = [&](const MenuLine* l) {
    auto it = hiddenOf.find(l);
    return it == hiddenOf.end() ? 0 : it->second;
  };
  // Every article before the cursor in number order is already in the tree, so looking for the
  // next thread's root never walks the same articles twice.
  Article* cursor = first;
  Article* p = first;
  char number[32];

  while (p) {
    ++lines;
    std::snprintf(number, sizeof number, "%-4d", static_cast<int>(p->number));
    con::gotoxy(numberX, rows / 2);
    con::cputs(number);

    MenuLine* line = nullptr;
    if (mem::Available(sizeof(MenuLine))) line = new (std::nothrow) MenuLine;
    if (!line) {
      ErrorPane(rc, "メモリー不足（メニュー作成）");
      ReleaseLines(head);
      return finish(nullptr);
    }
    if (!mem::Available(static_cast<size_t>(cols) + 15)) {
      ErrorPane(rc, "メモリー不足（アーティクルツリー作成）");
      delete line;
      ReleaseLines(head);
      return finish(nullptr);
    }
    try {
      line->text.reserve(static_cast<size_t>(cols) + 15);
    } catch (const std::bad_alloc&) {
      ErrorPane(rc, "メモリー不足（アーティクルツリー作成）");
      delete line;
      ReleaseLines(head);
      return finish(nullptr);
    }
    line->flags = LineRepaint;
    line->fg = ArticleColor(p);
    line->bg = 0;
    line->keys = keys;
    line->data = p;
    line->prev = tail;
    if (tail) tail->next = line;
    else head = line;
    MenuLine* above = tail;
    tail = line;

    // An article without a line above starts a thread even when the chain says otherwise.
    if ((p->flags & ArticleRoot) || !above) {
      std::snprintf(number, sizeof number, "%04d", static_cast<int>(p->number));
      line->text = number;
      line->keyCount = 0;
      AppendWriterTitle(rc, p, line->text, cols - static_cast<int>(line->text.size()), 0);
    } else {
      const Article* q = LineArticle(above);
      const int aboveIndent = above->keyCount;
      MenuLine* sibling = nullptr;
      int indent;
      if (q->number == p->parentNumber) {
        indent = aboveIndent + 2;
      } else if (q->parentNumber == p->parentNumber && aboveIndent >= 2) {
        PutPiece(above, aboveIndent - 2 - hidden(above), kMidBranch);
        indent = aboveIndent;
      } else {
        auto it = lastWithParent.find(p->parentNumber);
        if (it != lastWithParent.end() && it->second->keyCount >= 2) {
          sibling = it->second;
          indent = sibling->keyCount;
        } else {
          // A chain that does not match the numbers (a thread flag brought back from another
          // run, say): keep the line in the thread without drawing branches through others.
          indent = aboveIndent >= 2 ? aboveIndent : 2;
        }
      }
      line->keyCount = indent;
      std::snprintf(number, sizeof number, "%s%04d", kLastBranch, static_cast<int>(p->number));
      const int rest = static_cast<int>(std::strlen(number)) + 2 + kWriterBytes + 2;
      const int left = HiddenIndent(indent - 2, rest, cols);
      int label = 0;
      if (left > 0) {
        hiddenOf[line] = left;
        label = static_cast<int>(HiddenLabel(left).size());
      }
      line->text.assign(static_cast<size_t>(indent - 2 - left), ' ');
      line->text += number;
      AppendWriterTitle(rc, p, line->text, cols - label - static_cast<int>(line->text.size()), 1);
      if (sibling) {
        for (MenuLine* l = sibling; l != line; l = l->next) {
          const int at = indent - 2 - hidden(l);  // left of the row when < 0: nothing to draw
          if (PieceIs(l, at, kLastBranch)) PutPiece(l, at, kMidBranch);
          else if (BlanksAt(l, at)) PutPiece(l, at, kBar);
        }
      }
    }
    lastWithParent[p->parentNumber] = line;
    p->flags |= ArticleInTree;

    Article* next = p->threadNext;
    if (next && !(next->flags & (ArticleRoot | ArticleInTree))) {
      p = next;
    } else {
      while (cursor && (cursor->flags & ArticleInTree)) cursor = cursor->next;
      p = cursor;
    }
  }

  for (const auto& [l, left] : hiddenOf) const_cast<MenuLine*>(l)->text.insert(0, HiddenLabel(left));
  for (MenuLine* l = head; l; l = l->next) l->keyCount = TreeKeyCount;
  *count = lines;
  return finish(head);
}

void FreeTreeLines(MenuLine* first) { ReleaseLines(first); }

namespace {

// Clears these article flags (the mark among them) on every line of the open tree, recolouring
// each line.
int ClearTreeFlags(ReaderContext* rc, uint16_t clear) {
  Menu* md = rc->currentMenu;
  if (!md) return 0;
  Board* board = nullptr;
  for (MenuLine* l = md->firstLine; l; l = l->next) {
    Article* a = LineArticle(l);
    if (!a) continue;
    a->flags &= static_cast<uint16_t>(~clear);
    l->fg = ArticleColor(a);
    if (!board) board = a->board;
  }
  // No article of the board is marked any more.
  if (board) board->flags &= ~BoardMarked;
  if (rc->flags & FlagNoNextBoard) md->shownRow = -1;
  md->startIndex = 0;
  return 0;
}

}  // namespace

int ClearTreeReadFlags(ReaderContext* rc) { return ClearTreeFlags(rc, ArticleRead | ArticleMarked); }

int ClearTreeMarks(ReaderContext* rc) { return ClearTreeFlags(rc, ArticleMarked); }
