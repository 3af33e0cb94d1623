// Reading a capture log as DOS text, whole lines of any length, with the file offset and the real
// line number of every line.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace logscan {

class LongLine;

// One line as the analysis sees it: every CR dropped, no line end, cut at the first NUL (the
// host's patterns and fields are C strings). `lf` tells whether the line end still belongs to the
// text (the line ended with LF and held no NUL before it): a field that runs to the end of the line
// may keep it.
struct Line {
  const char* s = "";
  size_t n = 0;
  bool lf = false;
  bool nulFirst = false;  // the first byte of the line is NUL
  int64_t start = 0;      // file offset of the line's first byte
  int64_t no = 0;         // line number, from 1
  // A line too long to hold (LineReader::kHeldLine bytes of text and more, CRs dropped) is given
  // as its first kHeldLine bytes, without its line end (`lf` false), and `whole` says where the
  // watched texts lie in the whole line; NULL for every other line.
  const LongLine* whole = nullptr;

  bool begins(const char* lit, size_t len) const {
    return n >= len && s[0] == lit[0] && __builtin_memcmp(s, lit, len) == 0;
  }
  template <size_t N>
  bool begins(const char (&lit)[N]) const {
    return begins(lit, N - 1);
  }
  // Length of the text as a C string that keeps its line end.
  size_t withEnd() const { return n + (lf ? 1 : 0); }
};

// A set of bytes that stop LineReader::skipWhile, with the tables that test 32 bytes at once. CR
// is always in it.
class StopSet {
 public:
  explicit StopSet(const char* bytes, size_t n);
  template <size_t N>
  explicit StopSet(const char (&bytes)[N]) : StopSet(bytes, N - 1) {}
  bool has(unsigned char c) const { return in_[c]; }
  const unsigned char* lo() const { return lo_; }
  const unsigned char* hi() const { return hi_; }
  bool nibbles() const { return nibbles_; }

 private:
  bool in_[256] = {};
  // By nibbles: a byte is in the set when lo_[its low nibble] & hi_[its high nibble] is not 0,
  // one bit for each high nibble the set uses; `nibbles_` is false when it uses more than 8.
  alignas(32) unsigned char lo_[32] = {};
  alignas(32) unsigned char hi_[32] = {};
  bool nibbles_ = true;
};

// The texts looked for anywhere in a line (attention strings, markers): in a line too long to
// hold they are searched for piece by piece as the line goes by, a text across two pieces found
// too, with the CRs dropped and up to a NUL as in every line.
class LongLine {
 public:
  struct Needle {
    std::string text;
    bool onBoundary;         // found only where a character begins (FindOnBoundary)
    std::string firstBytes;  // looked for only in lines that begin with one of these ("": all)
  };
  void watch(std::vector<Needle> needles);
  // Where the watched `needle` first lies in the whole line (an offset in the line's text), -1
  // when it is not there; NULL when it is not watched.
  const int64_t* first(std::string_view needle, bool onBoundary) const;

  // The reader's side: a long line begins (with this byte), a piece of its text (CRs dropped,
  // nothing after a NUL) goes by.
  void begin(char firstByte);
  void feed(const char* s, size_t n);

 private:
  std::vector<Needle> needles_;
  std::vector<int64_t> first_;
  std::vector<char> active_;  // the needles looked for in this line
  bool boundaries_ = false;   // one of them only where a character begins
  size_t keep_ = 0;           // bytes of a piece kept for the next one: the longest needle less one
  std::string window_;        // those bytes, then the piece
  int64_t windowAt_ = 0;      // offset of window_[0] in the line's text
  int64_t nextStart_ = 0;     // the first character start at or after windowAt_
  std::vector<char> starts_;  // of the window: which bytes begin a character
};

// The reader's buffer: bytes that are not cleared when made or grown, as the file fills them
// (a vector cleared 128 KB for every log, a year of logs at a start).
class ReadBuffer {
 public:
  char* data() { return bytes_.get(); }
  const char* data() const { return bytes_.get(); }
  size_t size() const { return size_; }
  // Keeps the bytes it holds, up to the new size.
  void resize(size_t n) {
    if (n > room_) {
      std::unique_ptr<char[]> more(new char[n]);
      if (size_ > 0) std::memcpy(more.get(), bytes_.get(), size_ < n ? size_ : n);
      bytes_ = std::move(more);
      room_ = n;
    }
    size_ = n;
  }

 private:
  std::unique_ptr<char[]> bytes_;
  size_t size_ = 0, room_ = 0;
};

class LineReader {
 public:
  // Lines up to this length are held whole; a longer one goes by in pieces (Line::whole).
  static constexpr size_t kHeldLine = size_t{1} << 20;

  LineReader() = default;
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;
  ~LineReader();

  // Reads from an open descriptor (taken over) at most `limit` bytes; `offset` is where the
  // descriptor stands in its file (the offsets of the lines count from the file's start), after
  // `linesBefore` lines (numbered from there on).
  void attach(int fd, int64_t limit, int64_t offset = 0, int64_t linesBefore = 0);
  // Closes the descriptor: 0, or the errno of a failed close.
  int close();

  // The next line; false at the end of the log (the end of the file, the size found at the
  // start, or a Ctrl-Z) or after a read error (error() then says which).
  bool next(Line* line);
  // Passes over the lines that follow as long as their first byte is not in `stop`, counting them
  // as read; the line that stops it is the next one next() gives. A line of CR LF alone is passed
  // over too; any other line that begins with CR stops it (a CR dropped may bring a stop byte
  // first). It may stop early (at the end of the buffer, say), never late. For the long runs of
  // article text in which only a line's first byte can matter.
  void skipWhile(const StopSet& stop);
  // `line`, the line last read, is read again by the next call, with the same number.
  void handBack(const Line& line) {
    cur_ = line;
    handed_ = true;
  }
  int error() const { return error_; }
  // Start of the line last read (0 before the first).
  int64_t lastStart() const { return cur_.start; }
  int64_t linesRead() const { return cur_.no; }
  // The texts looked for in lines too long to hold.
  void watch(std::vector<LongLine::Needle> needles) { long_.watch(std::move(needles)); }

 private:
  // More bytes into the buffer (moving the unread ones to its start), or eof_ set.
  bool fill();
  // next() for all but a whole CR LF line in the buffer.
  bool nextSlow(Line* line);
  // The line read becomes cur_, numbered on.
  void holdLine(int64_t start, const char* s, size_t n, bool lf, bool nulFirst, const LongLine* whole);
  // The same for the bytes [b, e) of the buffer, held as they are.
  void makeLine(const char* b, const char* e, bool lf);
  // The line at pos_, whose first kHeldLine bytes hold no LF.
  bool nextLong(Line* line);

  int fd_ = -1;
  int64_t limit_ = 0;
  int64_t readTotal_ = 0;  // bytes taken from the file so far
  ReadBuffer buf_;
  size_t pos_ = 0, end_ = 0;  // unread bytes are buf_[pos_, end_)
  int64_t bufOffset_ = 0;     // file offset of buf_[0]
  bool eof_ = false;
  int error_ = 0;
  bool handed_ = false;
  Line cur_;
  std::string scratch_;
  LongLine long_;
};

// The first LF, CR or NUL in [p, e), or e (the fastest form this processor has).
extern const char* (*const gFindSpecial)(const char* p, const char* e);

// Inline for the usual line: one that ends in CR LF and lies whole in the buffer; every other case
// is nextSlow()'s.
inline bool LineReader::next(Line* line) {
  if (!handed_) {
    const char* base = buf_.data();
    const char* b = base + pos_;
    const char* e = base + end_;
    // An empty line (a header has two) needs no search.
    const char* p = e - b >= 2 && b[0] == '\r' ? b : gFindSpecial(b, e);
    if (e - p >= 2 && p[0] == '\r' && p[1] == '\n') {
      // The reader keeps only where the line stands; a line handed back brings the rest.
      line->s = b;
      line->n = static_cast<size_t>(p - b);
      line->lf = true;
      line->nulFirst = false;
      line->start = cur_.start = bufOffset_ + (b - base);
      line->no = ++cur_.no;
      line->whole = nullptr;
      pos_ = static_cast<size_t>(p + 2 - base);
      return true;
    }
  }
  return nextSlow(line);
}

// Whether `needle` occurs in [s, s+n) starting on a character boundary (a lead byte carries the
// next byte with it).
bool FindOnBoundary(const char* s, size_t n, const std::string& needle);

// Digits only, at most `maxDigits` of them (0: any number), the value saturated at INT32_MAX.
// Blanks before the digits are skipped when `skipBlanks`. Returns false when no digit reads.
// Inline: a header asks it for several fields, most of them one to four digits.
inline bool ReadNumber(const char* s, size_t n, size_t col, bool skipBlanks, size_t maxDigits,
                       int32_t* value) {
  size_t i = col;
  if (skipBlanks)
    while (i < n && (s[i] == ' ' || s[i] == '\t' || s[i] == '\v' || s[i] == '\f')) ++i;
  size_t first = i;
  int64_t v = 0;
  while (i < n && s[i] >= '0' && s[i] <= '9' && (maxDigits == 0 || i - first < maxDigits)) {
    if (v < INT32_MAX) v = v * 10 + (s[i] - '0');
    ++i;
  }
  if (i == first) return false;
  *value = v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v);
  return true;
}

}  // namespace logscan
