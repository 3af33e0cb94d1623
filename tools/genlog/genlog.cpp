// genlog: realistic capture logs of calls to the ZNB host, as large as asked, the same for the same
// seed. For benchmarks and fuzz seeds.
//
//   genlog [--seed N] [--size BYTES] > file.log
//
// A log is a run of calls: log-in, a skipped file-news stretch, the board list with every kind of
// marker, board readings with threads (Re:), sometimes a posting, mail (the operator, IDs at
// column 28 and 29), a visit of the free message board, log-off. Shift-JIS, CR LF.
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

const char* const kWriters[] = {"TARO", "HANAKO", "JIRO", "KEN", "SABURO", "ゆうこ", "まさし", "Ｍａｒｉ", "SYSOP",
                                "ぺんぎん", "NORI", "たかし", "MIKI", "AKIRA"};
const char* const kBoardTitles[] = {"お知らせ", "雑談", "ＰＣ情報交換", "プログラミング", "パソコン通信", "ゲーム",
                                    "音楽", "映画・ビデオ", "鉄道", "料理", "ＺＮＢ運営委員会", "質問箱", "Ｃ言語",
                                    "アニメ", "自作ＰＣ", "旅行"};
const char* const kSubjects[] = {"はじめまして", "質問です", "C言語のポインタについて", "モデムの速度",
                                 "オフ会のお知らせ", "新しいソフト", "ＤＯＳ／Ｖ機の自作", "おすすめの本",
                                 "週末の予定", "バグ報告", "ﾊﾝｶｸのﾀｲﾄﾙ", "Windows95", "通信速度"};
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

struct Board {
  int no;
  std::string title;
  int last;  // highest article number shown so far
};

class Gen {
 public:
  Gen(uint64_t seed, int64_t size) : r_(seed), size_(size) {
    int n = 6 + r_.below(10);
    int no = 0;
    for (int i = 0; i < n; ++i) {
      no += 1 + r_.below(4);
      boards_.push_back(Board{no, kBoardTitles[i % 16], 10 + r_.below(500)});
    }
  }

  void run() {
    while (written_ < size_) call();
    fflush(stdout);
  }

 private:
  template <size_t N>
  const char* pick(const char* const (&a)[N]) { return a[r_.below(static_cast<int>(N))]; }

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

  std::string date() {
    char b[32];
    snprintf(b, sizeof b, "96/%02d/%02d %02d:%02d:%02d", 1 + month_ % 12, 1 + r_.below(28), r_.below(24), r_.below(60),
             r_.below(60));
    return b;
  }

  void body(int lines) {
    for (int i = 0; i < lines; ++i) {
      if (r_.chance(3)) line("今度のオフ会、楽しみにしています。");
      else line(pick(kText));
    }
  }

  void header(const Board& b, int no, int parent, const char* writer) {
    linef("Message  #%04d  of %04d  %s", no, b.last, writer);
    linef("Time: %s Section %d %s", date().c_str(), b.no, b.title.c_str());
    if (parent > 0) linef("Subj: Re:%d) %s", parent, pick(kSubjects));
    else if (r_.chance(3)) line("Subj: ");
    else linef("Subj: %s", pick(kSubjects));
    line("------------------------------------------------------------");
    line("");
    line("");
  }

  void readBoard(Board& b) {
    int count = 1 + r_.below(40);
    int first = b.last + 1;
    // Now and then the call shows again articles an earlier call showed (duplicates).
    if (r_.chance(15) && b.last > 5) first = b.last - r_.below(5);
    b.last = first + count - 1;
    for (int no = first; no <= b.last; ++no) {
      int parent = (no > 1 && r_.chance(60)) ? no - 1 - r_.below(no - 1 < 8 ? no - 1 : 8) : 0;
      header(b, no, parent, pick(kWriters));
      body(3 + r_.below(25));
      if (r_.chance(2)) line(std::string(300 + r_.below(3000), 'x'));  // a very long line
    }
    if (r_.chance(10)) {
      // A posting: the host prints a header and asks for the text.
      linef("[RET]:次  W:書き込み  Q:終了 > W");
      ++b.last;
      linef("Message  #%04d  of %04d  %s", b.last, b.last, "TARO");
      linef("Time: %s Section %d %s", date().c_str(), b.no, b.title.c_str());
      linef("Subj: Re:%d) %s", b.last - 1, pick(kSubjects));
      line("メッセージを入力して下さい (終了は . だけの行)");
      body(2);
      line(".");
      line("登録しました。");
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
      for (int i = 0, n = 1 + r_.below(5); i < n; ++i) linef("  FILE%03d.LZH  新しいファイル", r_.below(1000));
      if (r_.chance(20)) linef("Message  #%04d  of %04d  %s", 9999, 9999, "読み飛ばされるヘッダー");
      line("MAIN (B:ボード M:メール F:伝言板 G:終了) : B");
    }
    line("新着記事を検索します。");
    for (Board& b : boards_) {
      int k = r_.below(10);
      char bl[256];
      static const char* const kEmpty[] = {"･･･ 未読なし", "･･･ No messages found."};
      static const char* const kSkip[] = {"･･･ スキップ", "･･･ Skipped."};
      if (k < 3) {
        snprintf(bl, sizeof bl, "%04d: %3d/%4d %s  %s", b.no, 0, b.last, b.title.c_str(), kEmpty[r_.below(2)]);
        line(bl);
      } else if (k < 5) {
        snprintf(bl, sizeof bl, "%04d: %3d/%4d %s  %s", b.no, 1 + r_.below(50), b.last, b.title.c_str(),
                 kSkip[r_.below(2)]);
        line(bl);
      } else {
        snprintf(bl, sizeof bl, "%04d: %3d/%4d %s  ･･･ 検索中", b.no, 1 + r_.below(50), b.last, b.title.c_str());
        line(bl);
        readBoard(b);
        if (r_.chance(20)) line("\x1b[2J");
      }
    }
    line("*CH01* 全ボードの検索が終わりました");
    line("MAIN (B:ボード M:メール F:伝言板 G:終了) : M");
    int mails = r_.below(6);
    for (int i = 0; i < mails; ++i) {
      int kind = r_.below(10);
      if (kind == 0) line("Private Message   From:  SYSOP    システム管理者");
      else if (kind == 1) linef("Private Message   From:  ZNBG%04d %s", r_.below(10000), pick(kWriters));
      else linef("Private Message   From:  ZNB%05d %s", r_.below(100000), pick(kWriters));
      linef("Time: %s  (%d/%d)", date().c_str(), i + 1, mails);
      linef("Subj: %s", pick(kSubjects));
      line("");
      body(2 + r_.below(8));
    }
    if (mails) line(r_.chance(50) ? "EDIT (S:保存 R:返信 D:削除) : S" : "[RET]:next");
    if (r_.chance(60)) {
      line("MAIN (B:ボード M:メール F:伝言板 G:終了) : F");
      line("《 気軽な伝言板 》");
      for (int i = 0, n = 3 + r_.below(20); i < n; ++i) linef("96/05/01 22:%02d %-6s : %s", i % 60, pick(kWriters), pick(kText));
      line("*CH02* 伝言板を終わります");
    }
    line("MAIN (B:ボード M:メール F:伝言板 G:終了) : G");
    line("ご利用ありがとうございました。");
    line("NO CARRIER");
  }

  Rng r_;
  int64_t size_;
  int64_t written_ = 0;
  int month_ = 0;
  std::vector<Board> boards_;
};

}  // namespace

int main(int argc, char** argv) {
  uint64_t seed = 1;
  int64_t size = 1 << 20;
  for (int i = 1; i < argc; ++i) {
    if (!strcmp(argv[i], "--seed") && i + 1 < argc) seed = strtoull(argv[++i], nullptr, 10);
    else if (!strcmp(argv[i], "--size") && i + 1 < argc) size = strtoll(argv[++i], nullptr, 10);
    else {
      fprintf(stderr, "usage: genlog [--seed N] [--size BYTES] > file.log\n");
      return 2;
    }
  }
  Gen(seed, size).run();
  return 0;
}
