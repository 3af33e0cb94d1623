// The search screen: words, progress, results; the viewer shows the matches of each result.
#include "reader/search.h"

#include <algorithm>
#include <ctime>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/article_text.h"
#include "app/context.h"
#include "log/article_search.h"
#include "output/upload_file.h"
#include "platform/dos_text.h"
#include "platform/search_fold.h"
#include "platform/sjis.h"
#include "platform/text.h"
#include "reader/article_pager.h"
#include "reader/article_viewer.h"
#include "reader/tree_lines.h"
#include "reader/tree_screen.h"
#include "screen/console.h"
#include "screen/key_codes.h"
#include "screen/menu.h"
#include "screen/panes.h"

namespace {

// The words of the last search, offered again by the next.
std::string g_lastWords;

constexpr char kPrompt[] = "検索語：";
constexpr char kNothingFound[] = "一致するアーティクルはありません";

const char* const kResultHelpLines[] = {
    "",
    "  ↓、２　      ：結果のダウンスクロール  ",
    "  ↑、８　      ：結果のアップスクロール  ",
    "  Page/Roll Up　：結果のページアップ",
    "  Page/Roll Down：結果のページダウン",
    "  ﾘﾀｰﾝ、５　　　：アーティクルの表示",
    "  Ｎ、ｎ（表示中）：次の一致へ移動",
    "",
    "　Home  　　　　：ボスが来た！",
    "  ！　　　　　　：Ｄｏｓ－Ｓｈｅｌｌの起動",
    "  ？、Help(End) ：ヘルプメッセージの表示",
    "  Ｑ、ｑ、ESC 　：検索結果の終了",
    "",
};
const HelpText kResultHelp{static_cast<int>(sizeof kResultHelpLines / sizeof kResultHelpLines[0]),
                           kResultHelpLines};

inline bool PairAt(std::string_view s, size_t i) {
  return i + 1 < s.size() && sjis::IsLead(static_cast<unsigned char>(s[i])) &&
         sjis::IsTrail(static_cast<unsigned char>(s[i + 1]));
}

// What becomes of the control bytes of a text cut for a row. A log's text keeps them: the menu
// and the progress pane write it with cputsText, which shows them as pictures, as the tree and
// the viewer do (a NUL, which would end the row, is a blank). The words typed become blanks: the
// line input they are given back to would act on them.
enum class Controls { Pictures, Blanks };

// Up to `limit` bytes of `src` in whole characters, a lead byte without its trail byte as a
// blank, padded with blanks to `pad` bytes.
void AppendCut(std::string& out, std::string_view src, size_t limit, size_t pad, Controls controls) {
  size_t before = out.size(), i = 0;
  while (i < src.size()) {
    size_t n = PairAt(src, i) ? 2 : 1;
    if (i + n > limit) break;
    if (n == 2) {
      out.append(src, i, 2);
    } else {
      unsigned char c = static_cast<unsigned char>(src[i]);
      bool control = c < 0x20 || c == 0x7F;
      bool blank = sjis::IsLead(c) || c == 0 || (control && controls == Controls::Blanks);
      out.push_back(blank ? ' ' : static_cast<char>(c));
    }
    i += n;
  }
  if (out.size() - before < pad) out.append(pad - (out.size() - before), ' ');
}

// Where each screen line of an article begins in its text, cut as the viewer cuts it: at each
// line end (CR LF, LF, or a CR at the very end), then every `cols` bytes, one less where a
// double-byte character would straddle the edge.
struct Piece {
  size_t begin, end;
};
std::vector<Piece> ScreenPieces(std::string_view all, size_t cols) {
  std::vector<Piece> pieces;
  size_t pos = 0;
  while (pos < all.size()) {
    size_t lf = all.find('\n', pos);
    size_t end = lf == std::string_view::npos ? all.size() : lf + 1;
    size_t lineEnd = end;
    if (lineEnd > pos && all[lineEnd - 1] == '\n') --lineEnd;
    if (lineEnd > pos && all[lineEnd - 1] == '\r') --lineEnd;
    size_t p = pos;
    while (lineEnd - p >= cols) {
      std::string_view rest = all.substr(p, lineEnd - p);
      size_t i = 0;
      while (i < cols) {
        size_t n = PairAt(rest, i) ? 2 : 1;
        if (i + n > cols) break;
        i += n;
      }
      pieces.push_back({p, p + i});
      p += i;
    }
    pieces.push_back({p, lineEnd});
    pos = end;
  }
  return pieces;
}

// The matches of the words in each article the viewer shows, and the walk along the results.
class ResultMarks : public ArticleMarks {
 public:
  ResultMarks(std::vector<std::string> words, const std::vector<SearchHit>& hits)
      : words_(std::move(words)), hits_(hits) {
    for (size_t i = 0; i < hits_.size(); ++i) at_.emplace(hits_[i].article, i);
  }
  void opened(const Article* a) {
    auto it = at_.find(a);
    if (it != at_.end()) last_ = it->second;
  }
  std::vector<LineMarks> MarksOf(const Article* a, int cols) override {
    opened(a);
    std::string bytes;
    int err = 0;
    if (!a || !ReadArticleBytes(a, &bytes, &err)) return {};
    return ArticleLineMarks(bytes, words_, cols);
  }
  Article* NextAfter(const Article* a) override {
    auto it = at_.find(a);
    size_t from = it != at_.end() ? it->second : last_;
    return from + 1 < hits_.size() ? hits_[from + 1].article : nullptr;
  }

 private:
  std::vector<std::string> words_;
  const std::vector<SearchHit>& hits_;
  std::unordered_map<const Article*, size_t> at_;
  size_t last_ = 0;
};

// Keeps the marks of an outer search (the viewer can open a search of its own) for afterwards.
struct MarksInstalled {
  ArticleMarks* outer = CurrentArticleMarks();
  explicit MarksInstalled(ArticleMarks* m) { SetArticleMarks(m); }
  ~MarksInstalled() { SetArticleMarks(outer); }
};

ResultMarks* g_results = nullptr;

int ViewResult(ReaderContext* rc) {
  if (g_results) g_results->opened(static_cast<Article*>(rc->selectedData));
  ViewArticle(rc);
  return 0;
}

const MenuKey kResultKeys[] = {
    {KeyEsc, nullptr},
    {'Q', nullptr},
    {'5', ReaderAction<ViewResult>},
    {KeyEnter, ReaderAction<ViewResult>},
};

// The words, asked in a framed line input; false after Esc or when none were typed.
bool AskWords(ReaderContext* rc, std::string* words) {
  static const upload::LinePane kWordsPane{kPrompt, 33, 34, 34, " 全文検索 ", " ESC:中止 "};
  const size_t capacity = upload::FieldRoom(kWordsPane);
  std::vector<char> buffer(capacity, '\0');
  std::string start;
  AppendCut(start, g_lastWords, capacity - 1, 0, Controls::Blanks);
  int got = upload::AskLine(rc, kWordsPane, buffer.data(), capacity, start);
  if (got < 0) return false;
  *words = std::string(buffer.data(), static_cast<size_t>(got));
  g_lastWords = *words;
  return !textfold::QueryWords(*words).empty();
}

double Seconds(const timespec& t) { return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9; }

// The progress pane: the board at hand and the hits so far, redrawn at most every 50 ms; Esc
// stops the search.
class Progress {
 public:
  explicit Progress(ReaderContext* rc) : rc_(rc) {
    const int rows = rc->screenRows, cols = rc->screenCols;
    top_ = rows / 2 - 2;
    left_ = cols / 2 - 25;
    saved_.top = top_;
    saved_.left = left_;
    saved_.bottom = top_ + 3;
    saved_.right = cols / 2 + 26;
    open_ = SaveWindow(rc, &saved_) == 0;
    if (!open_) return;
    MakeBorder(top_, left_, top_ + 3, cols / 2 + 25, " 検索中 ", " ESC:中止 ");
    con::textattr(15);
    con::gotoxy(left_ + 2, top_ + 1);
    con::cputs("ボード：");
    con::gotoxy(left_ + 2, top_ + 2);
    con::cputs("一致　：");
  }
  ~Progress() {
    if (!open_) return;
    con::window(1, 1, rc_->screenCols, rc_->screenRows);
    RestoreWindow(&saved_);
  }
  bool tick(const Board* board, size_t hits) {
    double now = Seconds(con::nowPrecise());
    if (drawn_ && now - last_ < 0.05) return true;
    last_ = now;
    drawn_ = true;
    if (open_) {
      std::string name;
      AppendCut(name, board ? std::string_view(board->name) : std::string_view(), 38, 38, Controls::Pictures);
      con::textattr(15);
      con::gotoxy(left_ + 10, top_ + 1);
      con::cputsText(name.c_str());
      con::gotoxy(left_ + 10, top_ + 2);
      con::cputs(text::Format("%-8zu件", hits).c_str());
      con::flush();
    }
    while (KeyWaiting())
      if (ReadKey() == KeyEsc) return false;
    return true;
  }

 private:
  ReaderContext* rc_;
  SavedArea saved_;
  int top_ = 0, left_ = 0;
  bool open_ = false, drawn_ = false;
  double last_ = 0;
};

std::string ResultLine(const SearchHit& h, int cols) {
  const Article* a = h.article;
  std::string s;
  AppendCut(s, a->board ? std::string_view(a->board->name) : std::string_view(), 14, 14, Controls::Pictures);
  s += text::Format(" %04d 【", static_cast<int>(a->number));
  AppendCut(s, a->writer(), 16, 16, Controls::Pictures);
  s += "】";
  AppendCut(s, a->title(), 20, 20, Controls::Pictures);
  s += ' ';
  std::string_view line(h.line);
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  size_t room = cols > static_cast<int>(s.size()) + 1 ? static_cast<size_t>(cols) - s.size() - 1 : 0;
  AppendCut(s, line, room, 0, Controls::Pictures);
  return s;
}

void RunSearchScreens(ReaderContext* rc, std::vector<Article*> scope) {
  std::string typed;
  if (!AskWords(rc, &typed)) return;
  std::vector<std::string> words = textfold::QueryWords(typed);
  SearchRun run;
  {
    Progress progress(rc);
    run = SearchArticles(scope, words, [&](const Board* b, size_t hits) { return progress.tick(b, hits); });
  }
  if (run.hits.empty()) {
    InformPane(rc, run.stopped ? "中止しました（一致なし）" : kNothingFound);
    return;
  }

  std::vector<MenuLine> lines(run.hits.size());
  for (size_t i = 0; i < run.hits.size(); ++i) {
    MenuLine& l = lines[i];
    l.prev = i ? &lines[i - 1] : nullptr;
    l.next = i + 1 < lines.size() ? &lines[i + 1] : nullptr;
    l.flags = LineRepaint;
    l.fg = ArticleColor(run.hits[i].article);
    l.bg = 0;
    l.text = ResultLine(run.hits[i], rc->screenCols);
    l.keyCount = static_cast<int>(std::size(kResultKeys));
    l.keys = kResultKeys;
    l.data = run.hits[i].article;
  }
  std::string title = "［検索結果］ ";
  title += text::Format("%zu件%s  ", run.hits.size(), run.stopped ? "（中止）" : "");
  AppendCut(title, typed,
            static_cast<size_t>(std::max(0, rc->screenCols - 1 - static_cast<int>(title.size()))), 0,
            Controls::Blanks);
  if (static_cast<int>(title.size()) < rc->screenCols - 1)
    title.append(rc->screenCols - 1 - title.size(), ' ');

  ResultMarks marks(words, run.hits);
  MarksInstalled installed(&marks);
  ResultMarks* outer = g_results;
  g_results = &marks;
  Article* keepArticle = rc->currentArticle;

  Menu md;
  md.kind = MenuKind::List;
  md.flags = MenuFullScreen;
  md.lineCount = static_cast<int>(lines.size());
  md.top = 1;
  md.left = 1;
  md.height = -1;
  md.width = -1;
  md.startIndex = 0;
  md.titleAttr = 0x30;
  md.title = title.c_str();
  md.afterAction = ReaderAction<RecolorTreeLines>;
  md.help = &kResultHelp;
  md.firstLine = &lines[0];
  RunMenu(rc, &md);

  g_results = outer;
  rc->currentArticle = keepArticle;
}

// Results of a search over a huge archive can outgrow memory: that ends the search, not the reader.
void RunSearch(ReaderContext* rc, std::vector<Article*> scope) {
  try {
    RunSearchScreens(rc, std::move(scope));
  } catch (const std::bad_alloc&) {
    con::window(1, 1, rc->screenCols, rc->screenRows);
    ErrorPane(rc, "メモリー不足（検索）");
  }
}

}  // namespace

std::vector<LineMarks> ArticleLineMarks(std::string_view text, const std::vector<std::string>& words,
                                        int cols) {
  auto ranges = textfold::MatchRanges(text, words);
  std::vector<Piece> pieces = ScreenPieces(text, cols > 0 ? static_cast<size_t>(cols) : 80);
  std::vector<LineMarks> marks(pieces.size());
  size_t r = 0;
  for (size_t k = 0; k < pieces.size(); ++k) {
    const Piece& p = pieces[k];
    while (r < ranges.size() && ranges[r].second <= p.begin) ++r;
    // A match cut by the edge of the screen is marked on both of its lines.
    for (size_t q = r; q < ranges.size() && ranges[q].first < p.end; ++q) {
      size_t from = std::max(ranges[q].first, p.begin), to = std::min(ranges[q].second, p.end);
      if (from < to)
        marks[k].push_back(MatchSpan{static_cast<int>(from - p.begin), static_cast<int>(to - p.begin),
                                     ranges[q].first < p.begin});
    }
  }
  return marks;
}

int SearchFromBoardMenu(ReaderContext* rc) {
  std::vector<Article*> scope;
  for (Board* b = rc->firstBoard; b; b = b->next) AppendThreadOrder(b, &scope);
  RunSearch(rc, std::move(scope));
  return 0;
}

int SearchFromTree(ReaderContext* rc) {
  Board* board = rc->currentBoard;
  if (!board) {
    if (const Article* a = static_cast<const Article*>(rc->selectedData)) board = a->board;
  }
  std::vector<Article*> scope;
  AppendThreadOrder(board, &scope);
  RunSearch(rc, std::move(scope));
  return 0;
}

int SearchFromArticle(ReaderContext* rc) {
  Article* shown = static_cast<Article*>(rc->selectedData);
  if (!shown) return 0;
  std::vector<Article*> order;
  AppendThreadOrder(shown->board, &order);
  // The article shown, then the articles after it, then those before it.
  auto at = std::find(order.begin(), order.end(), shown);
  std::vector<Article*> scope;
  if (at == order.end()) {
    scope.push_back(shown);
  } else {
    scope.insert(scope.end(), at, order.end());
    scope.insert(scope.end(), order.begin(), at);
  }
  RunSearch(rc, std::move(scope));
  return 0;
}
