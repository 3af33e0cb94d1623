// Reading a stretch of a log back, and writing DOS text.
//
// The log files must not change while the reader runs; when one did (it shrank), the read fails
// and says so instead of showing other bytes.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace dostext {

// The `length` bytes at `offset` of the file, untranslated (for the viewer).
// False with *err set (errno, or EIO when the file ended early).
bool ReadBytes(const char* path, int64_t offset, uint32_t length, std::string* out, int* err);

// The same bytes as DOS text lines (for saving, printing and quoting): split at LF, every CR
// dropped, a Ctrl-Z ends the text. Line ends are not included.
bool ReadDosLines(const char* path, int64_t offset, uint32_t length, std::vector<std::string>* lines,
                  int* err);
void SplitDosLines(std::string_view bytes, std::vector<std::string>* lines);
// Those lines appended to *out, each ending in CR LF, as they are written out.
void AppendDosText(std::string_view bytes, std::string* out);

// Reads for an operation that takes many articles one after another (a save run, a search, an
// export): opening a log, checking it and closing it again cost more than reading an article, so
// the last `keep` logs read stay open until the reader goes, each checked once when opened, as
// ReadBytes checks it. Articles read one after another often lie one after another in their log
// (a board's articles of one call, a search in the logs' order), so a read takes more than the
// article: a page at first, twice as much at each read that goes on forward from the last, up to
// `ahead` bytes, and a page again after a jump. A log moved away or replaced while it is open is
// still read through what was opened (the file the analysis read); one opened again after it was
// let go is checked again. One thread's.
class LogReader {
 public:
  explicit LogReader(size_t keep = 32, size_t ahead = 128 * 1024);
  ~LogReader();
  // As ReadBytes; the view holds until the next call.
  bool View(const char* path, int64_t offset, uint32_t length, std::string_view* out, int* err);
  bool Read(const char* path, int64_t offset, uint32_t length, std::string* out, int* err);
  LogReader(const LogReader&) = delete;
  LogReader& operator=(const LogReader&) = delete;

 private:
  struct OpenLog {
    std::string path;
    int fd = -1;
    uint64_t lastUse = 0;
    std::vector<char> window;  // the bytes of the log from `start`, `size` of them
    int64_t start = 0;
    size_t size = 0;
    size_t ahead = 0;  // what the next read takes, from a page up to ahead_
  };
  OpenLog* find(const char* path, int* err);
  std::vector<OpenLog> open_;
  size_t keep_, ahead_;
  uint64_t uses_ = 0;
};

// The whole file as it is; false with *err set (errno).
bool ReadWholeFile(const std::string& path, std::string* out, int* err);

// Writes the bytes and CR LF; false when writing failed.
bool WriteDosLine(FILE* f, std::string_view line);

}  // namespace dostext
