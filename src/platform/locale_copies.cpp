// Shift-JIS files converted to and from the locale for the outside programs, and the logs' copies.
#include "platform/locale_copies.h"

#include <fcntl.h>
#include <iconv.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/dos_text.h"
#include "platform/sjis.h"
#include "platform/text.h"

namespace localecopy {
namespace {

const char StandIn[] = "\x81\xac";  // "〓" in Shift-JIS

size_t SkipSjis(const unsigned char* p, size_t n) { return sjis::CharLength(p, n); }

// One character of the locale (UTF-8 as the usual case; one byte of anything else).
size_t SkipLocal(const unsigned char* p, size_t n) {
  size_t len = p[0] >= 0xF0 && p[0] < 0xF8 ? 4 : p[0] >= 0xE0 ? 3 : p[0] >= 0xC0 ? 2 : 1;
  if (len > n) len = n;
  for (size_t i = 1; i < len; ++i)
    if ((p[i] & 0xC0) != 0x80) return i;
  return len;
}

// One iconv direction, opened once per use of this file's functions.
class Converter {
 public:
  Converter(const std::string& from, const std::string& to) : cd_(iconv_open(to.c_str(), from.c_str())) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // The conversion of `in`; what cannot be converted becomes `bad` (skip tells how many bytes),
  // and *failures counts it.
  std::string run(std::string_view in, std::string_view bad, size_t (*skip)(const unsigned char*, size_t),
                  size_t* failures) {
    if (!ok()) return std::string(in);
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::string out;
    out.reserve(in.size() + in.size() / 2 + 8);
    char* ip = const_cast<char*>(in.data());
    size_t il = in.size();
    static thread_local char buf[1 << 16];
    while (il > 0) {
      char* op = buf;
      size_t ol = sizeof buf;
      size_t r = iconv(cd_, &ip, &il, &op, &ol);
      out.append(buf, static_cast<size_t>(op - buf));
      if (r != static_cast<size_t>(-1)) continue;
      if (errno == E2BIG) continue;
      size_t n = skip(reinterpret_cast<const unsigned char*>(ip), il);
      ip += n;
      il -= n;
      out += bad;
      if (failures) ++*failures;
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    char* op = buf;
    size_t ol = sizeof buf;
    iconv(cd_, nullptr, nullptr, &op, &ol);
    out.append(buf, static_cast<size_t>(op - buf));
    return out;
  }

 private:
  iconv_t cd_;
};

// "〓" in the locale, or "?" where it has none.
std::string LocalStandIn(Converter& toLocal) {
  size_t failed = 0;
  std::string s = toLocal.run(StandIn, "", SkipSjis, &failed);
  return failed || s.empty() ? "?" : s;
}

// CR LF to LF; a CR elsewhere stays. In Shift-JIS neither byte is ever the second of a pair.
std::string DropCrBeforeLf(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  size_t from = 0;
  for (size_t cr = s.find("\r\n"); cr != std::string_view::npos; cr = s.find("\r\n", from)) {
    out.append(s.data() + from, cr - from);
    from = cr + 1;  // the LF starts the next piece
  }
  out.append(s.data() + from, s.size() - from);
  return out;
}

}  // namespace

std::string ToLocaleText(std::string_view sjis) {
  Converter toLocal("CP932", text::LocaleCodeset());
  return toLocal.run(DropCrBeforeLf(sjis), LocalStandIn(toLocal), SkipSjis, nullptr);
}

Handed::Handed(std::string_view sjis) : original_(sjis) {
  Converter toLocal("CP932", text::LocaleCodeset());
  Converter toSjis(text::LocaleCodeset(), "CP932");
  const std::string standIn = LocalStandIn(toLocal);
  size_t start = 0;
  while (start < sjis.size()) {
    size_t lf = sjis.find('\n', start);
    bool ended = lf != std::string_view::npos;
    std::string_view line = sjis.substr(start, ended ? lf - start : std::string_view::npos);
    if (ended && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string local = toLocal.run(line, standIn, SkipSjis, nullptr);
    size_t failed = 0;
    if (toSjis.run(local, "", SkipLocal, &failed) != line || failed) own_.emplace(local, std::string(line));
    lines_.emplace_back(local, std::string(line));
    local_ += local;
    if (ended) local_ += '\n';
    start = ended ? lf + 1 : sjis.size();
  }
}

bool Handed::Back(std::string_view edited, bool replace, std::string* sjis, int* badLine) const {
  Converter toSjis(text::LocaleCodeset(), "CP932");
  std::string out;
  out.reserve(edited.size() + edited.size() / 8 + 8);
  size_t start = 0;
  int number = 0;
  while (start < edited.size()) {
    ++number;
    size_t lf = edited.find('\n', start);
    bool ended = lf != std::string_view::npos;
    std::string_view line = edited.substr(start, ended ? lf - start : std::string_view::npos);
    if (ended && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    const size_t at = static_cast<size_t>(number - 1);
    auto own = own_.find(std::string(line));
    if (at < lines_.size() && lines_[at].first == line) {
      out += lines_[at].second;
    } else if (own != own_.end()) {
      out += own->second;
    } else {
      size_t failed = 0;
      std::string back = toSjis.run(line, StandIn, SkipLocal, &failed);
      if (failed && !replace) {
        *badLine = number;
        return false;
      }
      out += back;
    }
    if (ended) out += "\r\n";
    start = ended ? lf + 1 : edited.size();
  }
  *sjis = std::move(out);
  return true;
}

// ---- the copies of one run ----
namespace {

// What the signal handler removes, in plain memory it can read without allocating: the
// directory, then every copy's full path, each ended by a NUL.
char g_dir[4096];
char g_paths[1 << 16];
size_t g_pathsUsed = 0;
volatile sig_atomic_t g_made = 0;

std::unordered_map<std::string, std::string>& Copies() {
  static std::unordered_map<std::string, std::string> copies;  // original path -> copy
  return copies;
}

// Async-signal-safe: unlink and rmdir only. Marked done only once all is gone: a hang-up that
// comes while the exit's own call runs (it holds no signals) does the rest itself before the
// process ends, where it would otherwise find nothing to do and leave the directory.
void RemoveNow() {
  if (!g_made) return;
  for (size_t i = 0; i < g_pathsUsed;) {
    unlink(g_paths + i);
    i += strlen(g_paths + i) + 1;
  }
  rmdir(g_dir);
  g_made = 0;
}

struct sigaction g_previous[NSIG];

// The copies go first, then whatever the program did with the signal before (giving the
// terminal back and ending) happens as it would have.
void OnEndingSignal(int sig) {
  RemoveNow();
  const struct sigaction& p = g_previous[sig];
  if (p.sa_flags & SA_SIGINFO) {
    if (p.sa_sigaction) p.sa_sigaction(sig, nullptr, nullptr);
    return;
  }
  if (p.sa_handler == SIG_IGN) return;
  if (p.sa_handler != SIG_DFL && p.sa_handler) {
    p.sa_handler(sig);
    return;
  }
  signal(sig, SIG_DFL);
  raise(sig);
}

void InstallCleanup() {
  static bool done = false;
  if (done) return;
  done = true;
  atexit(RemoveNow);
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  for (int s : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) sigaddset(&sa.sa_mask, s);
  sa.sa_handler = OnEndingSignal;
  for (int s : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) sigaction(s, &sa, &g_previous[s]);
}

// The four signals held while the lists the handler reads change.
class HoldSignals {
 public:
  HoldSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) sigaddset(&set, s);
    sigprocmask(SIG_BLOCK, &set, &old_);
  }
  ~HoldSignals() { sigprocmask(SIG_SETMASK, &old_, nullptr); }

 private:
  sigset_t old_;
};

bool MakeDirectory(int* err, std::string* failed) {
  if (g_made) return true;
  const char* tmp = getenv("TMPDIR");
  std::string base = (tmp && *tmp) ? tmp : "/tmp";
  std::string templ = base + "/revuva.XXXXXX";
  if (templ.size() >= sizeof g_dir) {
    *err = ENAMETOOLONG;
    *failed = templ;
    return false;
  }
  InstallCleanup();
  HoldSignals hold;
  memcpy(g_dir, templ.c_str(), templ.size() + 1);
  if (!mkdtemp(g_dir)) {  // mode 0700
    *err = errno;
    *failed = templ;
    return false;
  }
  g_pathsUsed = 0;
  g_made = 1;
  return true;
}

bool WriteAll(int fd, const std::string& s) {
  size_t done = 0;
  while (done < s.size()) {
    ssize_t w = write(fd, s.data() + done, s.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    done += static_cast<size_t>(w);
  }
  return true;
}

}  // namespace

std::string CopyOf(const std::string& path, int* err, std::string* failed) {
  auto known = Copies().find(path);
  if (known != Copies().end()) return known->second;
  std::string bytes;
  if (!dostext::ReadWholeFile(path, &bytes, err)) {
    *failed = path;
    return "";
  }
  if (!MakeDirectory(err, failed)) return "";

  size_t slash = path.find_last_of('/');
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  if (base.empty()) base = "log";
  // Two logs of the same name from different directories get copies of different names.
  std::string copy = std::string(g_dir) + "/" + base;
  for (int k = 2; access(copy.c_str(), F_OK) == 0; ++k)
    copy = std::string(g_dir) + "/" + std::to_string(k) + "-" + base;
  if (g_pathsUsed + copy.size() + 1 > sizeof g_paths) {
    *err = ENOSPC;
    *failed = copy;
    return "";
  }
  int fd;
  {
    HoldSignals hold;
    fd = open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0400);
    if (fd < 0) {
      *err = errno;
      *failed = copy;
      return "";
    }
    memcpy(g_paths + g_pathsUsed, copy.c_str(), copy.size() + 1);
    g_pathsUsed += copy.size() + 1;
  }
  errno = 0;
  bool ok = WriteAll(fd, ToLocaleText(bytes));
  int e = errno ? errno : EIO;
  if (close(fd) != 0 && ok) {
    ok = false;
    e = errno;
  }
  if (!ok) {
    unlink(copy.c_str());
    *err = e;
    *failed = copy;
    return "";
  }
  Copies().emplace(path, copy);
  return copy;
}

int LineAt(const std::string& path, long long offset) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  long long line = 1, at = 0;
  char buf[65536];
  while (at < offset) {
    size_t want = static_cast<size_t>(std::min<long long>(sizeof buf, offset - at));
    ssize_t n = read(fd, buf, want);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      close(fd);
      return 0;
    }
    for (ssize_t i = 0; i < n; ++i) line += buf[i] == '\n';
    at += n;
  }
  close(fd);
  return line > INT32_MAX ? 0 : static_cast<int>(line);
}

void RemoveAll() {
  HoldSignals hold;
  RemoveNow();
  g_pathsUsed = 0;
  Copies().clear();
}

std::string Directory() { return g_made ? g_dir : ""; }

}  // namespace localecopy
