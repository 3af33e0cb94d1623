// Reading a stretch of a log back by path, offset and length, and writing DOS text (CR LF).
#include "platform/dos_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace dostext {

namespace {

constexpr size_t kPage = 4096;

// A log opened to read it back: only a regular file, and never a wait on a pipe put in its place
// since the analysis. -1 with *err set.
int OpenLogFile(const char* path, int* err) {
  int fd = open(path ? path : "", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *err = errno;
    return -1;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) *err = errno;
  else if (!S_ISREG(st.st_mode)) *err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
  else return fd;
  close(fd);
  return -1;
}

// Up to `length` bytes at `offset` into `to`: the count read, short only where the file ends, or
// -1 with *err set.
ssize_t ReadAt(int fd, int64_t offset, char* to, size_t length, int* err) {
  if (offset < 0) {
    *err = EINVAL;
    return -1;
  }
  size_t got = 0;
  while (got < length) {
    ssize_t n = pread(fd, to + got, length - got, offset + static_cast<int64_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *err = errno;
      return -1;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(got);
}

}  // namespace

bool ReadBytes(const char* path, int64_t offset, uint32_t length, std::string* out, int* err) {
  out->clear();
  int fd = OpenLogFile(path, err);
  if (fd < 0) return false;
  out->resize(length);
  ssize_t got = ReadAt(fd, offset, out->data(), length, err);
  close(fd);
  if (got == static_cast<ssize_t>(length)) return true;
  if (got >= 0) *err = EIO;  // the log ended early
  out->clear();
  return false;
}

LogReader::LogReader(size_t keep, size_t ahead) : keep_(std::max<size_t>(keep, 1)), ahead_(ahead) {
  open_.reserve(keep_);
}

LogReader::~LogReader() {
  for (OpenLog& log : open_) close(log.fd);
}

LogReader::OpenLog* LogReader::find(const char* path, int* err) {
  if (!path) path = "";
  ++uses_;
  for (OpenLog& log : open_)
    if (log.path == path) {
      log.lastUse = uses_;
      return &log;
    }
  // Not open: a failure is not kept, so each article of a log that cannot be read says so.
  int fd = OpenLogFile(path, err);
  if (fd < 0) return nullptr;
  OpenLog* slot;
  if (open_.size() < keep_) {
    slot = &open_.emplace_back();
  } else {
    slot = &*std::min_element(open_.begin(), open_.end(),
                              [](const OpenLog& x, const OpenLog& y) { return x.lastUse < y.lastUse; });
    close(slot->fd);
  }
  slot->path = path;
  slot->fd = fd;
  slot->lastUse = uses_;
  slot->start = 0;
  slot->size = 0;
  return slot;
}

bool LogReader::View(const char* path, int64_t offset, uint32_t length, std::string_view* out, int* err) {
  OpenLog* log = find(path, err);
  if (!log) return false;
  if (offset < 0) {
    *err = EINVAL;
    return false;
  }
  const int64_t windowEnd = log->start + static_cast<int64_t>(log->size);
  if (offset < log->start || offset + static_cast<int64_t>(length) > windowEnd) {
    // What the window holds from `offset` on is kept; the rest is read.
    size_t kept = 0;
    if (offset >= log->start && offset < windowEnd) {
      kept = static_cast<size_t>(windowEnd - offset);
      std::memmove(log->window.data(), log->window.data() + (offset - log->start), kept);
    }
    const bool forward =
        log->size > 0 && offset >= log->start && offset < windowEnd + static_cast<int64_t>(log->ahead);
    log->ahead = forward ? std::min(ahead_, log->ahead * 2) : std::min(ahead_, kPage);
    const size_t want = std::max(log->ahead, static_cast<size_t>(length));
    if (log->window.size() < want) log->window.resize(want);
    log->start = offset;
    log->size = 0;
    ssize_t got =
        ReadAt(log->fd, offset + static_cast<int64_t>(kept), log->window.data() + kept, want - kept, err);
    if (got < 0) return false;
    log->size = kept + static_cast<size_t>(got);
    if (log->size < length) {
      *err = EIO;  // the log ended early
      return false;
    }
  }
  *out = std::string_view(log->window.data() + (offset - log->start), length);
  return true;
}

bool LogReader::Read(const char* path, int64_t offset, uint32_t length, std::string* out, int* err) {
  std::string_view bytes;
  if (!View(path, offset, length, &bytes, err)) {
    out->clear();
    return false;
  }
  out->assign(bytes);
  return true;
}

void SplitDosLines(std::string_view bytes, std::vector<std::string>* lines) {
  lines->clear();
  size_t eof = bytes.find('\x1a');
  if (eof != std::string_view::npos) bytes = bytes.substr(0, eof);
  std::string line;
  for (size_t i = 0; i < bytes.size(); ++i) {
    char c = bytes[i];
    if (c == '\r') continue;
    if (c == '\n') {
      lines->push_back(std::move(line));
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines->push_back(std::move(line));
}

void AppendDosText(std::string_view bytes, std::string* out) {
  size_t eof = bytes.find('\x1a');
  if (eof != std::string_view::npos) bytes = bytes.substr(0, eof);
  const char* p = bytes.data();
  const size_t n = bytes.size();
  size_t i = 0;
  while (i < n) {
    const void* lf = std::memchr(p + i, '\n', n - i);
    const size_t end = lf ? static_cast<size_t>(static_cast<const char*>(lf) - p) : n;
    const size_t before = out->size();
    for (size_t k = i; k < end;) {
      const void* cr = std::memchr(p + k, '\r', end - k);
      const size_t stop = cr ? static_cast<size_t>(static_cast<const char*>(cr) - p) : end;
      out->append(p + k, stop - k);
      k = cr ? stop + 1 : end;
    }
    // A last line without its line end is a line when anything is left of it.
    if (lf || out->size() > before) out->append("\r\n", 2);
    i = end + 1;
  }
}

bool ReadDosLines(const char* path, int64_t offset, uint32_t length, std::vector<std::string>* lines,
                  int* err) {
  std::string bytes;
  if (!ReadBytes(path, offset, length, &bytes, err)) return false;
  SplitDosLines(bytes, lines);
  return true;
}

bool ReadWholeFile(const std::string& path, std::string* out, int* err) {
  out->clear();
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *err = errno;
    return false;
  }
  char buf[65536];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *err = errno;
      close(fd);
      return false;
    }
    if (n == 0) break;
    out->append(buf, static_cast<size_t>(n));
  }
  close(fd);
  return true;
}

bool WriteDosLine(FILE* f, std::string_view line) {
  if (!line.empty() && fwrite(line.data(), 1, line.size(), f) != line.size()) return false;
  return fwrite("\r\n", 1, 2, f) == 2;
}

}  // namespace dostext
