// Export to mail folders: each article one message, in thread order, with the thread in
// In-Reply-To and References so that a mail program shows the same tree as the reader.
#include "output/export_mail.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <atomic>
#include <mutex>
#include <memory>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/article_text.h"
#include "app/context.h"
#include "log/sort_boards.h"
#include "output/resume_file.h"
#include "platform/cpus.h"
#include "platform/sjis.h"
#include "platform/text.h"

namespace mailexport {
namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

// What each Shift-JIS character is in UTF-8, made once with iconv: up to three bytes packed with
// their count in the top byte; 0 is a character code page 932 does not have.
struct Utf8Table {
  uint32_t single[256] = {};
  std::vector<uint32_t> pair = std::vector<uint32_t>(65536, 0);
  static uint32_t Pack(const char* p, size_t n) {
    if (n == 0 || n > 3) return 0;
    uint32_t v = static_cast<uint32_t>(n) << 24;
    for (size_t i = 0; i < n; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(p[i])) << (8 * i);
    return v;
  }
  Utf8Table() {
    // Built by one thread while the others wait: the threads of the export all need it.
    for (unsigned c = 0; c < 0x80; ++c) {
      char b = static_cast<char>(c);
      single[c] = Pack(&b, 1);
    }
    iconv_t cd = iconv_open("UTF-8", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) return;
    auto convert = [&](const char* in, size_t n) -> uint32_t {
      char out[8];
      char* ip = const_cast<char*>(in);
      char* op = out;
      size_t il = n, ol = sizeof out;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1) || il != 0) return 0;
      return Pack(out, static_cast<size_t>(op - out));
    };
    for (unsigned c = 0xA1; c <= 0xDF; ++c) {
      char b = static_cast<char>(c);
      single[c] = convert(&b, 1);
    }
    for (unsigned l = 0x81; l <= 0xFC; ++l) {
      if (!sjis::IsLead(l)) continue;
      for (unsigned t = 0x40; t <= 0xFC; ++t) {
        if (!sjis::IsTrail(t)) continue;
        char b[2] = {static_cast<char>(l), static_cast<char>(t)};
        pair[l << 8 | t] = convert(b, 2);
      }
    }
    iconv_close(cd);
  }
};

const Utf8Table& Table() {
  static const Utf8Table table;
  return table;
}

// One character's UTF-8 bytes from the table (its length in the top byte; 0: none, U+FFFD is
// written and counted); the position after them.
char* PutPacked(char* o, uint32_t packed, size_t* replaced) {
  if (packed == 0) {
    std::memcpy(o, kReplacement, 3);
    ++*replaced;
    return o + 3;
  }
  o[0] = static_cast<char>(packed & 0xFF);
  o[1] = static_cast<char>((packed >> 8) & 0xFF);
  o[2] = static_cast<char>((packed >> 16) & 0xFF);
  return o + (packed >> 24);
}

// One Shift-JIS character at p (before end) written at o as UTF-8, a CR left out: the position
// after it in the text; o is moved past what was written.
const unsigned char* PutChar(const Utf8Table& t, const unsigned char* p, const unsigned char* end, char** o,
                             size_t* replaced) {
  const unsigned c = *p;
  if (c < 0x80) {
    if (c != '\r') *(*o)++ = static_cast<char>(c);
    return p + 1;
  }
  if (sjis::IsLead(c) && p + 1 < end && sjis::IsTrail(p[1])) {
    *o = PutPacked(*o, t.pair[c << 8 | p[1]], replaced);
    return p + 2;
  }
  *o = PutPacked(*o, t.single[c], replaced);
  return p + 1;
}

// Appends the Shift-JIS bytes as UTF-8, leaving out every CR (as DOS text reading does). Each
// byte becomes at most three, so the room is made once and filled through a pointer.
void AppendUtf8(std::string_view s, std::string* out, size_t* replaced) {
  const Utf8Table& t = Table();
  const size_t at = out->size();
  out->resize(at + s.size() * 3);
  char* o = out->data() + at;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(s.data());
  const unsigned char* const end = p + s.size();
  while (p < end) p = PutChar(t, p, end, &o, replaced);
  out->resize(static_cast<size_t>(o - out->data()));
}

uint32_t Fnv1a(std::string_view s) {
  uint32_t h = 2166136261u;
  for (unsigned char c : s) {
    h ^= c;
    h *= 16777619u;
  }
  return h;
}

int64_t DaysFromCivil(int y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return static_cast<int64_t>(era) * 146097 + static_cast<int64_t>(doe) - 719468;
}

}  // namespace

std::string ToUtf8(std::string_view s, size_t* replaced) {
  std::string out;
  out.reserve(s.size() + s.size() / 2);
  // A CR inside a field is not a line end there: it is kept (the header writer blanks it).
  size_t from = 0;
  for (size_t cr = s.find('\r'); cr != std::string_view::npos; cr = s.find('\r', from)) {
    AppendUtf8(s.substr(from, cr - from), &out, replaced);
    out += '\r';
    from = cr + 1;
  }
  AppendUtf8(s.substr(from), &out, replaced);
  return out;
}

std::string FolderBase(const std::string& boardName) {
  if (boardName == MailBoardName) return "mail";
  if (boardName == FreeBoardName) return "free";
  std::string name = boardName;
  // "#21 Ｃ言語" becomes "21-Ｃ言語". A title the board list showed a column later ("#04  x")
  // gets no blank after the dash.
  if (!name.empty() && name[0] == '#') {
    size_t blank = name.find(' ');
    if (blank != std::string::npos) {
      size_t title = name.find_first_not_of(' ', blank);
      if (title == std::string::npos) title = name.size();
      name = name.substr(1, blank - 1) + "-" + name.substr(title);
    } else {
      name.erase(0, 1);
    }
  }
  size_t ignored = 0;
  std::string u = ToUtf8(name, &ignored);
  std::string safe;
  for (char ch : u) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F || std::strchr("/\\:*?\"<>|", ch)) safe += '_';
    else safe += ch;
  }
  // Blanks and dots at the ends vanish on some file systems, and a leading dot hides the file.
  while (!safe.empty() && (safe.back() == ' ' || safe.back() == '.')) safe.pop_back();
  size_t lead = 0;
  while (lead < safe.size() && safe[lead] == ' ') ++lead;
  safe.erase(0, lead);
  if (!safe.empty() && safe[0] == '.') safe[0] = '_';
  // Room for a suffix and the ending within a file name's 255 bytes, cut at a character.
  if (safe.size() > 200) {
    size_t cut = 200;
    while (cut > 0 && (static_cast<unsigned char>(safe[cut]) & 0xC0) == 0x80) --cut;
    safe.resize(cut);
  }
  if (safe.empty()) safe = "board";
  return safe;
}

bool MailDate(std::string_view stamp, std::string* date, std::string* fromLineDate, std::string* compact) {
  // "YY/MM/DD HH:MM" and, on the time lines, ":SS".
  auto two = [&](size_t at, int* v) {
    if (at + 2 > stamp.size() || !std::isdigit(static_cast<unsigned char>(stamp[at])) ||
        !std::isdigit(static_cast<unsigned char>(stamp[at + 1])))
      return false;
    *v = (stamp[at] - '0') * 10 + (stamp[at + 1] - '0');
    return true;
  };
  auto is = [&](size_t at, char c) { return at < stamp.size() && stamp[at] == c; };
  int yy, mo, dd, hh = 0, mi = 0, ss = 0;
  if (!two(0, &yy) || !is(2, '/') || !two(3, &mo) || !is(5, '/') || !two(6, &dd) || !is(8, ' ') ||
      !two(9, &hh) || !is(11, ':') || !two(12, &mi))
    return false;
  if (!is(14, ':') || !two(15, &ss)) ss = 0;
  if (yy < 0 || mo < 1 || mo > 12 || dd < 1 || dd > 31 || hh > 23 || mi > 59 || ss > 60 || hh < 0 || mi < 0 ||
      ss < 0)
    return false;
  const int year = yy >= 80 ? 1900 + yy : 2000 + yy;
  // A day the month does not have (a damaged time line) is no date either: mail readers would
  // take the header for a defect.
  static const int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  if (dd > kMonthDays[mo - 1] + (mo == 2 && leap ? 1 : 0)) return false;
  static const char* const kDays[] = {"Thu", "Fri", "Sat", "Sun", "Mon", "Tue", "Wed"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  int64_t days = DaysFromCivil(year, static_cast<unsigned>(mo), static_cast<unsigned>(dd));
  const char* wd = kDays[((days % 7) + 7) % 7];
  // Written by hand: this runs for every article, and printf is the slow part of it.
  auto d2 = [](int v) {
    return std::string{static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
  };
  const std::string y4 = std::to_string(year), time = d2(hh) + ":" + d2(mi) + ":" + d2(ss);
  *date = std::string(wd) + ", " + d2(dd) + " " + kMonths[mo - 1] + " " + y4 + " " + time + " +0900";
  *fromLineDate = std::string(wd) + " " + kMonths[mo - 1] + " " +
                  (dd < 10 ? " " + std::to_string(dd) : d2(dd)) + " " + time + " " + y4;
  *compact = y4 + d2(mo) + d2(dd) + d2(hh) + d2(mi) + d2(ss);
  return true;
}

std::string EncodedWords(std::string_view u, size_t firstLineRoom) {
  bool plain = u.size() + 2 < firstLineRoom;
  for (unsigned char c : u)
    if (c < 0x20 || c >= 0x7F) plain = false;
  if (plain && u.find("=?") == std::string_view::npos) return std::string(u);
  static const char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  auto base64 = [&](std::string_view b) {
    std::string out;
    for (size_t i = 0; i < b.size(); i += 3) {
      uint32_t v = static_cast<unsigned char>(b[i]) << 16;
      if (i + 1 < b.size()) v |= static_cast<unsigned char>(b[i + 1]) << 8;
      if (i + 2 < b.size()) v |= static_cast<unsigned char>(b[i + 2]);
      out += kB64[(v >> 18) & 63];
      out += kB64[(v >> 12) & 63];
      out += i + 1 < b.size() ? kB64[(v >> 6) & 63] : '=';
      out += i + 2 < b.size() ? kB64[v & 63] : '=';
    }
    return out;
  };
  // Words of at most 45 bytes of whole characters: 60 characters of base64, 72 with the frame.
  std::string out;
  size_t i = 0;
  while (i < u.size()) {
    size_t end = std::min(u.size(), i + 45);
    while (end < u.size() && end > i && (static_cast<unsigned char>(u[end]) & 0xC0) == 0x80) --end;
    if (end == i) end = std::min(u.size(), i + 45);
    if (!out.empty()) out += "\n ";
    out += "=?UTF-8?B?" + base64(u.substr(i, end - i)) + "?=";
    i = end;
  }
  return out;
}

}  // namespace mailexport

namespace {

using namespace mailexport;

std::string Hex8(uint32_t v) {
  std::string h(8, '0');
  for (int i = 7; i >= 0; --i, v >>= 4) h[static_cast<size_t>(i)] = "0123456789abcdef"[v & 15];
  return h;
}

std::string Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return std::string(s);
}

// Header text: no line ends or other control bytes may reach a header.
std::string HeaderSafe(std::string s) {
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  return s;
}

std::string Address(std::string_view writer) {
  std::string w = Trim(writer);
  bool ascii = !w.empty() && w.size() <= 32 && w.front() != '.' && w.back() != '.' &&
               w.find("..") == std::string::npos;
  for (char c : w)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_' && c != '-') ascii = false;
  std::string local;
  if (ascii) {
    for (char c : w) local += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  } else {
    local = "u" + Hex8(Fnv1a(w));
  }
  return local + "@znb.invalid";
}

std::string DisplayName(std::string_view utf8) {
  std::string n = HeaderSafe(std::string(utf8));
  bool atom = !n.empty();
  for (unsigned char c : n)
    if (c >= 0x80) atom = false;
  if (atom) {
    std::string q = "\"";
    for (char c : n) {
      if (c == '"' || c == '\\') q += '\\';
      q += c;
    }
    return q + "\"";
  }
  return EncodedWords(n, 0);
}

// A log name in a header: printable ASCII as it is, every other byte as %XX.
std::string LogName(const char* name) {
  std::string out;
  for (const char* p = name ? name : ""; *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c < 0x21 || c >= 0x7F || c == '%') {
      out += '%';
      out += "0123456789ABCDEF"[c >> 4];
      out += "0123456789ABCDEF"[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// The first `n` lines of the text (line ends and CRs left out).
std::vector<std::string_view> FirstLines(std::string_view raw, size_t n) {
  std::vector<std::string_view> lines;
  size_t pos = 0;
  while (pos < raw.size() && lines.size() < n) {
    size_t lf = raw.find('\n', pos);
    size_t end = lf == std::string_view::npos ? raw.size() : lf;
    std::string_view l = raw.substr(pos, end - pos);
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    lines.push_back(l);
    pos = end + 1;
  }
  return lines;
}

// The date of an article: the time line of a board article or mail, else (the free board) the
// first dated line of the visit.
bool ArticleDate(std::string_view raw, std::string* date, std::string* fromDate, std::string* compact) {
  for (std::string_view l : FirstLines(raw, 4))
    if (l.substr(0, 6) == "Time: " && MailDate(l.substr(6), date, fromDate, compact)) return true;
  size_t pos = 0;
  while (pos < raw.size()) {
    size_t lf = raw.find('\n', pos);
    size_t end = lf == std::string_view::npos ? raw.size() : lf;
    std::string_view l = raw.substr(pos, end - pos);
    if (l.size() >= 14 && std::isdigit(static_cast<unsigned char>(l[0])) && l[2] == '/' &&
        MailDate(l, date, fromDate, compact))
      return true;
    pos = end + 1;
  }
  return false;
}

// The article's text as the body: DOS text (every CR dropped, a Ctrl-Z ends it) in UTF-8 lines
// ending in LF; for mbox a line that reads "From " after any number of ">" gets one more (mboxrd).
// Room that is only ever grown and never cleared: the body of every article is made in it.
struct Scratch {
  std::unique_ptr<char[]> data;
  size_t size = 0;
  char* room(size_t n) {
    if (n > size) {
      size = std::max(n, size * 2);
      data.reset(new char[size]);
    }
    return data.get();
  }
};

std::string_view MakeBody(std::string_view raw, bool quoteFrom, Scratch* scratch, size_t* replaced) {
  if (size_t z = raw.find('\x1a'); z != std::string_view::npos) raw = raw.substr(0, z);
  const Utf8Table& t = Table();
  // At most three bytes for each, one ">" for each line and a last LF.
  char* const start = scratch->room(raw.size() * 4 + 1);
  char* o = start;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(raw.data());
  const unsigned char* const end = p + raw.size();
  bool lineStart = true;
  while (p < end) {
    if (lineStart && quoteFrom) {
      const unsigned char* q = p;
      while (q < end && (*q == '>' || *q == '\r')) ++q;
      if (end - q >= 5 && std::memcmp(q, "From ", 5) == 0) *o++ = '>';
    }
    lineStart = *p == '\n';
    p = PutChar(t, p, end, &o, replaced);
  }
  if (!raw.empty() && !lineStart) *o++ = '\n';
  return std::string_view(start, static_cast<size_t>(o - start));
}

// Logs each thread of the export keeps open: up to sixteen threads, well within the usual
// limit of 1024 descriptors a process.
constexpr size_t kLogsKeptOpen = 16;

struct Totals {
  int folders = 0;
  size_t messages = 0;
  uint64_t bytes = 0;
  size_t replaced = 0;
};

class FolderWriter {
 public:
  virtual ~FolderWriter() = default;
  virtual bool Add(const std::string& headers, const std::string& fromLine, std::string_view body,
                   uint16_t flags, bool withResume) = 0;
  virtual bool Finish() = 0;
  std::string error;
  uint64_t written = 0;  // bytes the folder's files hold so far: the summary's count
};

bool WriteAll(int fd, const std::string& s) {
  size_t done = 0;
  while (done < s.size()) {
    ssize_t n = write(fd, s.data() + done, s.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

std::string ErrorOf(const std::string& path, int err) {
  return text::Format("%s : %s", text::ForDisplay(path).c_str(), text::ErrorText(err).c_str());
}

class MboxWriter : public FolderWriter {
 public:
  explicit MboxWriter(const std::string& path) : path_(path) {
    fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd_ < 0) error = ErrorOf(path, errno);
  }
  ~MboxWriter() override {
    if (fd_ >= 0) close(fd_);
  }
  bool Add(const std::string& headers, const std::string& fromLine, std::string_view body, uint16_t flags,
           bool withResume) override {
    if (fd_ < 0) return false;
    buf_ += fromLine;
    buf_ += headers;
    if (withResume && (flags & ArticleRead)) buf_ += "Status: RO\n";
    if (withResume && (flags & ArticleMarked)) buf_ += "X-Status: F\n";
    buf_ += '\n';
    buf_ += body;  // quoted already
    buf_ += '\n';
    return buf_.size() < (1u << 20) || Flush();
  }
  bool Finish() override {
    if (fd_ < 0) return false;
    bool ok = Flush();
    if (close(fd_) != 0 && ok) {
      error = ErrorOf(path_, errno);
      ok = false;
    }
    fd_ = -1;
    return ok;
  }

 private:
  bool Flush() {
    if (!WriteAll(fd_, buf_)) {
      error = ErrorOf(path_, errno ? errno : EIO);
      return false;
    }
    written += buf_.size();
    buf_.clear();
    return true;
  }
  std::string path_;
  int fd_ = -1;
  std::string buf_;
};

class MaildirWriter : public FolderWriter {
 public:
  explicit MaildirWriter(const std::string& path) : path_(path) {
    if (mkdir(path.c_str(), 0755) != 0) {
      error = ErrorOf(path, errno);
      return;
    }
    for (const char* sub : {"/tmp", "/new", "/cur"})
      if (mkdir((path + sub).c_str(), 0755) != 0) {
        error = ErrorOf(path + sub, errno);
        return;
      }
    ok_ = true;
  }
  bool Add(const std::string& headers, const std::string&, std::string_view body, uint16_t flags,
           bool withResume) override {
    if (!ok_) return false;
    ++count_;
    std::string name = text::Format("%08zu.revuva", count_);
    std::string tmp = path_ + "/tmp/" + name;
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
      error = ErrorOf(tmp, errno);
      return false;
    }
    std::string all = headers;
    all += '\n';
    all.append(body);
    if (!body.empty() && body.back() != '\n') all += '\n';
    bool wrote = WriteAll(fd, all);
    int err = errno;
    if (close(fd) != 0 && wrote) {
      wrote = false;
      err = errno;
    }
    if (!wrote) {
      error = ErrorOf(tmp, err ? err : EIO);
      unlink(tmp.c_str());
      return false;
    }
    std::string info;
    if (withResume && (flags & ArticleMarked)) info += 'F';
    if (withResume && (flags & ArticleRead)) info += 'S';
    std::string final = info.empty() ? path_ + "/new/" + name : path_ + "/cur/" + name + ":2," + info;
    if (rename(tmp.c_str(), final.c_str()) != 0) {
      error = ErrorOf(final, errno);
      unlink(tmp.c_str());
      return false;
    }
    written += all.size();
    return true;
  }
  bool Finish() override { return ok_; }

 private:
  std::string path_;
  bool ok_ = false;
  size_t count_ = 0;
};

bool MakeDirectories(const std::string& dir, std::string* why) {
  std::string part;
  size_t pos = 0;
  while (pos <= dir.size()) {
    size_t slash = dir.find('/', pos);
    if (slash == std::string::npos) slash = dir.size();
    part = dir.substr(0, slash);
    pos = slash + 1;
    if (part.empty()) continue;
    if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
      *why = ErrorOf(part, errno);
      return false;
    }
  }
  struct stat st {};
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    *why = ErrorOf(dir, stat(dir.c_str(), &st) != 0 ? errno : ENOTDIR);
    return false;
  }
  return true;
}

// A folder a failed run began (none of them was there before it): taken away again, so that no
// half-written folder is left behind and the same export can simply be run again.
void RemoveFolder(const std::string& path, bool mbox) {
  if (mbox) {
    unlink(path.c_str());
    return;
  }
  for (const char* sub : {"/tmp", "/new", "/cur"}) {
    const std::string d = path + sub;
    if (DIR* dir = opendir(d.c_str())) {
      while (const dirent* e = readdir(dir)) {
        const std::string_view name = e->d_name;
        if (name != "." && name != "..") unlinkat(dirfd(dir), e->d_name, 0);
      }
      closedir(dir);
    }
    rmdir(d.c_str());
  }
  rmdir(path.c_str());
}

class ProgressLine {
  // The line's own sequences stand between NUL bytes: they alone reach the terminal as they are.
  static inline const std::string kTakeBack{"\0\r\0\0\x1b[K\0", 8};
  static constexpr size_t kColumns = 71;

 public:
  ProgressLine() : on_(isatty(STDERR_FILENO)) {}
  void show(const Board* b, size_t done, size_t total) {
    if (!on_) return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    double t = static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9;
    if (shown_ && t - last_ < 0.1) return;
    last_ = t;
    shown_ = true;
    // In Shift-JIS a byte is a column: the line is cut to stay on one row, or "\r" would not
    // take it back to its start.
    std::string line = text::Format("書き出し中 %zu/%zu  ", done, total);
    std::string name = sjis::CutToBytes(b->name, line.size() < kColumns ? kColumns - line.size() : 0);
    for (char& c : name)  // a NUL would end the text, a stand-in would take two columns
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    line += name;
    text::ErrWithSequences(kTakeBack + line);
  }
  void clear() {
    if (on_ && shown_) text::ErrWithSequences(kTakeBack);
  }

 private:
  bool on_;
  bool shown_ = false;
  double last_ = 0;
};

// One board into its folder; false with *error set.
template <typename Tick>
bool ExportBoard(Board* b, const std::string& path, bool mbox, bool withResume, dostext::LogReader& logs,
                 Tick& tick, Totals* sum, std::string* error) {
  std::unique_ptr<FolderWriter> out;
  if (mbox) out = std::make_unique<MboxWriter>(path);
  else out = std::make_unique<MaildirWriter>(path);
  if (!out->error.empty()) {
    *error = out->error;
    return false;
  }
  const std::string hash = Hex8(Fnv1a(b->name));
  const std::string boardHeader = EncodedWords(ToUtf8(b->name, &sum->replaced), 60);
  struct Known {
    std::string id, refs;
  };
  std::unordered_map<int32_t, Known> thread;  // the current thread's articles by number
  std::unordered_set<std::string> ids;
  std::string_view raw;
  std::string headers;
  Scratch scratch;
  for (Article* a = b->firstArticle; a; a = a->threadNext) {
    if (!tick(b)) return true;  // another board failed: the run stops
    int err = 0;
    if (!ReadArticleBytes(logs, a, &raw, &err)) {
      *error = ErrorOf(a->logFile() ? a->logFile() : "", err);
      return false;
    }
    std::string date, fromDate, compact;
    if (!ArticleDate(raw, &date, &fromDate, &compact)) {
      date = "Tue, 01 Jan 1980 00:00:00 +0900";
      fromDate = "Tue Jan  1 00:00:00 1980";
      compact = "19800101000000";
    }
    const std::string stem = "<" + std::to_string(a->number) + "." + compact + "." + hash;
    std::string id = stem + "@revuva.invalid>";
    for (int n = 2; !ids.insert(id).second; ++n) id = stem + "." + std::to_string(n) + "@revuva.invalid>";

    if (a->flags & ArticleRoot) thread.clear();
    const Known* parent = nullptr;
    if (a->parentNumber >= 0 && !(a->flags & ArticleRoot)) {
      auto it = thread.find(a->parentNumber);
      if (it != thread.end()) parent = &it->second;
    }
    Known me{
        id, parent ? (parent->refs.empty() ? parent->id : parent->refs + "\n " + parent->id) : std::string()};

    const std::string writer = HeaderSafe(Trim(ToUtf8(a->writer(), &sum->replaced)));
    std::string title = HeaderSafe(Trim(ToUtf8(a->title(), &sum->replaced)));
    if (a->parentNumber >= 0) title = "Re: " + title;
    const std::string address = Address(a->writer());
    headers.clear();
    headers += "From: ";
    if (!writer.empty()) headers += DisplayName(writer) + " ";
    headers += "<" + address + ">\nSubject: ";
    headers += EncodedWords(title, 66);
    headers += "\nDate: " + date + "\nMessage-ID: " + id + "\n";
    if (parent) {
      headers += "In-Reply-To: " + parent->id + "\n";
      headers += "References: " + me.refs + "\n";
    }
    headers += "X-Revuva-Board: " + boardHeader + "\n";
    headers += "X-Revuva-Log: " + LogName(a->logFile()) + ":" + std::to_string(a->lineNo) + "\n";
    headers +=
        "MIME-Version: 1.0\nContent-Type: text/plain; charset=UTF-8\nContent-Transfer-Encoding: 8bit\n";
    const std::string_view body = MakeBody(raw, mbox, &scratch, &sum->replaced);
    if (!out->Add(headers, "From " + address + " " + fromDate + "\n", body, a->flags, withResume)) {
      *error = out->error;
      return false;
    }
    ++sum->messages;
    thread[a->number] = std::move(me);
  }
  if (!out->Finish()) {
    *error = out->error;
    return false;
  }
  sum->bytes += out->written;
  ++sum->folders;
  return true;
}

}  // namespace

int ExportMailFolders(ReaderContext* rc, const MailExport& request) {
  const bool mbox = request.format == MailFolderFormat::Mbox;
  const bool withResume = !request.resumeFile.empty();
  ResumeState resume;
  if (withResume) {
    std::string why;
    if (!ReadResumeState(request.resumeFile.c_str(), rc->firstBoard, &resume, &why)) {
      text::Err(why + "\n");
      return 1;
    }
  }

  // Every folder's name first: two boards never share one, and nothing is written when any of
  // them is already there.
  std::vector<std::pair<Board*, std::string>> folders;
  std::set<std::string> taken;  // in lower case: some file systems do not tell case apart
  auto lower = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  for (Board* b = rc->firstBoard; b; b = b->next) {
    std::string base = FolderBase(b->name), name = base;
    for (int n = 2; taken.count(lower(name)); ++n) name = base + "-" + std::to_string(n);
    taken.insert(lower(name));
    folders.emplace_back(b, name + (mbox ? ".mbox" : ""));
  }
  std::string why;
  if (!MakeDirectories(request.dir, &why)) {
    text::Err(why + "\n");
    return 1;
  }
  std::string dir = request.dir;
  if (dir.back() != '/') dir += '/';
  for (auto& [b, name] : folders) {
    struct stat st {};
    if (lstat((dir + name).c_str(), &st) == 0) {
      text::Err(
          text::Format("%s : 既にあります。何も書き出しません\n", text::ForDisplay(dir + name).c_str()));
      return 1;
    }
  }

  size_t total = 0;
  for (Board* b = rc->firstBoard; b; b = b->next) total += static_cast<size_t>(std::max(0, b->articleCount));

  // Boards are independent: several are written at once, each by one thread; the calling
  // thread alone shows the progress.
  std::vector<Totals> sums(folders.size());
  std::atomic<size_t> nextFolder{1}, done{0};  // the first folder is the caller's: the progress shows
  std::atomic<bool> failed{false};
  std::mutex errorLock;
  std::string firstError;
  ProgressLine progress;
  auto work = [&](bool caller) {
    // A thread follows its boards' threads from log to log: the last few of them stay open.
    dostext::LogReader logs(kLogsKeptOpen);
    for (size_t j = caller ? 0 : nextFolder++; j < folders.size() && !failed; j = nextFolder++) {
      std::string error;
      auto tick = [&](const Board* b) {
        if (caller) progress.show(b, done.load(), total);
        ++done;
        return !failed.load();
      };
      // Each board is sorted and chained by the thread that writes it, as the listing does.
      Board* b = folders[j].first;
      SortAndChainBoard(b);
      if (withResume) ApplyResumeState(b, resume, ArticleRead | ArticleMarked | ArticlePrinted);
      if (!ExportBoard(folders[j].first, dir + folders[j].second, mbox, withResume, logs, tick, &sums[j],
                       &error)) {
        std::lock_guard<std::mutex> lock(errorLock);
        if (!failed.exchange(true)) firstError = error;
      }
    }
  };
  cpus::RunShared(cpus::Helpers(folders.size() > 1 ? folders.size() - 1 : 0, 15),
                  [&](unsigned runner) { work(runner == 0); });
  progress.clear();
  if (failed) {
    for (const auto& [b, name] : folders) RemoveFolder(dir + name, mbox);
    text::Err(firstError + "\n書き出しを中止し、書き出したフォルダーを消しました\n");
    return 1;
  }
  Totals sum;
  for (const Totals& t : sums) {
    sum.folders += t.folders;
    sum.messages += t.messages;
    sum.bytes += t.bytes;
    sum.replaced += t.replaced;
  }
  text::Err(text::Format("書き出し完了: フォルダー %d、メッセージ %zu、%llu バイト、置き換えた文字 %zu\n",
                         sum.folders, sum.messages, static_cast<unsigned long long>(sum.bytes),
                         sum.replaced));
  return 0;
}
