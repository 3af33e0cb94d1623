// The analysis' progress output: a status line redrawn now and then, the lines that stay, and
// the duplicates of each log, gathered and written in large pieces.
#include "log/progress.h"

#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "log/log_scanner.h"
#include "model/records.h"
#include "platform/sjis.h"
#include "platform/text.h"

namespace {
bool g_on = true;
bool g_toStderr = false;  // --list -v: the detailed analysis goes to stderr
std::string g_buf;        // for stdout, in the locale's character set
constexpr size_t kFlushAt = 1 << 16;
thread_local bool t_quiet = false;

// The status line: whether it is on the screen, when it may be drawn again, and how many calls
// go by between looks at the clock (reading it costs more than the call otherwise does).
bool g_shown = false;
std::string g_status;  // the status line last drawn
int64_t g_intervalNs = 50'000'000;
int64_t g_next = 0;
unsigned g_calls = 0;
unsigned g_every = 32;
// Columns the status line may take: it must not wrap, or "\r" would not take it back to its start
// (the interface needs 72 columns; a line that fills the last column leaves the cursor waiting to
// wrap on some terminals).
constexpr size_t kStatusColumns = 71;

// The status line's own sequences, each between two NUL bytes: the writers send them as they are
// and show every other control byte (text::OutLocalWithSequences).
const std::string kLineStart("\0\r\0", 3);
const std::string kClearRest("\0\x1b[K\0", 5);
const std::string kTakeBack = kLineStart + kClearRest;
const std::string kYellow("\0\x1b[33;1m\0", 9);
const std::string kPlain("\0\x1b[0m\0", 6);

long g_duplicates = 0;
bool g_errWithOut = false;    // the lines for stderr go with stdout's (BeginAnalysis)
bool g_noScrollback = false;  // ShowOnScreenWithoutScrollback
// Lines for stderr (in the locale's character set), gathered like those for stdout: -v can list
// hundreds of thousands of numbers shown again.
std::string g_err;

// What was gathered for stdout (in the locale's character set), written out.
void WriteOut() {
  if (!g_buf.empty()) {
    std::string s;
    s.swap(g_buf);
    winsize ws;
    if (g_toStderr) text::ErrLocalWithSequences(s);
    else if (g_noScrollback && ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0)
      text::OutLocalWithSequencesOnScreen(s, ws.ws_row);  // the rows it has now
    else text::OutLocalWithSequences(s);
  }
  text::FlushOut();
}

// The status line (g_status) drawn again at the start of its line, after what is gathered.
void PutStatus() {
  g_buf += kLineStart;
  g_buf += g_status;
  g_buf += kClearRest;
  g_shown = true;
}

// The lines for stderr written out, after what stdout had before them and with the status line
// taken off first. Whatever goes to stdout calls this first, so that the two keep their order.
void WriteErr(bool redraw = false) {
  if (g_err.empty()) return;
  const bool shown = g_shown;
  if (g_shown) {
    g_buf += kTakeBack;
    g_shown = false;
  }
  std::string s;
  s.swap(g_err);
  if (g_errWithOut) {
    // One terminal: the lines join stdout's, as stderr would have shown them (they hold no NUL,
    // so no sequence: every control byte is shown), and are kept like every stderr line.
    text::KeepAsError(s);
    g_buf += s;
    if (redraw && shown) PutStatus();
    if (g_buf.size() >= kFlushAt) WriteOut();
    return;
  }
  WriteOut();
  text::ErrLocal(s);
  if (redraw && shown) {  // the status line again, below the lines written
    PutStatus();
    WriteOut();
  }
}

int64_t Now() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// Whether a drawing is due now.
bool Due() {
  if (!progress::g_statusMayDraw || t_quiet) return false;
  if (++g_calls < g_every) return false;
  g_calls = 0;
  int64_t now = Now();
  if (now < g_next) return false;
  g_next = now + g_intervalNs;
  return true;
}

// Shown text cut to what is left of the status line, on a character boundary, control bytes as
// '?'. Shift-JIS takes one column a byte.
void AppendShown(std::string* out, std::string_view s, size_t room) {
  for (size_t i = 0; i < s.size() && out->size() < room;) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    const bool pair = sjis::IsLead(c) && i + 1 < s.size();
    if (pair) {
      if (out->size() + 2 > room) break;
      out->append(s.data() + i, 2);
      i += 2;
      continue;
    }
    *out += (c < 0x20 || c == 0x7F) ? '?' : static_cast<char>(c);
    ++i;
  }
}

void Draw(const std::string& line) {
  WriteErr();
  g_status = text::ToLocale(line);
  PutStatus();
  progress::Flush();
}

void MayDraw() { progress::g_statusMayDraw = g_on && g_intervalNs >= 0; }

}  // namespace

void SetAnalysisProgress(bool on) {
  progress::ClearStatus();
  progress::Flush();
  g_on = on;
  MayDraw();
}
bool AnalysisProgress() { return g_on; }

void SetAnalysisProgressToStderr() {
  progress::Flush();
  g_on = true;
  g_toStderr = true;
  // Written to a file, the -v lines stay and the status line would only be noise.
  if (!isatty(STDERR_FILENO)) g_intervalNs = -1;
  MayDraw();
}

namespace progress {

bool g_statusMayDraw = true;

Quiet::Quiet() : before_(t_quiet) { t_quiet = true; }
Quiet::~Quiet() { t_quiet = before_; }

void SetStatusInterval(int64_t ms) {
  g_intervalNs = ms < 0 ? -1 : ms * 1'000'000;
  g_every = ms == 0 ? 1 : 32;
  g_calls = 0;
  g_next = 0;
  MayDraw();
}

void StatusFromNow() {
  g_calls = g_every - 1;
  g_next = 0;
}

void ClearStatus() {
  if (!g_shown) return;
  g_shown = false;
  g_buf += kTakeBack;
}

void StatusOfArticle(const Article* a, uint16_t flags) {
  if (!Due() || !a) return;
  std::string line;
  if (a->board) {
    AppendShown(&line, a->board->name, kStatusColumns - 8);
    line += " : ";
  }
  const size_t at = line.size();
  char num[16];
  snprintf(num, sizeof num, "%04d", a->number);
  line += num;
  const size_t numEnd = line.size();
  if (flags & FlagVerbose) {
    std::string_view w = a->writer();
    if (!w.empty() && w.back() == '\n') w.remove_suffix(1);
    line += " : ";
    AppendShown(&line, w, kStatusColumns);
    line += " : ";
    AppendShown(&line, a->title(), kStatusColumns);
  }
  // The number in yellow when the article holds an attention string, as it always was.
  if (a->flags & ArticleAttention)
    line.replace(at, numEnd - at, kYellow + line.substr(at, numEnd - at) + kPlain);
  Draw(line);
}

void Status(std::string_view boardName, std::string_view what) {
  if (!Due()) return;
  std::string line;
  AppendShown(&line, boardName, kStatusColumns - what.size() - 3);
  line += " : ";
  line += what;
  Draw(line);
}

bool StatusOnTerminal() { return g_statusMayDraw && !t_quiet && !g_toStderr && isatty(STDOUT_FILENO); }

// A line that stays, in the locale's characters already, after the lines for stderr before it and
// in place of the status line.
static void PutLasting(std::string_view local) {
  WriteErr();
  ClearStatus();
  g_buf += local;
  if (g_buf.size() >= kFlushAt) Flush();
}

void Put(std::string_view s) {
  if (!g_on || t_quiet) return;
  PutLasting(text::ToLocale(s));
}

void PutLocal(const char* path) {
  if (!g_on || t_quiet) return;
  PutLasting(path);
}

void Flush() {
  if (t_quiet) return;
  WriteErr();
  WriteOut();
}

void FlushSoon() {
  if (t_quiet || (g_buf.empty() && g_err.empty())) return;
  static int64_t next = 0;
  const int64_t now = Now();
  if (g_intervalNs > 0 && now < next) return;
  next = now + (g_intervalNs > 0 ? g_intervalNs : 0);
  Flush();
}

void ShowOnScreenWithoutScrollback(bool on) { g_noScrollback = on; }

void BeginAnalysis() { g_errWithOut = !g_toStderr && text::ErrorsShareTheTerminal(); }

void EndAnalysis() {
  Flush();
  g_errWithOut = false;
}

void BeginLog() {
  if (!t_quiet) g_duplicates = 0;
}

// The lines that must stay readable go to stderr: the start-up prints on the alternate screen,
// and what goes to stderr there is shown again on the main screen after the end.
static void Lasting(const char* name, const std::string& cp932) {
  g_err += name;
  g_err += text::ToLocale(cp932);
  if (g_err.size() >= kFlushAt) WriteErr(true);
}

void Duplicate(const char* name, int64_t lineNo, int32_t number, uint16_t flags) {
  if (t_quiet) return;
  ++g_duplicates;
  if (!g_on || !(flags & FlagVerbose)) return;
  // " : %d ｱｰﾃｨｸﾙ番号=%d が重複しています。\n前のｱｰﾃｨｸﾙの内容を置換えます。\n", its texts converted
  // once: a big log can list millions.
  static const std::string kNumber = text::ToLocale(" ｱｰﾃｨｸﾙ番号="),
                           kRest = text::ToLocale(" が重複しています。\n前のｱｰﾃｨｸﾙの内容を置換えます。\n");
  char num[16];
  g_err += name;
  g_err += " : ";
  g_err.append(num, static_cast<size_t>(snprintf(num, sizeof num, "%lld", static_cast<long long>(lineNo))));
  g_err += kNumber;
  g_err.append(num, static_cast<size_t>(snprintf(num, sizeof num, "%d", number)));
  g_err += kRest;
  if (g_err.size() >= kFlushAt) WriteErr(true);
}

void EndLog(const char* name) {
  if (!g_on || t_quiet) return;
  ClearStatus();
  if (g_duplicates > 0)
    Lasting(name,
            text::Format(" : ｱｰﾃｨｸﾙ番号の重複 %ld 件: 前のｱｰﾃｨｸﾙの内容を置換えました。\n", g_duplicates));
  FlushSoon();
  g_duplicates = 0;
}

}  // namespace progress
