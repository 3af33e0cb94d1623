// The board menu: the first full screen of the reader, and the framed board-move popup that the
// tree and the viewer open with B.
#include "reader/board_menu.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <vector>

#include "app/context.h"
#include "app/selection.h"
#include "log/board_walks.h"
#include "output/write_article.h"
#include "output/write_mail.h"
#include "output/resume_file.h"
#include "platform/memory.h"
#include "platform/sjis.h"
#include "platform/text.h"
#include "reader/tree_lines.h"
#include "reader/quit_reading.h"
#include "reader/search.h"
#include "reader/tree_screen.h"
#include "screen/key_codes.h"
#include "screen/menu.h"
#include "screen/panes.h"

namespace {

// X: the resume file. The menu stays open whatever came of it; a written file has set
// FlagResume, and the menu then unwinds by itself.
int ResumeAction(ReaderContext* rc) {
  WriteResumeFile(rc, ResumeFrom::BoardMenu);
  return 0;
}

const MenuKey MailBoardKeys[] = {
    {KeyEsc, ReaderAction<QuitReading>},     {'Q', ReaderAction<QuitReading>},
    {'X', ReaderAction<ResumeAction>},       {'C', ReaderAction<ClearReadFlags>},
    {'W', ReaderAction<WriteMailReply>},     {'5', ReaderAction<RunTreeScreen>},
    {KeyEnter, ReaderAction<RunTreeScreen>}, {'/', ReaderAction<SearchFromBoardMenu>},
};
const MenuKey BoardKeys[] = {
    {KeyEsc, ReaderAction<QuitReading>},     {'Q', ReaderAction<QuitReading>},
    {'X', ReaderAction<ResumeAction>},       {'C', ReaderAction<ClearReadFlags>},
    {'W', ReaderAction<WriteNewArticle>},    {'5', ReaderAction<RunTreeScreen>},
    {KeyEnter, ReaderAction<RunTreeScreen>}, {'/', ReaderAction<SearchFromBoardMenu>},
};
// Boards without articles have nothing to open: Enter and 5 are not bound.
const MenuKey EmptyFirstBoardKeys[] = {
    {KeyEsc, ReaderAction<QuitReading>}, {'Q', ReaderAction<QuitReading>},
    {'X', ReaderAction<ResumeAction>},   {'C', ReaderAction<ClearReadFlags>},
    {'W', ReaderAction<WriteMailReply>}, {'/', ReaderAction<SearchFromBoardMenu>},
};
const MenuKey EmptyBoardKeys[] = {
    {KeyEsc, ReaderAction<QuitReading>},  {'Q', ReaderAction<QuitReading>},
    {'X', ReaderAction<ResumeAction>},    {'C', ReaderAction<ClearReadFlags>},
    {'W', ReaderAction<WriteNewArticle>}, {'/', ReaderAction<SearchFromBoardMenu>},
};

// The legend is 65 bytes; the blanks behind it fill the title row of a wide screen.
constexpr char TitleLegend[] = "［ボード選択メニュー］ 白:未読  黄:注目  緑:ﾏｰｸ  水:読了  紺:無題";
constexpr int TitleBlanks = 66;

constexpr char ChooseBoardHelpLine[] = "  ﾘﾀｰﾝ、５　　　：ボードの決定";

const char* const TopHelpLines[] = {
    "",
    "  ↓、２      　：ボードのダウンスクロール  ",
    "  ↑、８      　：ボードのアップスクロール  ",
    "  Page/Roll Up　：ボードのページアップ",
    "  Page/Roll Down：ボードのページダウン",
    ChooseBoardHelpLine,
    "",
    "  Ｃ、ｃ　　　　：読了フラグのクリアー",
    "  Ｗ、ｗ　　　　：新規書き込みの作成",
    "  Ｘ、ｘ      　：終了（レジューム）",
    "",
    "　Home  　　　　：ボスが来た！",
    "  ！　　　　　　：Ｄｏｓ－Ｓｈｅｌｌの起動",
    "  ？、Help(End) ：ヘルプメッセージの表示",
    "",
    "  Ｑ、ｑ、ESC 　：メニューの終了",
    "",
};

// The popup only moves to another board: its help is the top level's without choosing one.
const std::vector<const char*> PopupHelpLines = [] {
  std::vector<const char*> lines;
  for (const char* line : TopHelpLines)
    if (strcmp(line, ChooseBoardHelpLine) != 0) lines.push_back(line);
  return lines;
}();

const HelpText TopHelp = {static_cast<int>(std::size(TopHelpLines)), TopHelpLines};
const HelpText PopupHelp = {static_cast<int>(PopupHelpLines.size()), PopupHelpLines.data()};

bool HasUnread(const Board* b) {
  for (const Article* a = b->firstArticle; a; a = a->next)
    if (!(a->flags & ArticleRead)) return true;
  return false;
}

MenuLine* FirstLineOf(const Menu* md) {
  if (!md) return nullptr;
  MenuLine* l = md->currentLine ? md->currentLine : md->firstLine;
  while (l && l->prev) l = l->prev;
  return l;
}

// The lines belong to this screen and go on every path out of it.
struct BoardLines {
  std::vector<MenuLine*> lines;
  ~BoardLines() {
    for (MenuLine* l : lines) delete l;
  }
};

enum class BuildResult { Ok, NoLine, NoText };

// The board menu whose lines were coloured a moment ago, as it opened: its first refresh need not
// walk the boards again (a walk of the first board's whole list, some 3 ms after a year of logs).
const Menu* g_justColoured = nullptr;

// A board's colour from the flags of all its articles together and whether all are read.
uint8_t ColorOf(bool hasArticles, uint16_t allFlags, bool allRead) {
  if (!hasArticles) return 1;
  if (allFlags & ArticleMarked) return 2;
  if (allRead) return 11;
  if (allFlags & ArticleAttention) return 14;
  return 15;
}

// The colour of every board, in order. Each is a walk of the board's whole list, a cache miss a
// record: a year of logs holds hundreds of thousands, walked on a few threads, several boards at
// a time each.
std::vector<uint8_t> BoardColors(Board* first) {
  constexpr long kThreadedFrom = 20000;  // articles; fewer are walked sooner than threads start
  std::vector<Board*> boards;
  long articles = 0;
  for (Board* b = first; b; b = b->next) {
    boards.push_back(b);
    articles += std::max(b->articleCount, 0);
  }
  struct alignas(64) Seen {  // a cache line each: boards side by side are walked on other threads
    uint16_t allFlags = 0;
    bool allRead = true;
  };
  std::vector<Seen> seen(boards.size());
  WalkBoards(boards, articles >= kThreadedFrom, [&](size_t i, const Article* a) {
    seen[i].allFlags |= a->flags;
    if (!(a->flags & ArticleRead)) seen[i].allRead = false;
  });
  std::vector<uint8_t> colors(boards.size());
  for (size_t i = 0; i < boards.size(); ++i)
    colors[i] = ColorOf(boards[i]->firstArticle != nullptr, seen[i].allFlags, seen[i].allRead);
  return colors;
}

BuildResult BuildLines(ReaderContext* rc, BoardLines* out, int* startIndex, size_t* longest) {
  const bool repaint = !(rc->flags & FlagNoNextBoard);
  std::vector<uint8_t> colors;
  try {
    colors = BoardColors(rc->firstBoard);
  } catch (const std::bad_alloc&) {
    return BuildResult::NoLine;
  }
  int index = 0;
  for (Board* b = rc->firstBoard; b; b = b->next, ++index) {
    if ((rc->flags & FlagResume) && b->name == rc->resumeBoard) *startIndex = index;
    if (b->name.size() > *longest) *longest = b->name.size();

    if (!mem::Available(sizeof(MenuLine))) return BuildResult::NoLine;
    MenuLine* line;
    try {
      line = new MenuLine;
      out->lines.push_back(line);
    } catch (const std::bad_alloc&) {
      return BuildResult::NoLine;
    }

    const bool hasArticles = b->firstArticle != nullptr;
    if (!mem::Available(b->name.size() + 15)) return BuildResult::NoText;
    try {
      line->text = hasArticles
                       ? text::Format(" (%04d) %s", static_cast<int>(b->articleCount), b->name.c_str())
                       : text::Format(" (----) %s", b->name.c_str());
    } catch (const std::bad_alloc&) {
      return BuildResult::NoText;
    }
    line->flags = repaint ? LineRepaint : 0;
    line->fg = colors[static_cast<size_t>(index)];
    line->bg = 0;
    const bool mailKeys = hasArticles ? (b->flags & BoardMail) != 0 : b == rc->firstBoard;
    if (hasArticles) {
      line->keys = mailKeys ? MailBoardKeys : BoardKeys;
      line->keyCount = static_cast<int>(std::size(BoardKeys));
    } else {
      line->keys = mailKeys ? EmptyFirstBoardKeys : EmptyBoardKeys;
      line->keyCount = static_cast<int>(std::size(EmptyBoardKeys));
    }
    line->data = b;
    if (out->lines.size() > 1) {
      MenuLine* prev = out->lines[out->lines.size() - 2];
      prev->next = line;
      line->prev = prev;
    }
  }
  return BuildResult::Ok;
}

// The popup's frame follows the longest board name; a name too long for the screen would push
// the frame off it and the popup would not open at all, so it is kept inside the screen.
void PlacePopup(const ReaderContext* rc, Menu* md, size_t longest) {
  const int L = static_cast<int>(longest);
  md->top = (rc->screenRows - 10) / 2;
  md->left = (rc->screenCols - L) / 2;
  md->height = 10;
  md->width = L + 8;
  const int savedRight = md->left + md->width + 2 + (md->width & 1);
  if (md->left - 3 < 1 || savedRight > rc->screenCols) {
    // The saved area runs from left - 3 to left + width + 2: three columns either side.
    md->width = (rc->screenCols - 6) & ~1;
    md->left = 4 + (rc->screenCols - 6 - md->width) / 2;
  }
}

}  // namespace

uint8_t BoardColor(const Board* board) {
  uint16_t all = 0;
  bool allRead = true;
  for (const Article* a = board->firstArticle; a; a = a->next) {
    all |= a->flags;
    if (!(a->flags & ArticleRead)) allRead = false;
  }
  return ColorOf(board->firstArticle != nullptr, all, allRead);
}

int RunBoardMenu(ReaderContext* rc) {
  // The calling screen's article, which the popup's keys (W, X) work on.
  void* callerData = rc->boardMenuDepth > 0 ? rc->selectedData : nullptr;

  BoardLines lines;
  int startIndex = -1;
  size_t longest = 0;
  switch (BuildLines(rc, &lines, &startIndex, &longest)) {
    case BuildResult::Ok:
      break;
    case BuildResult::NoLine:
      ErrorPane(rc, "メモリー不足（メニュー作成）");
      return 0;
    case BuildResult::NoText:
      ErrorPane(rc, "メモリー不足（メニュー行）");
      return 0;
  }

  if (rc->resumeArticle <= 0 && rc->resumeBoard.empty()) rc->flags &= ~FlagResume;
  if (startIndex < 0) startIndex = 0;
  // A saved board that has no articles has no tree to replay into: the replay ends here.
  if ((rc->flags & FlagResume) && !lines.lines.empty() && !LineBoard(lines.lines[startIndex])->firstArticle)
    rc->flags &= ~FlagResume;

  if (lines.lines.empty()) {
    ErrorPane(rc, "ボード名がありません");
    return BoardMenuNoBoards;
  }

  Article* savedArticle = rc->currentArticle;
  std::string title;
  Menu md;
  md.kind = MenuKind::BoardMenu;
  md.lineCount = static_cast<int>(lines.lines.size());
  md.startIndex = startIndex;
  md.footer = nullptr;
  md.refresh = (rc->flags & FlagNoNextBoard) ? nullptr : ReaderAction<RefreshBoardMenu>;
  md.afterAction = ReaderAction<UpdateBoardLine>;
  md.firstLine = lines.lines.front();
  if (rc->boardMenuDepth == 0) {
    md.flags = MenuFullScreen;
    md.top = md.left = 1;
    md.height = md.width = -1;
    md.titleAttr = 0x30;
    md.relayout = [&title](ScreenState* s, Menu* m) {
      title = std::string(TitleLegend) + std::string(TitleBlanks, ' ');
      title = sjis::CutToBytes(title, s->screenCols > 1 ? s->screenCols - 1 : 0);
      m->title = title.c_str();
    };
    md.relayout(rc, &md);
    md.help = &TopHelp;
    rc->currentArticle = nullptr;
  } else {
    md.flags = 0;
    PlacePopup(rc, &md, longest);
    md.relayout = [longest](ScreenState* s, Menu* m) {
      PlacePopup(static_cast<ReaderContext*>(s), m, longest);
    };
    md.titleAttr = 7;
    md.title = " ボード選択メニュー ";
    md.help = &PopupHelp;
    rc->currentArticle = static_cast<Article*>(callerData);
  }

  ++rc->boardMenuDepth;
  g_justColoured = md.refresh ? &md : nullptr;
  int result = RunMenu(rc, &md);
  if (g_justColoured == &md) g_justColoured = nullptr;
  --rc->boardMenuDepth;
  if (rc->boardMenuDepth > 0) rc->lastKey = 0;
  rc->currentArticle = savedArticle;
  return result;
}

int RefreshBoardMenu(ReaderContext* rc) {
  Menu* md = rc->currentMenu;
  // The refresh as the menu opens finds the colours its lines were just given.
  const bool coloured = md == g_justColoured;
  g_justColoured = nullptr;
  int index = 0;
  bool found = false;
  for (MenuLine* l = FirstLineOf(md); l; l = l->next, ++index) {
    Board* b = LineBoard(l);
    if (!b) continue;
    if (!coloured) l->fg = BoardColor(b);
    if (HasUnread(b)) {
      found = true;
      break;
    }
  }
  if (found) {
    if (!(rc->flags & FlagResume)) md->startIndex = index;
  } else {
    if (rc->boardMenuDepth <= 1) InformPane(rc, "全アーティクルを読み終りました");
    // The list then starts from its first line with the cursor there.
    if (!(rc->flags & FlagResume)) md->startIndex = 0;
  }
  return 0;
}

int UpdateBoardLine(ReaderContext* rc) {
  Menu* md = rc->currentMenu;
  MenuLine* line = md ? md->currentLine : nullptr;
  Board* lineBoard = LineBoard(line);
  Article* list;
  if (rc->currentBoard) list = rc->currentBoard->firstArticle;
  else if (rc->currentArticle) list = rc->currentArticle;
  else if (lineBoard) list = lineBoard->firstArticle;
  else return 0;
  // In the popup the open board is the outer tree's: the line is coloured by its own board.
  if (list && lineBoard && list->board && list->board != lineBoard) list = lineBoard->firstArticle;
  if (!list || !line) return 0;
  while (list->prev) list = list->prev;

  bool anyMarked = false, allRead = true;
  for (const Article* a = list; a; a = a->next) {
    if (a->flags & ArticleMarked) anyMarked = true;
    if (!(a->flags & ArticleRead)) allRead = false;
  }
  const bool repaint = !(rc->flags & FlagNoNextBoard);
  if (anyMarked) {
    line->fg = 2;
    line->bg = 0;
    if (repaint) md->shownRow = -1;
  } else if (allRead) {
    line->fg = 11;
    line->bg = 0;
    if (repaint) md->shownRow = -1;
  }
  return 0;
}

int ClearReadFlags(ReaderContext* rc) {
  Menu* md = rc->currentMenu;
  for (MenuLine* l = FirstLineOf(md); l; l = l->next) {
    Board* b = LineBoard(l);
    if (!b) continue;
    b->flags &= ~BoardMarked;
    uint16_t all = 0;
    for (Article* a = b->firstArticle; a; a = a->next) {
      a->flags &= ~(ArticleRead | ArticleMarked);
      all |= a->flags;
    }
    if (b->firstArticle) l->fg = ArticleColorForFlags(all);
  }
  if (md && !(rc->flags & FlagNoNextBoard)) md->shownRow = -1;
  return 0;
}
