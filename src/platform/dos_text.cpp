// Reading a stretch of a log back by path, offset and length, and writing DOS text (CR LF).
#include "platform/dos_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

namespace dostext {

bool ReadBytes(const char* path, int64_t offset, uint32_t length, std::string* out, int* err) {
  out->clear();
  errno = 0;
  // A log replaced by a pipe since the analysis must not hold the reader until a writer comes.
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *err = errno;
    return false;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    *err = fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    close(fd);
    return false;
  }
  std::unique_ptr<FILE, int (*)(FILE*)> f(fdopen(fd, "rb"), fclose);
  if (!f) {
    *err = errno;
    close(fd);
    return false;
  }
  if (fseeko(f.get(), offset, SEEK_SET) != 0) {
    *err = errno;
    return false;
  }
  out->resize(length);
  size_t got = length ? fread(out->data(), 1, length, f.get()) : 0;
  if (got != length) {
    *err = ferror(f.get()) && errno ? errno : EIO;
    out->clear();
    return false;
  }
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
