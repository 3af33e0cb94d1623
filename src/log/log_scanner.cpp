// The scanner of one capture log and its three section parsers: numbered board sections, mail,
// and visits of the free message board.
#include "log/log_scanner.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <new>
#include <optional>
#include <utility>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/exit_status.h"
#include "log/article_pool.h"
#include "log/attention_match.h"
#include "model/board_index.h"
#include "log/line_reader.h"
#include "log/log_files.h"
#include "log/log_start.h"
#include "log/number_index.h"
#include "log/short_texts.h"
#include "log/progress.h"
#include "model/record_lists.h"
#include "model/records.h"
#include "platform/memory.h"
#include "platform/sjis.h"
#include "platform/text.h"

using logscan::Line;
using logscan::LineReader;

namespace {

// An article being read: the fields its record gets, and its texts (in the scan's buffers, or
// constant) until the record is made.
struct Draft {
  Article fields;
  std::string_view writer, title;
};

// Where the scan stands between lines: at the top (menus, board lists), in a numbered board
// section, or in a stretch it passes over until the main menu comes back.
enum ScanState { ScanNormal, ScanBoard, ScanIgnore };

// An offset past every line: no line holding an attention string (yet).
constexpr int64_t kNoAttention = INT64_MAX;

const char kPrompt[] = "メッセージを入力して下さい";
const char kMarkerEmpty[] = "･･･ 未読なし";
const char kMarkerNoMessages[] = "･･･ No messages found.";
const char kMarkerSearching[] = "･･･ 検索中";
const char kMarkerSkip[] = "･･･ スキップ";
const char kMarkerSkipped[] = "･･･ Skipped.";
constexpr char kMarkerLead[] = "･･･ ";

// First bytes of the lines a board section looks at ("*CH", ESC, "Private Message", a board-list
// line, "Message  #"), and NUL: such a line is left to next(), which cuts it there.
const logscan::StopSet kSectionStop("*\x1bPM0123456789\0");

class HeaderTexts;

// What one log's scan shares with its section parsers.
struct Scan {
  BoardList* boards;
  const char* name;
  LineReader reader;
  ScanState state = ScanNormal;
  const LogFile* log = nullptr;  // the log and its size, for the records
  uint16_t flags = 0;            // the settings' flags
  std::vector<std::string> attention;
  std::optional<logscan::AttentionMatch> attentionMatch;  // made when there are strings
  bool attentionOn = false;
  // Attention of the line last examined, worked out once even when the line is read again.
  int64_t attentionLineNo = -1;
  bool attentionInLine = false;
  // The articles of each numbered board by number, so that a showing of a number the board
  // already holds is found without walking the board; kept across logs by the caller.
  BoardNumbers* byNumber = nullptr;
  // The board last found under each board number (by its low bits), with that number and where
  // the title begins in its name: a header or a board-list line gives a number and a title, and
  // of the same number it names that board exactly when it gives the same title (a board's name
  // is made of both), which is compared in place before a name is made and looked up
  // (KnownBoard). Boards are never removed.
  struct KnownName {
    Board* board = nullptr;
    int32_t number = -1;
    size_t titleAt = 0;
  };
  std::array<KnownName, 256> boardByNumber{};
  LogPart* part = nullptr;  // a stretch of a log analysed apart, or NULL
  // Kept from one board-list line to the next, so that such a line allocates nothing.
  std::string boardName;
  // The texts of the headers being read, whose room every section of the log uses again.
  HeaderTexts* texts = nullptr;

  NumberIndex& numbers(Board* b) { return byNumber->of(b); }
  // A channel mark closed the section being read: at a stretch's last line, the next stretch
  // begins as assumed.
  void closedBy(const Line& l) {
    if (part && l.start == part->boundary) {
      part->synced = true;
      part->boundaryLineNo = l.no;
    }
  }
};

bool Contains(const Line& l, const char* lit, size_t len, size_t* at = nullptr) {
  // A line too long to hold was searched as it went by; a marker beyond the part held cuts the
  // line where that part ends.
  if (l.whole)
    if (const int64_t* first = l.whole->first(std::string_view(lit, len), false)) {
      if (*first < 0) return false;
      if (at) *at = std::min(static_cast<size_t>(*first), l.n);
      return true;
    }
  // The first byte by memchr, then a compare: for these short patterns faster than memmem.
  size_t p = std::string_view(l.s, l.n).find(std::string_view(lit, len));
  if (p == std::string_view::npos) return false;
  if (at) *at = p;
  return true;
}
template <size_t N>
bool Contains(const Line& l, const char (&lit)[N], size_t* at = nullptr) {
  return Contains(l, lit, N - 1, at);
}

// Whether the line holds an attention string, worked out once even when the line is read again.
bool LineAttentionSearched(Scan& sc, const Line& l) {
  if (sc.attentionLineNo == l.no) return sc.attentionInLine;
  bool hit = false;
  if (l.whole) {
    // A line too long to hold was searched piece by piece as it went by.
    for (const std::string& a : sc.attention) {
      const int64_t* first = l.whole->first(a, true);
      if (first && *first >= 0) {
        hit = true;
        break;
      }
    }
  } else {
    hit = sc.attentionMatch->foundIn(l.s, l.n);
  }
  sc.attentionLineNo = l.no;
  sc.attentionInLine = hit;
  return hit;
}

// Asked of every line read: inline for the usual run, without attention strings.
inline bool LineAttention(Scan& sc, const Line& l) { return sc.attentionOn && LineAttentionSearched(sc, l); }

// The markers a board-list line may carry, and where each first lies in it (npos: not there).
// Every marker begins with the lead: the line is searched for the lead's first byte once, and
// each marker tested where a lead stands, which finds each where a search of its own would
// (a search of its own for each marker went through every 0xA5 of the line, a common second
// byte of a double-byte character, once for each marker).
struct Markers {
  enum Kind { Empty, NoMessages, Searching, Skip, Skipped, kKinds };
  size_t lead = std::string::npos;
  size_t at[kKinds] = {std::string::npos, std::string::npos, std::string::npos, std::string::npos,
                       std::string::npos};
  // Whether the line holds a marker of one of the kinds given, and where the first of them in the
  // order given lies (not the first in the line).
  bool first(Kind a, Kind b, Kind c, size_t* where) const { return first(a, b, where) || first(c, c, where); }
  bool first(Kind a, Kind b, size_t* where) const {
    size_t p = at[a] != std::string::npos ? at[a] : at[b];
    if (p == std::string::npos) return false;
    *where = p;
    return true;
  }
};

Markers FindMarkers(const Line& l) {
  // The lead's last byte, a blank, is in it nowhere else: no lead begins inside another.
  static_assert([] {
    for (size_t i = 0; i + 2 < sizeof kMarkerLead; ++i)
      if (kMarkerLead[i] == ' ') return false;
    return kMarkerLead[sizeof kMarkerLead - 2] == ' ';
  }());
  static constexpr std::string_view kText[Markers::kKinds] = {kMarkerEmpty, kMarkerNoMessages,
                                                              kMarkerSearching, kMarkerSkip, kMarkerSkipped};
  constexpr size_t kLead = sizeof kMarkerLead - 1;
  Markers m;
  if (l.whole) {
    // A line too long to hold was searched as it went by.
    size_t at;
    if (Contains(l, kMarkerLead, &at)) m.lead = at;
    for (int k = 0; k < Markers::kKinds; ++k)
      if (Contains(l, kText[k].data(), kText[k].size(), &at)) m.at[k] = at;
    return m;
  }
  const char* s = l.s;
  const size_t n = l.n;
  for (size_t p = 0; p + kLead <= n;) {
    const void* hit = memchr(s + p, kMarkerLead[0], n - p - (kLead - 1));
    if (!hit) break;
    const size_t q = static_cast<size_t>(static_cast<const char*>(hit) - s);
    if (memcmp(s + q, kMarkerLead, kLead) == 0) {
      if (m.lead == std::string::npos) m.lead = q;
      for (int k = 0; k < Markers::kKinds; ++k)
        if (m.at[k] == std::string::npos && n - q >= kText[k].size() && s[q + kLead] == kText[k][kLead] &&
            memcmp(s + q + kLead, kText[k].data() + kLead, kText[k].size() - kLead) == 0)
          m.at[k] = q;
      p = q + kLead;
      continue;
    }
    p = q + 1;
  }
  return m;
}

// The state a board-list line's marker leads to, and where that marker lies; false when the line
// carries none of them.
bool StateAfterMarker(const Markers& m, ScanState* state, size_t* at) {
  if (m.first(Markers::Empty, Markers::NoMessages, Markers::Searching, at)) {
    *state = ScanNormal;
    return true;
  }
  if (m.first(Markers::Skip, Markers::Skipped, at)) {
    *state = ScanBoard;
    return true;
  }
  return false;
}

// A line of the host's list of boards begins with the board's number (up to four digits) and ": ".
inline bool BoardListNumber(const Line& l, int32_t* number) {
  if (!logscan::ReadNumber(l.s, l.n, 0, false, 4, number)) return false;
  size_t digits = 0;
  while (digits < l.n && digits < 4 && l.s[digits] >= '0' && l.s[digits] <= '9') ++digits;
  return digits + 1 < l.n && l.s[digits] == ':' && l.s[digits + 1] == ' ';
}

// "*CH" followed by a decimal number.
inline bool IsChannelMark(const Line& l) {
  int32_t v;
  return l.begins("*CH") && logscan::ReadNumber(l.s, l.n, 3, false, 2, &v);
}

uint32_t LengthBetween(int64_t from, int64_t to) {
  int64_t d = to - from;
  if (d < 0) return 0;
  return d > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(d);
}

// Text of the line from `col` to its end, without the line end, into `out` (its room is reused).
void RestInto(short_texts::Text* out, const Line& l, size_t col) {
  if (col < l.n) out->assign(l.s + col, l.n - col);
  else out->clear();
}

// The digits of "%02d" for a board number (read as digits, never negative), at the end of `num`.
size_t BoardDigits(int32_t no, char (&num)[16]) {
  char* p = num + sizeof num;
  uint32_t u = no < 0 ? 0u : static_cast<uint32_t>(no);
  int digits = 0;
  do {
    *--p = static_cast<char>('0' + u % 10);
    u /= 10;
    ++digits;
  } while (u || digits < 2);
  return static_cast<size_t>(num + sizeof num - p);
}

// "#%02d %s": the name of a numbered board (without printf), into `name`.
void MakeBoardName(std::string* name, int32_t no, const char* title, size_t n) {
  char num[16];
  size_t d = BoardDigits(no, num);
  name->clear();
  name->reserve(d + 2 + n);
  *name += '#';
  name->append(num + sizeof num - d, d);
  *name += ' ';
  name->append(title, n);
}

// The board last found under number `no`, when its name is the one MakeBoardName would make of
// `no` and the title; else NULL.
Board* KnownBoard(const Scan& sc, int32_t no, const char* title, size_t n) {
  const Scan::KnownName& k = sc.boardByNumber[static_cast<uint32_t>(no) & 255];
  return k.board && k.number == no && k.board->name.size() == k.titleAt + n &&
                 memcmp(k.board->name.data() + k.titleAt, title, n) == 0
             ? k.board
             : nullptr;
}
// `b` was found under `no`: its name is MakeBoardName's of `no` and a title.
void RememberBoard(Scan& sc, int32_t no, Board* b) {
  sc.boardByNumber[static_cast<uint32_t>(no) & 255] = {b, no, b->name.find(' ') + 1};  // "#", digits, " "
}

// The first byte c at or after `col`, or npos. In a header it is a few bytes away: those are
// looked at before a call is made for the rest.
size_t ByteFrom(const Line& l, size_t col, char c) {
  for (size_t end = std::min(l.n, col + 8); col < end; ++col)
    if (l.s[col] == c) return col;
  if (col >= l.n) return std::string::npos;
  const void* p = memchr(l.s + col, c, l.n - col);
  return p ? static_cast<size_t>(static_cast<const char*>(p) - l.s) : std::string::npos;
}

// The first blank at or after `col`, or npos.
size_t BlankFrom(const Line& l, size_t col) { return ByteFrom(l, col, ' '); }

bool NewString(std::string* out, const std::string& from) {
  if (!mem::Available(from.size() + 1)) return false;
  try {
    *out = from;
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// The events of a log analysed apart, and its flags (Append has no scan at hand).
thread_local LogEvents* t_events = nullptr;
thread_local uint16_t t_scanFlags = 0;
thread_local int64_t t_lineTag = 0;  // LogPart::lineTag of the stretch analysed apart

// A number shown again: counted, or listed with -v; a log analysed apart leaves it to its join.
void Duplicate(Scan& sc, Board* board, int64_t lineNo, int32_t number) {
  if (t_events) {
    t_events->events.push_back({LogEvents::Duplicate, 0, board, number, lineNo});
    return;
  }
  progress::Duplicate(sc.name, lineNo, number, sc.flags);
}

// A log analysed apart reports nothing: it is analysed again as usual, which does. Else the
// status line is cleared and the progress written, so that the report stands after them.
bool MayReport() {
  if (t_events) {
    t_events->reported = true;
    return false;
  }
  progress::ClearStatus();
  progress::Flush();
  return true;
}

void ReportMessage(const char* cp932) {
  if (MayReport()) text::Report(cp932, ENOMEM);
}

void ReportName(const char* name, int err) {
  if (MayReport()) text::ReportPath(name, err);
}

// Whether a writer and a title of these sizes can be had; false after the report when not.
bool TextsAvailable(size_t writerSize, size_t titleSize) {
  if (!mem::Available(writerSize + 1)) {
    ReportMessage("書き込み者領域不足です");
    return false;
  }
  if (!mem::Available(titleSize + 1)) {
    ReportMessage("アーティクルのタイトル領域不足です");
    return false;
  }
  return true;
}

// The texts of a header being read and of the article pending, kept across headers so that their
// room is reused: the record made of the article copies them. Two pairs of buffers take turns
// (swapping short strings would copy them).
class HeaderTexts {
 public:
  // Of the header being read.
  short_texts::Text& writer() { return pairs_[reading_].writer; }
  short_texts::Text& title() { return pairs_[reading_].title; }
  // The header's texts become the pending article's, viewed by `draft`; false after the report
  // when they cannot be had.
  bool pass(Draft* draft) {
    Pair& read = pairs_[reading_];
    if (!TextsAvailable(read.writer.size(), read.title.size())) return false;
    draft->writer = read.writer.view();
    draft->title = read.title.view();
    reading_ ^= 1;
    return true;
  }

 private:
  struct Pair {
    short_texts::Text writer, title;
  };
  Pair pairs_[2];
  int reading_ = 0;
};

// The text of a subject line after "Subj: "; an empty subject is a blank.
void SubjectText(const Line& l, short_texts::Text* title) {
  if (l.withEnd() <= 7) title->assign(" ", 1);
  else RestInto(title, l, 6);
}

// The subject line of a board's header: the title, and the parent number when it answers another
// article.
void ParseSubject(const Line& l, short_texts::Text* title, int32_t* parent) {
  *parent = -1;
  int32_t v;
  if (l.n >= 9 && memcmp(l.s + 6, "Re:", 3) == 0 && logscan::ReadNumber(l.s, l.n, 9, false, 0, &v)) {
    *parent = v;
    // The line's first ")": "Subj: Re:" holds none. A subject that names the article it answers
    // but holds no ")" keeps its whole text.
    size_t close = ByteFrom(l, 9, ')');
    RestInto(title, l, close != std::string::npos ? close + 1 : 6);
    return;
  }
  SubjectText(l, title);
}

// The sender's name on a "Private Message" line: the first word after its first blank from
// column 25 on; false when there is none. A word that ends the line keeps the line end.
bool MailWriter(const Line& l, short_texts::Text* writer) {
  const size_t blank = BlankFrom(l, 25);
  if (blank == std::string::npos) return false;
  size_t from = blank + 1;
  while (from < l.n && l.s[from] == ' ') ++from;
  if (from >= l.n) return false;
  size_t to = from;
  while (to < l.n && l.s[to] != ' ') ++to;
  writer->assign(l.s + from, to - from);
  if (to == l.n && l.lf) writer->push_back('\n');
  return true;
}

// A "Private Message" line that carries a sender: its ID (0 for the system operator).
bool MailHeaderId(const Line& l, int32_t* id) {
  int32_t v = 0;
  bool read =
      logscan::ReadNumber(l.s, l.n, 28, true, 0, &v) || logscan::ReadNumber(l.s, l.n, 29, true, 0, &v);
  bool sysop = l.n >= 30 && strncasecmp(l.s + 25, "SYSOP", 5) == 0;
  if (sysop) {
    *id = 0;
    return true;
  }
  if (read) *id = v;
  return read;
}

// The record of the draft, appended to the list head..tail and shown on the status line; reported
// when memory ran out. The record keeps copies of the draft's texts: a parser reuses its buffers.
void Append(Article** head, Article** tail, const Draft& draft) {
  Article* a = nullptr;
  if (mem::Available(sizeof(Article))) a = article_pool::Make(draft.fields, draft.writer, draft.title);
  if (!a) {
    ReportMessage("ＡＣＢ領域不足です");
    return;
  }
  a->threadNext = a->threadPrev = nullptr;
  a->lineNo += t_lineTag;
  LinkArticle(head, tail, a);
  progress::Status(a, t_scanFlags);
}

// The draft's article, if it holds one (and has a board), ends at `end`: its record is made,
// marked when a line holding an attention string began before `end`, and the draft is emptied.
void Finish(Draft& draft, Board* board, int64_t end, int64_t firstAttention) {
  Article& fields = draft.fields;
  if (fields.offset < 0 || !board) return;
  fields.length = LengthBetween(fields.offset, end);
  if (firstAttention < end) fields.flags |= ArticleAttention;
  Append(&board->firstArticle, &board->lastArticle, draft);
  fields.offset = -1;
}

// The same for a numbered board, whose articles are indexed by number.
void FinishNumbered(Scan& sc, Draft& draft, Board* board, int64_t end, int64_t firstAttention) {
  if (draft.fields.offset < 0 || !board) return;
  Article* before = board->lastArticle;
  Finish(draft, board, end, firstAttention);
  if (board->lastArticle != before) sc.numbers(board).add(board->lastArticle);
}

// ---------------------------------------------------------------------------------------------
// Numbered board sections.

// What a numbered board section carries from line to line: the article pending (complete once
// the next header or the section's end is seen) and where the last header stood.
struct Section {
  Draft draft;
  HeaderTexts& texts;
  Board* pendingBoard = nullptr;
  // Smallest offset of a line holding an attention string since the pending article began: the
  // article holds one exactly when that line lies before the article's end.
  int64_t firstAttention = kNoAttention;
  // The line a posting prompt is counted from (it stands four lines after): the section's opening
  // line, then each header's time line.
  int64_t promptBase = 0;
  bool promptBaseSet = false;
  int64_t lastHeaderStart = -1;

  explicit Section(HeaderTexts& t) : texts(t) { draft.fields.offset = -1; }
  // A line read: its attention string, if any, counts for the pending article and for the header
  // being read (headerAttention).
  void note(Scan& sc, const Line& x, int64_t* headerAttention) {
    if (LineAttention(sc, x)) {
      if (firstAttention == kNoAttention) firstAttention = x.start;
      if (headerAttention && *headerAttention == kNoAttention) *headerAttention = x.start;
    }
  }
  // The pending article ends at `end`.
  void finish(Scan& sc, int64_t end) { FinishNumbered(sc, draft, pendingBoard, end, firstAttention); }
};

// A header as the host prints it: "Message  #", the time line with the board, the subject line,
// three more.
struct Header {
  int64_t start = 0;  // offset of the "Message  #" line
  int32_t number = 0;
  int32_t parent = -1;
  Board* board = nullptr;  // the board, when known without a name made (else boardName)
  int32_t boardNo = 0;
  std::string boardName;
  int64_t lastLine = 0;              // the last line of the header read
  int64_t attention = kNoAttention;  // offset of its first line holding an attention string
};
enum class HeaderRead { Header, NotAHeader, Posting, LogEnded };

// Reads the header that begins with `l`, a "Message  #" line with its number; the writer and
// the title go to the section's texts. Posting: the host asked for a message after it.
HeaderRead ReadHeader(Scan& sc, Section& sec, Line& l, int32_t number, Header* h) {
  h->start = l.start;
  h->number = number;
  sec.lastHeaderStart = h->start;
  size_t blank = BlankFrom(l, 24);
  if (blank == std::string::npos) return HeaderRead::NotAHeader;
  RestInto(&sec.texts.writer(), l, blank + 1);
  h->attention = LineAttention(sc, l) ? l.start : kNoAttention;

  if (!sc.reader.next(&l)) return HeaderRead::LogEnded;
  sec.promptBase = l.no;
  sec.note(sc, l, &h->attention);
  int32_t boardNo;
  if (!l.begins("Time: ") || l.n < 32 || memcmp(l.s + 24, "Section ", 8) != 0 ||
      !logscan::ReadNumber(l.s, l.n, 32, true, 0, &boardNo))
    return HeaderRead::NotAHeader;
  const size_t blankBeforeTitle = BlankFrom(l, 32);
  if (blankBeforeTitle == std::string::npos) return HeaderRead::NotAHeader;
  // The board last found under this number is asked first; a name is made only for another.
  const char* title = l.s + blankBeforeTitle + 1;
  const size_t titleLen = l.n - blankBeforeTitle - 1;
  h->board = KnownBoard(sc, boardNo, title, titleLen);
  h->boardNo = boardNo;
  h->boardName.clear();
  if (!h->board) MakeBoardName(&h->boardName, boardNo, title, titleLen);

  if (!sc.reader.next(&l)) return HeaderRead::LogEnded;
  sec.note(sc, l, &h->attention);
  if (!l.begins("Subj: ")) return HeaderRead::NotAHeader;
  ParseSubject(l, &sec.texts.title(), &h->parent);

  h->lastLine = l.no;
  for (int k = 0; k < 3; ++k) {
    if (!sc.reader.next(&l)) break;
    sec.note(sc, l, &h->attention);
    h->lastLine = l.no;
    if (l.begins(kPrompt)) return HeaderRead::Posting;
  }
  return HeaderRead::Header;
}

// The header's article becomes the pending one: a number its board holds already is replaced,
// the article pending before is complete. 0; NoTextSpace after its report; -1 when the board
// could not be had (the header is passed over).
int TakeHeader(Scan& sc, Section& sec, const Header& h) {
  Board* board = h.board;
  if (!board) {
    board = FindOrAddBoard(h.boardName, sc.boards);
    if (!board) return -1;
    RememberBoard(sc, h.boardNo, board);
  }
  if (!sec.pendingBoard) sec.pendingBoard = board;

  const int64_t lineNo = h.lastLine + 1;
  auto duplicate = [&]() {
    Duplicate(sc, board, lineNo, h.number);
    --board->articleCount;
  };
  NumberIndex& known = sc.numbers(board);
  if (Article* dup = known.find(h.number)) {
    duplicate();
    known.erase(h.number);
    RemoveArticle(&board->firstArticle, &board->lastArticle, dup);
  } else if (t_events) {
    // An earlier log may hold the number: whoever joins the logs decides, here.
    t_events->events.push_back({LogEvents::Probe, 0, board, h.number, lineNo});
  }
  // The same number twice in a row: the later showing replaces the pending one too.
  if (sec.draft.fields.offset >= 0 && sec.pendingBoard == board && sec.draft.fields.number == h.number) {
    duplicate();
    sec.draft.fields.offset = -1;
  }

  sec.finish(sc, h.start);
  sec.firstAttention = h.attention;

  if (!sec.texts.pass(&sec.draft)) return exit_status::NoTextSpace;
  sec.draft.fields = {.number = h.number,
                      .parentNumber = h.parent,
                      .offset = h.start,
                      .lineNo = lineNo,
                      .board = board,
                      .log = sc.log};
  ++board->articleCount;
  sec.pendingBoard = board;
  return 0;
}

// A line that ends the section (a posting prompt, a channel mark, a screen clear, mail, a
// board-list line with a marker): true, the pending article finished and the state the line
// leads to set.
bool EndsSection(Scan& sc, Section& sec, const Line& l) {
  // The host asks for a message: the header before it began a posting, not a reading. The
  // article that was pending is complete and ends where the posting's header began.
  if (l.no == sec.promptBase + 4 && l.begins(kPrompt)) {
    sc.state = ScanNormal;
    sec.finish(sc, sec.lastHeaderStart > sec.draft.fields.offset ? sec.lastHeaderStart : l.start);
    return true;
  }
  if (IsChannelMark(l) || l.begins("\x1b[2J")) {
    sc.closedBy(l);
    sc.state = ScanNormal;
    sec.finish(sc, l.start);
    return true;
  }
  if (l.begins("Private Message")) {
    sc.reader.handBack(l);
    sc.state = ScanNormal;
    sec.finish(sc, l.start);
    return true;
  }
  // A board-list line with a marker; one with the markers' lead alone ends the section too.
  int32_t boardNo;
  if (l.n > 0 && l.s[0] >= '0' && l.s[0] <= '9' && BoardListNumber(l, &boardNo)) {
    const Markers m = FindMarkers(l);
    if (m.lead == std::string::npos) return false;
    ScanState next;
    size_t at;
    const bool marked = StateAfterMarker(m, &next, &at);
    sec.finish(sc, l.start);
    if (marked) {
      sc.state = next;
      sc.reader.handBack(l);
    }
    return true;
  }
  return false;
}

int ParseBoardSection(Scan& sc) {
  Section sec(*sc.texts);
  Line l;
  for (;;) {
    // Past a header's posting prompt, and with no attention strings to look for, a line of
    // article text matters only when its first byte could begin a pattern.
    if (sec.promptBaseSet && !sc.attentionOn && sc.reader.linesRead() + 1 > sec.promptBase + 4)
      sc.reader.skipWhile(kSectionStop);
    if (!sc.reader.next(&l)) {
      sec.finish(sc, sc.reader.lastStart());
      return 0;
    }
    if (!sec.promptBaseSet) {
      sec.promptBase = l.no;  // the section's opening line
      sec.promptBaseSet = true;
    }
    sec.note(sc, l, nullptr);
    if (EndsSection(sc, sec, l)) return 0;

    int32_t number;
    if (!(l.begins("Message  #") && logscan::ReadNumber(l.s, l.n, 10, true, 4, &number))) continue;
    Header h;
    switch (ReadHeader(sc, sec, l, number, &h)) {
      case HeaderRead::NotAHeader:
        continue;
      case HeaderRead::LogEnded:
        sec.finish(sc, sc.reader.lastStart());
        return 0;
      case HeaderRead::Posting:
        sc.state = ScanNormal;
        sec.finish(sc, h.start);
        return 0;
      case HeaderRead::Header:
        break;
    }
    if (int code = TakeHeader(sc, sec, h); code > 0) return code;
  }
}

// ---------------------------------------------------------------------------------------------
// Mail.

int ParseMail(Scan& sc) {
  Draft draft;
  draft.fields.offset = -1;  // no mail pending
  HeaderTexts& texts = *sc.texts;
  Board* mailBoard = nullptr;
  Line l;
  auto endSection = [&](int64_t end) {
    Finish(draft, mailBoard, end, kNoAttention);  // mail is not looked at for attention strings
    return 0;
  };
  for (;;) {
    if (!sc.reader.next(&l)) return endSection(sc.reader.lastStart());
    if (IsChannelMark(l) || l.begins("EDIT (S:") || l.begins("[RET]:next")) {
      sc.closedBy(l);
      sc.state = ScanNormal;
      return endSection(l.start);
    }
    if (l.begins("Message  #")) {
      sc.reader.handBack(l);
      sc.state = ScanNormal;
      return endSection(l.start);
    }
    int32_t id;
    if (!(l.begins("Private Message") && MailHeaderId(l, &id))) continue;

    const int64_t pos = l.start;
    const int64_t headerLine = l.no;
    if (!MailWriter(l, &texts.writer())) continue;

    if (!sc.reader.next(&l)) return endSection(sc.reader.lastStart());
    if (!l.begins("Time: ")) continue;
    if (!sc.reader.next(&l)) return endSection(sc.reader.lastStart());
    if (!l.begins("Subj: ")) continue;
    SubjectText(l, &texts.title());

    Board* board = FindOrAddBoard(MailBoardName, sc.boards);
    if (!board) continue;
    // The mail pending ends where this header starts.
    if (mailBoard) Finish(draft, mailBoard, pos, kNoAttention);
    mailBoard = board;

    if (!texts.pass(&draft)) return exit_status::NoTextSpace;
    draft.fields = {.number = id, .offset = pos, .lineNo = headerLine + 3, .board = board, .log = sc.log};
    ++board->articleCount;
    board->flags |= BoardMail;
  }
}

// ---------------------------------------------------------------------------------------------
// A visit of the free message board: one article for the whole stretch.

int ParseFreeBoard(Scan& sc) {
  static constexpr std::string_view kWriter = "Free Post", kTitle = FreeBoardName;
  Line l;
  if (!TextsAvailable(kWriter.size(), kTitle.size())) {
    sc.reader.next(&l);  // the visit is lost; scanning goes on after its first line
    return exit_status::NoTextSpace;
  }
  Board* board = FindOrAddBoard(FreeBoardName, sc.boards);
  if (!board) {
    sc.reader.next(&l);
    return 0;
  }
  if (!sc.reader.next(&l)) return 0;
  Draft draft;
  draft.writer = kWriter;
  draft.title = kTitle;
  // The visits are numbered over the whole run; the board counts every visit taken.
  draft.fields = {
      .number = board->articleCount + 1, .offset = l.start, .lineNo = l.no, .board = board, .log = sc.log};
  ++board->articleCount;
  board->flags |= BoardFreePost;

  int64_t firstAttention = kNoAttention;
  for (bool first = true;; first = false) {
    if (!first && !sc.reader.next(&l)) break;
    if (IsChannelMark(l)) {
      sc.closedBy(l);
      sc.state = ScanNormal;
      Finish(draft, board, l.start, firstAttention);
      return 0;
    }
    int32_t id;
    if ((l.begins("Private Message") && MailHeaderId(l, &id)) || l.begins("Message  #")) {
      sc.reader.handBack(l);
      sc.state = ScanNormal;
      Finish(draft, board, l.start, firstAttention);
      return 0;
    }
    if (firstAttention == kNoAttention && LineAttention(sc, l)) firstAttention = l.start;
  }
  Finish(draft, board, sc.reader.lastStart(), firstAttention);
  return 0;
}

// ---------------------------------------------------------------------------------------------
// The host's list of boards: "0012: ", nine more bytes, the title from column 15, a marker.

// Where the text before `cut` ends once blanks, half-width dots and full stops are taken from its
// end, a character at a time: a 0xA5 that is the second byte of a double-byte character (け is
// 82 A5) stays, or the name would end in half a character and no longer match the board's
// "Section" name.
// The characters are walked once, and the end of the last one that stays is kept. The walk begins
// after the last byte that is no lead byte, nor a blank or a dot: such a byte ends a character
// wherever the walk from the line's start stands (a character of its own or the second byte of a
// pair), a character that stays, and that walk would pass there too.
size_t TrimmedEnd(const Line& l, size_t cut) {
  auto goes = [](unsigned char c) { return c == ' ' || c == 0xA5 || c == '.'; };  // as a single byte
  size_t from = cut;
  while (from > 0) {
    const unsigned char c = static_cast<unsigned char>(l.s[from - 1]);
    if (!sjis::IsLead(c) && !goes(c)) break;
    --from;
  }
  size_t kept = from;
  for (size_t i = from; i < cut;) {
    const unsigned char c = static_cast<unsigned char>(l.s[i]);
    const bool pair = sjis::IsLead(c) && i + 1 < cut && sjis::IsTrail(static_cast<unsigned char>(l.s[i + 1]));
    i += pair ? 2 : 1;
    if (pair || !goes(c)) kept = i;
  }
  return kept;
}

// A board-list line with a marker sets the state the marker leads to, and its board is found or
// added (its title runs from column 15 to the marker).
void BoardListLine(Scan& sc, const Line& l) {
  int32_t number;
  if (!BoardListNumber(l, &number)) return;
  size_t markerAt;
  if (!StateAfterMarker(FindMarkers(l), &sc.state, &markerAt)) return;
  const size_t cut = TrimmedEnd(l, markerAt);
  const char* title = l.s + 15;
  const size_t titleLen = cut > 15 ? cut - 15 : 0;
  const Board* known = KnownBoard(sc, number, title, titleLen);
  std::string& name = sc.boardName;
  if (!known) MakeBoardName(&name, number, title, titleLen);
  // Asked as for a name made, whether or not one was.
  if (!mem::Available((known ? known->name : name).size() + 1)) {
    ReportMessage("タイトル文字列領域不足です");
    return;
  }
  if (known) return;
  if (Board* b = FindOrAddBoard(name, sc.boards)) RememberBoard(sc, number, b);
}

}  // namespace

// ---------------------------------------------------------------------------------------------

Board* FindOrAddBoard(const std::string& name, BoardList* boards) {
  // Walking the list for every name made a log of many boards quadratic.
  try {
    if (!boards->boardIndex) boards->boardIndex = std::make_shared<BoardIndex>();
    if (Board* b = boards->boardIndex->find(name, boards->firstBoard, boards->lastBoard)) return b;
  } catch (const std::bad_alloc&) {
    if (boards->boardIndex) boards->boardIndex->clear();
    ReportMessage("ＢＣＢ領域不足です");
    return nullptr;
  }
  Board* b = nullptr;
  if (mem::Available(sizeof(Board))) b = new (std::nothrow) Board;
  if (!b) {
    ReportMessage("ＢＣＢ領域不足です");
    return nullptr;
  }
  if (!NewString(&b->name, name)) {
    delete b;
    ReportMessage("タイトル文字列領域不足です");
    return nullptr;
  }
  LinkBoard(boards, b);
  try {
    boards->boardIndex->added(b);
  } catch (const std::bad_alloc&) {
    boards->boardIndex->clear();  // indexed afresh when asked next
  }
  return b;
}

int ScanLog(BoardList* boards, const ScanSettings& settings, const char* name) {
  BoardNumbers numbers;
  return ScanLog(boards, settings, name, &numbers);
}

namespace {

// Opens the log (or the stretch of it) for the scan's reader and keeps its LogFile for the
// records: 0, or the start-up code after the report.
int OpenLog(Scan& sc, const ScanSettings& settings, const char* name, const LogPart* part) {
  // Never waiting for a pipe's writer: such a log cannot be measured and is reported below.
  int fd = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    ReportName(name, errno);
    return exit_status::CannotOpen;
  }
  auto fail = [&](int err, int code) {
    ::close(fd);
    ReportName(name, err);
    return code;
  };
  struct stat st;
  const bool statted = fstat(fd, &st) == 0;
  const bool regular = statted && S_ISREG(st.st_mode);
  if (statted && S_ISDIR(st.st_mode)) return fail(EISDIR, exit_status::CannotOpen);
  if (settings.firstBytes && regular && (!part || part->from == 0)) *settings.firstBytes = ReadLogStart(fd);
  int64_t logSize;
  if (part) {
    // Split where its size was found: the stretch's bytes are read from where it begins.
    if (lseek(fd, part->from, SEEK_SET) != part->from) return fail(errno, exit_status::CannotRewind);
    logSize = part->logSize;
    sc.reader.attach(fd, part->to - part->from, part->from, part->linesBefore);
  } else {
    // A regular file's size is the one just found; anything else is measured by seeking to its
    // end and back (two calls a log, a year of logs at a start).
    off_t size;
    if (regular) {
      size = st.st_size;
    } else {
      size = lseek(fd, 0, SEEK_END);
      if (size == static_cast<off_t>(-1)) return fail(errno, exit_status::CannotMeasure);
    }
    if (size < 0) return fail(EINVAL, exit_status::NegativeSize);
    if (!regular && lseek(fd, 0, SEEK_SET) != 0) return fail(errno, exit_status::CannotRewind);
    logSize = size;
    // Only the bytes that were there when the log was opened are read: the offsets and the size
    // recorded stay true, and a device without end cannot hold the analysis.
    sc.reader.attach(fd, size);
  }
  sc.log = logfiles::Keep(name, logSize);
  return 0;
}

// What a line too long to hold is searched for anywhere in it, as it goes by.
void WatchLongLines(Scan& sc) {
  std::vector<logscan::LongLine::Needle> watched;
  for (const std::string& a : sc.attention) watched.push_back({a, true, ""});
  // The markers matter only in a board-list line, which begins with a digit.
  for (const char* m :
       {kMarkerLead, kMarkerEmpty, kMarkerNoMessages, kMarkerSearching, kMarkerSkip, kMarkerSkipped})
    watched.push_back({m, false, "0123456789"});
  sc.reader.watch(std::move(watched));
}

// The lines at the top of the log, each section handed to its parser, to the end of the log (or
// of the stretch).
void ScanLines(Scan& sc) {
  LogPart* part = sc.part;
  sc.state = part && part->startIgnoring ? ScanIgnore : ScanNormal;
  Line l;
  while (sc.reader.next(&l)) {
    if (part && l.start == part->boundary) {
      // At the top, a channel mark changes nothing: the next stretch begins here as it is.
      part->boundaryLineNo = l.no;
      if (sc.state == ScanIgnore) part->ignoring = true;
      else part->synced = true;
    }
    if (l.nulFirst) continue;
    if (sc.state == ScanIgnore) {
      if (l.begins("MAIN (")) sc.state = ScanNormal;
      continue;
    }
    if (l.begins("ENTER (") || l.begins("FILE NEWS:")) {
      sc.state = ScanIgnore;
      continue;
    }
    // A section that ran out of memory for a record's texts has reported it and ended; the scan
    // goes on after it.
    if (l.begins(FreeBoardName)) {
      sc.reader.handBack(l);
      ParseFreeBoard(sc);
    } else if (l.begins("Private Message")) {
      sc.reader.handBack(l);
      ParseMail(sc);
    } else if (l.begins("Message  #")) {
      sc.reader.handBack(l);
      sc.state = ScanBoard;
      ParseBoardSection(sc);
    } else if (l.n > 0 && l.s[0] >= '0' && l.s[0] <= '9') {
      BoardListLine(sc, l);
    }
  }
  if (part)
    part->reached =
        part->boundary >= 0 && sc.reader.linesRead() > 0 && sc.reader.lastStart() == part->boundary;
}

int ScanRange(BoardList* boards, const ScanSettings& settings, const char* name, BoardNumbers* numbers,
              LogPart* part) {
  Scan sc;
  HeaderTexts texts;
  sc.texts = &texts;
  sc.boards = boards;
  sc.byNumber = numbers;
  sc.part = part;
  sc.name = name;
  sc.flags = settings.flags;
  t_scanFlags = sc.flags;
  if ((settings.flags & FlagAttention) && settings.attentionList) {
    for (const AttentionNode* n = settings.attentionList; n; n = n->next) sc.attention.push_back(n->text);
    sc.attentionOn = !sc.attention.empty();
    if (sc.attentionOn) sc.attentionMatch.emplace(sc.attention);
  }

  Board* mail = FindOrAddBoard(MailBoardName, boards);
  if (!mail) return exit_status::NoBoardSpace;
  mail->flags |= BoardMail;
  if (!FindOrAddBoard(FreeBoardName, boards)) return exit_status::NoBoardSpace;

  if (int code = OpenLog(sc, settings, name, part)) return code;
  WatchLongLines(sc);
  if (!part || !part->continues) progress::BeginLog();
  ScanLines(sc);
  progress::EndLog(name);
  if (int e = sc.reader.error()) {
    sc.reader.close();
    ReportName(name, e);
    return exit_status::CannotOpen;
  }
  if (int e = sc.reader.close()) {
    ReportName(name, e);
    return exit_status::NoTerminal;
  }
  return 0;
}

}  // namespace

int ScanLog(BoardList* boards, const ScanSettings& settings, const char* name, BoardNumbers* numbers) {
  return ScanRange(boards, settings, name, numbers, nullptr);
}

namespace {

// The scan of a log apart ended well: each number probed gets the article of that number the
// log's board holds at the end, and each event its board's slot in the log's list.
void FinishEvents(LogEvents* events, const BoardList& boards, BoardNumbers& numbers) {
  events->boards.clear();
  for (Board* b = boards.firstBoard; b; b = b->next) events->boards.push_back(b);
  std::vector<std::pair<const Board*, uint32_t>> slots;
  slots.reserve(events->boards.size());
  for (size_t i = 0; i < events->boards.size(); ++i)
    slots.emplace_back(events->boards[i], static_cast<uint32_t>(i));
  std::sort(slots.begin(), slots.end());
  const Board* last = nullptr;
  uint32_t lastSlot = 0;
  for (LogEvents::Event& e : events->events) {
    if (e.board != last) {  // events come in runs of one board
      last = e.board;
      lastSlot = std::lower_bound(slots.begin(), slots.end(), std::make_pair(last, uint32_t{0}))->second;
    }
    e.boardSlot = lastSlot;
    if (e.kind == LogEvents::Probe) e.article = numbers.of(e.board).find(e.number);
  }
}

}  // namespace

int ScanLogApart(BoardList* boards, const ScanSettings& settings, const char* name, LogEvents* events) {
  return ScanPartApart(boards, settings, name, nullptr, events);
}

int ScanPartApart(BoardList* boards, const ScanSettings& settings, const char* name, LogPart* part,
                  LogEvents* events) {
  article_pool::Arena arena;
  article_pool::UseArena use(&arena);
  progress::Quiet quiet;
  // Memory running out ends the scan by an exception: the thread's next scan, maybe of a log
  // analysed as usual, must not find this one's events.
  struct ScanningApart {
    ScanningApart(LogEvents* events, int64_t lineTag) {
      t_events = events;
      t_lineTag = lineTag;
    }
    ~ScanningApart() {
      t_events = nullptr;
      t_lineTag = 0;
    }
  };
  BoardNumbers numbers;
  int code;
  {
    ScanningApart apart(events, part ? part->lineTag : 0);
    code = ScanRange(boards, settings, name, &numbers, part);
  }
  if (code == 0) FinishEvents(events, *boards, numbers);
  return code;
}

int ScanPart(BoardList* boards, const ScanSettings& settings, const char* name, BoardNumbers* numbers,
             LogPart* part) {
  return ScanRange(boards, settings, name, numbers, part);
}

bool IsChannelMarkLine(const char* p, const char* e) {
  return e - p >= 4 && memcmp(p, "*CH", 3) == 0 && p[3] >= '0' && p[3] <= '9';
}
