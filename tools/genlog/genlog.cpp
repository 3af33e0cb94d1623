// genlog: realistic capture logs of calls to the ZNB host, as large as asked, the same for the same
// seed. For benchmarks and fuzz seeds.
//
//   genlog [--seed N] [--size BYTES] [--short] [--sections] [--world W --log K] > file.log
//
// A log is a run of calls: log-in, a skipped file-news stretch, the board list with every kind of
// marker, board readings with threads (Re:), sometimes a posting, mail (the operator, IDs at
// column 28 and 29), a visit of the free message board, log-off. Shift-JIS, CR LF.
//
// Without options other than --seed and --size the output is exactly that of the first version
// (tests and fuzz seeds are made from it). The other options make the hard cases:
//   --short     many short articles, about 3,000 per MB;
//   --sections  every call reads mail and visits the free board, and mail and free-board
//               sections end in each way the host ends them (also by a mail or board header);
//   --world W --log K
//               log K (from 0) of a series of logs of one member's calls (a "world"): every log
//               lists the same 48-63 boards, each call (of about 100 KB; a log holds its size's
//               worth of them) reads the articles written since the call before, and readings
//               often begin a few articles early, so articles of log K-1 show again in log K
//               with the same text. An article's text depends on W, its board and its number
//               alone: one big log of world W reads, call for call, the articles its many small
//               logs read (only the repeats, skips, mail and free-board visits differ).
// BYTES may end in K, M or G (binary). With any of these options article numbers stay within
// four digits, going round after 9999 as the host's do.
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// xorshift64*: small, fast, and the same everywhere.
struct Rng {
  uint64_t s;
  explicit Rng(uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ULL + 1) {}
  uint64_t next() {
    s ^= s >> 12;
    s ^= s << 25;
    s ^= s >> 27;
    return s * 2685821657736338717ULL;
  }
  int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
  bool chance(int percent) { return below(100) < percent; }
};

// splitmix64 finaliser: spreads a few small numbers into an unrelated seed.
uint64_t Mix(uint64_t a, uint64_t b, uint64_t c = 0) {
  uint64_t x = a * 0xBF58476D1CE4E5B9ULL ^ (b + 0x9E3779B97F4A7C15ULL) * 0x94D049BB133111EBULL ^
               c * 0xD6E8FEB86659FD93ULL;
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9ULL;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBULL;
  x ^= x >> 31;
  return x;
}

const char* const kWriters[] = {"TARO",     "HANAKO", "JIRO",     "KEN",  "SABURO", "ゆうこ", "まさし",
                                "Ｍａｒｉ", "SYSOP",  "ぺんぎん", "NORI", "たかし", "MIKI",   "AKIRA"};
const char* const kBoardTitles[] = {
    "お知らせ",     "雑談", "ＰＣ情報交換", "プログラミング",   "パソコン通信", "ゲーム", "音楽",
    "映画・ビデオ", "鉄道", "料理",         "ＺＮＢ運営委員会", "質問箱",       "Ｃ言語", "アニメ",
    "自作ＰＣ",     "旅行"};
const char* const kSubjects[] = {"はじめまして",
                                 "質問です",
                                 "C言語のポインタについて",
                                 "モデムの速度",
                                 "オフ会のお知らせ",
                                 "新しいソフト",
                                 "ＤＯＳ／Ｖ機の自作",
                                 "おすすめの本",
                                 "週末の予定",
                                 "バグ報告",
                                 "ﾊﾝｶｸのﾀｲﾄﾙ",
                                 "Windows95",
                                 "通信速度"};
const char* const kText[] = {
    "こんにちは。最近とても暖かくなってきましたね。",
    "ポインタの配列と配列へのポインタの違いがわかりません。",
    "int (*f)(int); は関数へのポインタです。",
    "モデムを 14400bps のものに買い替えました。",
    "今度のオフ会には参加できそうです。",
    "ログを取り込んでオフラインで読むと電話代が安くなります。",
    "> 引用された行です。",
    "ﾊﾝｶｸ ｶﾀｶﾅ ﾃﾞｽ｡",
    "",
    "The quick brown fox jumps over the lazy dog.",
    "ＺＮＢの回線が混んでいて、なかなかつながりません。",
    "ソースはこんな感じです:  for (i = 0; i < n; i++) sum += a[i];",
    "それでは、また。",
    "-- ",
};

struct Options {
  uint64_t seed = 1;
  int64_t size = 1 << 20;
  bool shortArticles = false;
  bool sections = false;
  bool world = false;
  uint64_t worldNo = 0;
  int64_t logNo = 0;
};

struct Board {
  int no;
  std::string title;
  int last;  // highest article number shown so far
  // In a world: the first number the world's first call reads, and the new articles per call.
  int base = 0;
  double perCall = 0;
};

// A world's call: about this many bytes (a log of another size has calls of its size divided by
// the nearest whole number of these).
constexpr int64_t kCallBytes = 100 * 1024;
// Bytes of the log per article, measured on generated logs: what sizes a world's calls.
constexpr double kBytesPerArticle = 900, kBytesPerShortArticle = 310;

class Gen {
 public:
  explicit Gen(const Options& o)
      : o_(o),
        hard_(o.shortArticles || o.sections || o.world),
        r_(o.world ? Mix(o.seed, o.worldNo + 1, static_cast<uint64_t>(o.logNo) + 1) : o.seed),
        size_(o.size) {
    if (o.world) {
      makeWorldBoards();
      return;
    }
    int n = 6 + r_.below(10);
    int no = 0;
    for (int i = 0; i < n; ++i) {
      no += 1 + r_.below(4);
      boards_.push_back(Board{no, kBoardTitles[i % 16], 10 + r_.below(500)});
    }
  }

  void run() {
    // A world's log is a fixed number of calls, so that the logs of a series follow each other.
    if (o_.world) {
      for (int64_t i = 0; i < callsPerLog_; ++i) call();
    } else {
      while (written_ < size_) call();
    }
    fflush(stdout);
  }

 private:
  template <size_t N>
  static const char* pick(Rng& r, const char* const (&a)[N]) {
    return a[r.below(static_cast<int>(N))];
  }
  template <size_t N>
  const char* pick(const char* const (&a)[N]) {
    return pick(r_, a);
  }

  // Article numbers as the host prints them: four digits at most in the hard cases.
  int num(int n) const { return hard_ && n > 0 ? (n - 1) % 9999 + 1 : n; }

  void line(const std::string& s) {
    fwrite(s.data(), 1, s.size(), stdout);
    fwrite("\r\n", 1, 2, stdout);
    written_ += static_cast<int64_t>(s.size()) + 2;
  }
  void linef(const char* fmt, ...) __attribute__((format(printf, 2, 3))) {
    char b[1024];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(b, sizeof b, fmt, ap);
    va_end(ap);
    line(b);
  }

  static std::string date(Rng& r, int month) {
    char b[32];
    snprintf(b, sizeof b, "96/%02d/%02d %02d:%02d:%02d", 1 + month % 12, 1 + r.below(28), r.below(24),
             r.below(60), r.below(60));
    return b;
  }
  std::string date() { return date(r_, month_); }

  void body(Rng& r, int lines) {
    for (int i = 0; i < lines; ++i) {
      if (r.chance(3)) line("今度のオフ会、楽しみにしています。");
      else line(pick(r, kText));
    }
  }

  void header(Rng& r, int month, const Board& b, int no, int parent, const char* writer) {
    linef("Message  #%04d  of %04d  %s", num(no), num(b.last), writer);
    linef("Time: %s Section %d %s", date(r, month).c_str(), b.no, b.title.c_str());
    if (parent > 0) linef("Subj: Re:%d) %s", num(parent), pick(r, kSubjects));
    else if (r.chance(3)) line("Subj: ");
    else linef("Subj: %s", pick(r, kSubjects));
    line("------------------------------------------------------------");
    line("");
    line("");
  }

  // One article of a board, its text drawn from r: short ones have one to six lines.
  void article(Rng& r, int month, const Board& b, int no) {
    int parent = (no > 1 && r.chance(60)) ? no - 1 - r.below(no - 1 < 8 ? no - 1 : 8) : 0;
    const char* writer = pick(r, kWriters);
    header(r, month, b, no, parent, writer);
    if (o_.shortArticles) {
      body(r, 1 + r.below(6));
      return;
    }
    body(r, 3 + r.below(25));
    if (r.chance(2)) line(std::string(300 + r.below(3000), 'x'));  // a very long line
  }

  // A world's article is the same wherever it shows: its text comes from the world, board and number.
  void worldArticle(const Board& b, int no) {
    Rng a(Mix(o_.worldNo + 1, static_cast<uint64_t>(b.no), static_cast<uint64_t>(no)));
    article(a, a.below(12), b, no);
  }

  void posting(Board& b) {
    // A posting: the host prints a header and asks for the text.
    linef("[RET]:次  W:書き込み  Q:終了 > W");
    ++b.last;
    linef("Message  #%04d  of %04d  %s", num(b.last), num(b.last), "TARO");
    linef("Time: %s Section %d %s", date().c_str(), b.no, b.title.c_str());
    linef("Subj: Re:%d) %s", num(b.last - 1), pick(kSubjects));
    line("メッセージを入力して下さい (終了は . だけの行)");
    body(r_, 2);
    line(".");
    line("登録しました。");
  }

  void readBoard(Board& b) {
    int count = 1 + r_.below(40);
    int first = b.last + 1;
    // Now and then the call shows again articles an earlier call showed (duplicates).
    if (r_.chance(15) && b.last > 5) first = b.last - r_.below(5);
    b.last = first + count - 1;
    for (int no = first; no <= b.last; ++no) {
      if (o_.shortArticles) {
        article(r_, month_, b, no);
        continue;
      }
      int parent = (no > 1 && r_.chance(60)) ? no - 1 - r_.below(no - 1 < 8 ? no - 1 : 8) : 0;
      header(r_, month_, b, no, parent, pick(kWriters));
      body(r_, 3 + r_.below(25));
      if (r_.chance(2)) line(std::string(300 + r_.below(3000), 'x'));  // a very long line
    }
    if (r_.chance(10)) posting(b);
  }

  void boardLine(const Board& b, int unread, int total, const char* marker) {
    char bl[256];
    snprintf(bl, sizeof bl, "%04d: %3d/%4d %s  %s", b.no, unread, num(total), b.title.c_str(), marker);
    line(bl);
  }

  void makeWorldBoards() {
    Rng w(Mix(o_.worldNo + 1, 0x5EED));
    int n = 48 + w.below(16), no = 0;
    std::vector<int> weight;
    int sum = 0;
    for (int i = 0; i < n; ++i) {
      no += 1 + (w.below(3) == 0);
      std::string title = kBoardTitles[i % 16];
      if (i >= 16) title += "その" + std::to_string(i / 16 + 1);
      boards_.push_back(Board{no, title, 0, 10 + w.below(500), 0});
      weight.push_back(1 + w.below(8));  // quiet boards and busy ones
      sum += weight.back();
    }
    callsPerLog_ = (o_.size + kCallBytes / 2) / kCallBytes;
    if (callsPerLog_ < 1) callsPerLog_ = 1;
    const double callBytes = static_cast<double>(o_.size) / static_cast<double>(callsPerLog_);
    // What a call writes besides the articles: log-in, the board list, mail and the free board.
    const double overhead = 45.0 * n + (o_.sections ? 5000 : 1500);
    const double perCall = (callBytes > overhead ? callBytes - overhead : 0) /
                           (o_.shortArticles ? kBytesPerShortArticle : kBytesPerArticle);
    call_ = o_.logNo * callsPerLog_;
    for (int i = 0; i < n; ++i) {
      Board& b = boards_[static_cast<size_t>(i)];
      b.perCall = perCall * weight[static_cast<size_t>(i)] / sum;
      b.last = worldStart(b, call_) - 1;
    }
  }

  // The first number a world's call reads on a board: everything written since the call before.
  static int worldStart(const Board& b, int64_t call) {
    return b.base + static_cast<int>(std::floor(static_cast<double>(call) * b.perCall));
  }

  void worldBoards() {
    static const char* const kEmpty[] = {"･･･ 未読なし", "･･･ No messages found."};
    static const char* const kSkip[] = {"･･･ スキップ", "･･･ Skipped."};
    for (Board& b : boards_) {
      int from = worldStart(b, call_), to = worldStart(b, call_ + 1) - 1;
      if (to < from) {
        boardLine(b, 0, from - 1, kEmpty[r_.below(2)]);
        continue;
      }
      if (r_.chance(8)) {  // skipped: these articles are never read
        boardLine(b, to - from + 1, to, kSkip[r_.below(2)]);
        b.last = to;
        continue;
      }
      boardLine(b, to - from + 1, to, "･･･ 検索中");
      // The reading often starts a few articles early: they showed in the call before, which is
      // in the log before when this is the log's first call.
      if (r_.chance(30) && from > 6) from -= 1 + r_.below(5);
      b.last = to;
      for (int no = from; no <= to; ++no) worldArticle(b, no);
      if (r_.chance(5)) posting(b);
      if (r_.chance(10)) line("\x1b[2J");
    }
    ++call_;
  }

  void defaultBoards() {
    for (Board& b : boards_) {
      int k = r_.below(10);
      static const char* const kEmpty[] = {"･･･ 未読なし", "･･･ No messages found."};
      static const char* const kSkip[] = {"･･･ スキップ", "･･･ Skipped."};
      if (k < 3) {
        boardLine(b, 0, b.last, kEmpty[r_.below(2)]);
      } else if (k < 5) {
        const char* marker = kSkip[r_.below(2)];  // drawn in the first version's order
        boardLine(b, 1 + r_.below(50), b.last, marker);
      } else {
        int unread = 1 + r_.below(50);
        boardLine(b, unread, b.last, "･･･ 検索中");
        readBoard(b);
        if (r_.chance(20)) line("\x1b[2J");
      }
    }
  }

  void mailItems(int mails) {
    for (int i = 0; i < mails; ++i) {
      int kind = r_.below(10);
      if (kind == 0) line("Private Message   From:  SYSOP    システム管理者");
      else if (kind == 1) linef("Private Message   From:  ZNBG%04d %s", r_.below(10000), pick(kWriters));
      else linef("Private Message   From:  ZNB%05d %s", r_.below(100000), pick(kWriters));
      linef("Time: %s  (%d/%d)", date().c_str(), i + 1, mails);
      linef("Subj: %s", pick(kSubjects));
      line("");
      body(r_, 2 + r_.below(8));
    }
  }

  void freeLines(int n) {
    for (int i = 0; i < n; ++i) linef("96/05/01 22:%02d %-6s : %s", i % 60, pick(kWriters), pick(kText));
  }

  // A board article read again on its own (a mail or free-board section ends at its header).
  void rereadArticle() {
    Board& b = boards_[static_cast<size_t>(r_.below(static_cast<int>(boards_.size())))];
    if (b.last < 1) ++b.last;
    if (o_.world) worldArticle(b, b.last);
    else article(r_, month_, b, b.last);
    line("*CH01* 全ボードの検索が終わりました");
  }

  void mailSection() {
    mailItems(2 + r_.below(9));
    switch (r_.below(4)) {
      case 0:
        line("EDIT (S:保存 R:返信 D:削除) : S");
        break;
      case 1:
        line("[RET]:next");
        break;
      case 2:
        line("*CH03* メールを終わります");
        break;
      default:
        rereadArticle();
        break;
    }
  }

  void sectionsTail() {
    if (r_.below(3) == 0) {
      // Straight from the last board into the mail: the board section ends at the mail header.
    } else {
      line("*CH01* 全ボードの検索が終わりました");
      line("MAIN (B:ボード M:メール F:伝言板 G:終了) : M");
    }
    mailSection();
    line("MAIN (B:ボード M:メール F:伝言板 G:終了) : F");
    line("《 気軽な伝言板 》");
    freeLines(20 + r_.below(80));
    switch (r_.below(3)) {
      case 0:
        line("*CH02* 伝言板を終わります");
        break;
      case 1:
        mailSection();
        break;
      default:
        rereadArticle();
        break;
    }
  }

  void call() {
    ++month_;
    line("ATDT0312345678");
    line("CONNECT 14400");
    line("");
    line("ＺＮＢ ネットワーク へようこそ");
    line("ID: ZNB01234");
    line("Password: ********");
    if (r_.chance(50)) {
      line("FILE NEWS: 新着ファイル");
      for (int i = 0, n = 1 + r_.below(5); i < n; ++i)
        linef("  FILE%03d.LZH  新しいファイル", r_.below(1000));
      if (r_.chance(20)) linef("Message  #%04d  of %04d  %s", 9999, 9999, "読み飛ばされるヘッダー");
      line("MAIN (B:ボード M:メール F:伝言板 G:終了) : B");
    }
    if (o_.sections && r_.chance(40)) {  // mail waiting at log-in
      line("MAIN (B:ボード M:メール F:伝言板 G:終了) : M");
      mailItems(1 + r_.below(4));
      line(r_.chance(50) ? "EDIT (S:保存 R:返信 D:削除) : S" : "[RET]:next");
    }
    line("新着記事を検索します。");
    if (o_.world) worldBoards();
    else defaultBoards();
    if (o_.sections) {
      sectionsTail();
    } else {
      line("*CH01* 全ボードの検索が終わりました");
      line("MAIN (B:ボード M:メール F:伝言板 G:終了) : M");
      int mails = r_.below(6);
      mailItems(mails);
      if (mails) line(r_.chance(50) ? "EDIT (S:保存 R:返信 D:削除) : S" : "[RET]:next");
      if (r_.chance(60)) {
        line("MAIN (B:ボード M:メール F:伝言板 G:終了) : F");
        line("《 気軽な伝言板 》");
        freeLines(3 + r_.below(20));
        line("*CH02* 伝言板を終わります");
      }
    }
    line("MAIN (B:ボード M:メール F:伝言板 G:終了) : G");
    line("ご利用ありがとうございました。");
    line("NO CARRIER");
  }

  Options o_;
  bool hard_;
  Rng r_;
  int64_t size_;
  int64_t written_ = 0;
  int month_ = 0;
  std::vector<Board> boards_;
  int64_t callsPerLog_ = 1, call_ = 0;
};

// A byte count, with an optional K, M or G (binary); false when it does not read.
bool ReadSize(const char* s, int64_t* out) {
  char* end = nullptr;
  double v = strtod(s, &end);
  if (end == s || v < 0) return false;
  int64_t unit = 1;
  if (*end == 'K' || *end == 'k') unit = 1 << 10;
  else if (*end == 'M' || *end == 'm') unit = 1 << 20;
  else if (*end == 'G' || *end == 'g') unit = 1 << 30;
  else if (*end) return false;
  if (unit != 1 && end[1]) return false;
  *out = static_cast<int64_t>(v * static_cast<double>(unit));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  bool haveLog = false, ok = true;
  for (int i = 1; i < argc && ok; ++i) {
    if (!strcmp(argv[i], "--seed") && i + 1 < argc) o.seed = strtoull(argv[++i], nullptr, 10);
    else if (!strcmp(argv[i], "--size") && i + 1 < argc) ok = ReadSize(argv[++i], &o.size);
    else if (!strcmp(argv[i], "--short")) o.shortArticles = true;
    else if (!strcmp(argv[i], "--sections")) o.sections = true;
    else if (!strcmp(argv[i], "--world") && i + 1 < argc)
      o.world = true, o.worldNo = strtoull(argv[++i], nullptr, 10);
    else if (!strcmp(argv[i], "--log") && i + 1 < argc)
      haveLog = true, o.logNo = strtoll(argv[++i], nullptr, 10);
    else ok = false;
  }
  if (!ok || (haveLog && !o.world) || o.logNo < 0) {
    fprintf(stderr,
            "usage: genlog [--seed N] [--size BYTES[K|M|G]] [--short] [--sections] [--world W [--log K]] > "
            "file.log\n");
    return 2;
  }
  Gen(o).run();
  return 0;
}
