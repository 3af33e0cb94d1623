// The conversions between Shift-JIS and the locale's character set, standard output and error,
// and the system's error texts.
#include "platform/text.h"
#include "platform/sjis.h"

#include <iconv.h>
#include <langinfo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace text {
void ErrRaw(const std::string& local);
namespace {

std::string g_codeset = "UTF-8";
bool g_isCp932 = false;
bool g_keepErrors = false;
std::string g_keptErrors;

bool IsCp932Name(const std::string& cs) {
  for (const char* n : {"CP932", "SHIFT_JIS", "SHIFT-JIS", "SJIS", "WINDOWS-31J", "MS_KANJI"})
    if (strcasecmp(cs.c_str(), n) == 0) return true;
  return false;
}

// One converter per direction, opened on first use and kept: conversions are frequent and small.
// An iconv descriptor holds the state of the conversion under way, so one conversion at a time
// uses it: the export's threads name their failures, maybe at once.
struct Converter {
  std::mutex lock;
  iconv_t cd = reinterpret_cast<iconv_t>(-1);
  std::string from, to;
  iconv_t get(const std::string& f, const std::string& t) {
    if (cd != reinterpret_cast<iconv_t>(-1) && f == from && t == to) return cd;
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
    from = f;
    to = t;
    cd = iconv_open(t.c_str(), f.c_str());
    return cd;
  }
};

Converter g_out, g_in, g_disp;

// Converts with iconv; an input sequence that cannot be converted is replaced by `bad`
// (empty: dropped), skipping `skip(bytes)` input bytes.
template <typename Skip>
std::string Convert(Converter& c, const std::string& from, const std::string& to, std::string_view in,
                    const char* bad, Skip skip) {
  std::lock_guard<std::mutex> hold(c.lock);
  iconv_t cd = c.get(from, to);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(in);
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  std::string out;
  out.reserve(in.size() * 3 / 2 + 8);
  char* ip = const_cast<char*>(in.data());
  size_t il = in.size();
  char buf[1024];
  while (il > 0) {
    char* op = buf;
    size_t ol = sizeof buf;
    size_t r = iconv(cd, &ip, &il, &op, &ol);
    out.append(buf, op - buf);
    if (r == static_cast<size_t>(-1)) {
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL: an unconvertible or incomplete sequence.
      size_t n = skip(reinterpret_cast<const unsigned char*>(ip), il);
      ip += n;
      il -= n;
      out += bad;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  char* op = buf;
  size_t ol = sizeof buf;
  iconv(cd, nullptr, nullptr, &op, &ol);
  out.append(buf, op - buf);
  return out;
}

size_t SkipSjis(const unsigned char* p, size_t n) { return sjis::CharLength(p, n); }

size_t SkipLocale(const unsigned char* p, size_t n) {
  // Skip one UTF-8 character (or one byte of anything else).
  size_t len = 1;
  if (p[0] >= 0xC0 && p[0] < 0xE0) len = 2;
  else if (p[0] >= 0xE0 && p[0] < 0xF0) len = 3;
  else if (p[0] >= 0xF0 && p[0] < 0xF8) len = 4;
  if (len > n) len = n;
  for (size_t i = 1; i < len; ++i)
    if ((p[i] & 0xC0) != 0x80) return i;
  return len;
}

// The first error of a write to standard output, for a status that does not claim success.
int g_outError = 0;

void WriteAll(int fd, const std::string& s) {
  const char* p = s.data();
  size_t n = s.size();
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      if (fd == STDOUT_FILENO && g_outError == 0) g_outError = errno;
      return;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
}

}  // namespace

void InitLocale() {
  setlocale(LC_ALL, "");
  const char* cs = nl_langinfo(CODESET);
  g_codeset = (cs && *cs) ? cs : "UTF-8";
  // The C locale reports ANSI_X3.4-1968; Japanese cannot be shown in it, so UTF-8 it is, as
  // every current terminal speaks it.
  if (g_codeset == "ANSI_X3.4-1968" || strcasecmp(g_codeset.c_str(), "ASCII") == 0) g_codeset = "UTF-8";
  g_isCp932 = IsCp932Name(g_codeset);
}

bool LocaleIsCp932() { return g_isCp932; }

std::string LocaleCodeset() { return g_codeset; }

std::string ToLocale(std::string_view cp932) {
  if (g_isCp932) return std::string(cp932);
  bool ascii = true;
  for (unsigned char c : cp932)
    if (c >= 0x80) {
      ascii = false;
      break;
    }
  if (ascii) return std::string(cp932);
  return Convert(g_out, "CP932", g_codeset, cp932, "?", SkipSjis);
}

std::string FromLocale(std::string_view local) {
  if (g_isCp932) return std::string(local);
  return Convert(g_in, g_codeset, "CP932", local, "", SkipLocale);
}

std::string ForDisplay(std::string_view local) {
  if (g_isCp932) return std::string(local);
  return Convert(g_disp, g_codeset, "CP932", local, "?", SkipLocale);
}

// Progress output comes in many small pieces (a number per article): gather them and write at
// line ends or when enough has piled up.
namespace {
std::string g_outBuffer;
void GatherShown(const std::string& shown) {
  g_outBuffer += shown;
  if (g_outBuffer.size() >= 8192 || shown.find('\n') != std::string::npos) FlushOut();
}
void Gather(std::string_view local) { GatherShown(ShowControls(local)); }

bool IsUtf8Codeset() {
  return strcasecmp(g_codeset.c_str(), "UTF-8") == 0 || strcasecmp(g_codeset.c_str(), "UTF8") == 0;
}

// The control pictures of the screens (U+2400 + byte, U+2421 for DEL).
void AppendPicture(std::string* out, unsigned char c) {
  unsigned cp = c == 0x7F ? 0x2421 : 0x2400 + c;
  *out += static_cast<char>(0xE0 | (cp >> 12));
  *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  *out += static_cast<char>(0x80 | (cp & 0x3F));
}
}  // namespace

std::string ShowControls(std::string_view s) {
  // Line ends and tabs only move the cursor along: the usage text is laid out with tabs.
  auto control = [](unsigned char c) { return (c < 0x20 && c != '\n' && c != '\t') || c == 0x7F; };
  if (!IsUtf8Codeset()) {
    // No pictures outside UTF-8: '?' stands in. In single-byte codesets 0x80-0x9F are the C1
    // controls; in the Japanese multi-byte ones they are parts of characters and stay.
    const bool singleByte = !g_isCp932 && strncasecmp(g_codeset.c_str(), "EUC", 3) != 0;
    std::string out(s);
    for (char& c : out) {
      unsigned char u = static_cast<unsigned char>(c);
      if (control(u) || (singleByte && u >= 0x80 && u < 0xA0)) c = '?';
    }
    return out;
  }
  size_t i = 0;
  while (i < s.size() && !control(static_cast<unsigned char>(s[i])) &&
         static_cast<unsigned char>(s[i]) < 0x80)
    ++i;
  if (i == s.size()) return std::string(s);  // plain ASCII, the usual case
  std::string out(s.substr(0, i));
  out.reserve(s.size() + 16);
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      if (control(c)) AppendPicture(&out, c);
      else out += static_cast<char>(c);
      ++i;
      continue;
    }
    size_t len = Utf8Length(c);  // not 1: ASCII was taken above
    bool ok = len != 0 && i + len <= s.size();
    for (size_t k = 1; ok && k < len; ++k) ok = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
    // C2 80-C2 9F are the C1 controls.
    if (ok && c == 0xC2 && static_cast<unsigned char>(s[i + 1]) < 0xA0) ok = false;
    if (ok) {
      out.append(s.data() + i, len);
      i += len;
    } else {
      out += '?';
      i += (c == 0xC2 && i + 1 < s.size() && (static_cast<unsigned char>(s[i + 1]) & 0xC0) == 0x80) ? 2 : 1;
    }
  }
  return out;
}

namespace {
// Shift-JIS text whose own sequences stand between NUL bytes, converted at once (NUL and the
// ASCII sequences come through unchanged) and shown piece by piece: the progress output holds a
// sequence for every article.
std::string ShownAroundSequencesLocal(std::string_view local) {
  std::string out;
  out.reserve(local.size());
  std::string_view rest = local;
  for (bool sequence = false;; sequence = !sequence) {
    size_t nul = rest.find('\0');
    std::string_view piece = rest.substr(0, nul);
    if (sequence) out.append(piece);
    else if (!piece.empty()) out += ShowControls(piece);
    if (nul == std::string_view::npos) break;
    rest.remove_prefix(nul + 1);
  }
  return out;
}

std::string ShownAroundSequences(std::string_view cp932) {
  return ShownAroundSequencesLocal(ToLocale(cp932));
}
}  // namespace

void OutWithSequences(std::string_view cp932) { GatherShown(ShownAroundSequences(cp932)); }

void OutLocalWithSequences(std::string_view local) { GatherShown(ShownAroundSequencesLocal(local)); }

void OutLocalWithSequencesOnScreen(std::string_view local, size_t rows) {
  std::string shown = ShownAroundSequencesLocal(local);
  // After the line end `rows` + 1 from the end: a line's start, outside every sequence (none holds
  // a line end). The rows the lines are written over would keep what they held beyond the lines'
  // ends, where the lines left out would have scrolled blank rows in: the screen is cleared first.
  size_t from = 0, ends = 0;
  for (size_t i = shown.size(); i-- > 0;)
    if (shown[i] == '\n' && ++ends > rows) {
      from = i + 1;
      break;
    }
  if (from > 0) shown.replace(0, from, "\x1b[H\x1b[2J");
  GatherShown(shown);
}

void FlushOut() {
  fflush(stdout);
  if (g_outBuffer.empty()) return;
  std::string s;
  s.swap(g_outBuffer);
  WriteAll(STDOUT_FILENO, s);
}

int OutError() { return g_outError; }

namespace {
bool IsValidUtf8WithNonAscii(std::string_view s) {
  bool nonAscii = false;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t len = Utf8Length(c);
    if (len == 0 || i + len > s.size()) return false;
    for (size_t k = 1; k < len; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    if (len > 1) nonAscii = true;
    i += len;
  }
  return nonAscii;
}
}  // namespace

std::string UserFileText(std::string_view bytes) {
  if (g_isCp932 || strcasecmp(g_codeset.c_str(), "UTF-8") != 0 || !IsValidUtf8WithNonAscii(bytes))
    return std::string(bytes);
  return ForDisplay(bytes);
}

void OutLocal(std::string_view local) { Gather(local); }

void Out(std::string_view cp932) { Gather(ToLocale(cp932)); }

namespace {
void ErrShown(const std::string& shown) {
  FlushOut();
  if (g_keepErrors) g_keptErrors += shown;
  WriteAll(STDERR_FILENO, shown);
}
}  // namespace

void ErrRaw(const std::string& local) { ErrShown(ShowControls(local)); }

void ErrWithSequences(std::string_view cp932) { ErrShown(ShownAroundSequences(cp932)); }
void ErrLocalWithSequences(std::string_view local) { ErrShown(ShownAroundSequencesLocal(local)); }

void Err(std::string_view cp932) { ErrRaw(ToLocale(cp932)); }
void ErrLocal(std::string_view local) { ErrRaw(std::string(local)); }

std::string VFormat(const char* fmt, va_list ap) {
  va_list copy;
  va_copy(copy, ap);
  char small[512];
  int n = vsnprintf(small, sizeof small, fmt, copy);
  va_end(copy);
  if (n < 0) return std::string();
  if (static_cast<size_t>(n) < sizeof small) return std::string(small, n);
  std::string s(static_cast<size_t>(n) + 1, '\0');
  vsnprintf(s.data(), s.size(), fmt, ap);
  s.resize(static_cast<size_t>(n));
  return s;
}

std::string Format(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string s = VFormat(fmt, ap);
  va_end(ap);
  return s;
}

void Outf(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string s = VFormat(fmt, ap);
  va_end(ap);
  Out(s);
}

void Errf(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string s = VFormat(fmt, ap);
  va_end(ap);
  Err(s);
}

std::string ErrorText(int err) { return ForDisplay(strerror(err)); }

void Report(std::string_view cp932Name, int err) {
  ErrRaw(ToLocale(cp932Name) + ": " + strerror(err) + "\n");
}

namespace {
// An empty name (an unset variable in the command that gave it) as the shell writes it, so the
// line still shows what was given.
std::string PathShown(const char* path) { return *path ? path : "''"; }
}  // namespace

void ReportPath(const char* path, int err) { ErrRaw(PathShown(path) + ": " + strerror(err) + "\n"); }

void ReportPath(const char* path, int err, std::string_view cp932Remark) {
  ErrRaw(PathShown(path) + ": " + strerror(err) + ToLocale(cp932Remark) + "\n");
}

void KeepErrors(bool on) {
  g_keepErrors = on;
  if (!on) g_keptErrors.clear();
}

bool ErrorsShareTheTerminal() {
  struct stat out, err;
  return isatty(STDOUT_FILENO) && isatty(STDERR_FILENO) && fstat(STDOUT_FILENO, &out) == 0 &&
         fstat(STDERR_FILENO, &err) == 0 && out.st_rdev == err.st_rdev;
}

void KeepAsError(std::string_view local) {
  if (g_keepErrors) g_keptErrors += ShowControls(local);
}

void ReplayErrors() {
  if (g_keptErrors.empty()) return;
  std::string s;
  s.swap(g_keptErrors);
  WriteAll(STDERR_FILENO, s);
}

}  // namespace text
