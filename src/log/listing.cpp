// The listing of `--list`: every board in board-list order, each followed by its articles in
// thread order, one record a line, fields separated by TAB.
#include "log/listing.h"

#include <iconv.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "log/line_reader.h"
#include "log/log_scanner.h"
#include "log/sort_boards.h"
#include "model/records.h"
#include "platform/cpus.h"
#include "platform/sjis.h"
#include "platform/text.h"

namespace {

// What each Shift-JIS character becomes in the locale's character set, packed as up to three
// bytes and a length; length 0 means the character cannot be shown and is written as \x escapes.
// Made once with iconv, all characters in one conversion.
struct ConversionTable {
  bool made = false;
  std::vector<uint32_t> single;  // 256
  std::vector<uint32_t> pair;    // lead << 8 | trail
};

uint32_t Pack(const char* p, size_t n) {
  if (n == 0 || n > 3) return 0;
  uint32_t v = static_cast<uint32_t>(n) << 24;
  for (size_t i = 0; i < n; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(p[i])) << (8 * i);
  return v;
}

// Converts the characters of `codes` (each one or two bytes), one conversion for all of them:
// every character is followed by LF, and a character iconv refuses is skipped and left empty.
void ConvertAll(iconv_t cd, const std::vector<uint16_t>& codes, std::vector<uint32_t>* table) {
  std::string in;
  for (uint16_t c : codes) {
    if (c > 0xFF) in += static_cast<char>(c >> 8);
    in += static_cast<char>(c & 0xFF);
    in += '\n';
  }
  std::string out(in.size() * 4 + 16, '\0');
  char* ip = in.data();
  size_t il = in.size();
  char* op = out.data();
  size_t ol = out.size();
  size_t k = 0;                       // the character being converted
  const char* charStart = in.data();  // where it begins in `in`
  char* outStart = op;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  while (il > 0) {
    size_t r = iconv(cd, &ip, &il, &op, &ol);
    // Take every character that was converted whole (each ends with its LF).
    for (char* q = outStart; q < op; ++q)
      if (*q == '\n') {
        if (k < codes.size()) (*table)[codes[k]] = Pack(outStart, static_cast<size_t>(q - outStart));
        ++k;
        charStart += (codes[k - 1] > 0xFF ? 2 : 1) + 1;
        outStart = q + 1;
      }
    if (r != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) break;
    // Refused: skip this character and its LF; it stays empty.
    if (k >= codes.size()) break;
    size_t len = (codes[k] > 0xFF ? 2 : 1) + 1;
    ip = const_cast<char*>(charStart) + len;
    il = in.size() - static_cast<size_t>(ip - in.data());
    charStart = ip;
    op = outStart;
    ol = out.size() - static_cast<size_t>(op - out.data());
    ++k;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
}

const ConversionTable& LocaleConversionTable() {
  static ConversionTable t;
  if (t.made) return t;
  t.made = true;
  t.single.assign(256, 0);
  t.pair.assign(65536, 0);
  for (int c = 0x20; c < 0x7F; ++c) {
    char b = static_cast<char>(c);
    t.single[c] = Pack(&b, 1);
  }
  iconv_t cd = iconv_open(text::LocaleCodeset().c_str(), "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) return t;
  std::vector<uint16_t> singles, pairs;
  for (int c = 0xA1; c <= 0xDF; ++c) singles.push_back(static_cast<uint16_t>(c));
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (!sjis::IsLead(static_cast<unsigned char>(lead))) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail)
      if (sjis::IsTrail(static_cast<unsigned char>(trail)))
        pairs.push_back(static_cast<uint16_t>(lead << 8 | trail));
  }
  ConvertAll(cd, singles, &t.single);
  ConvertAll(cd, pairs, &t.pair);
  iconv_close(cd);
  return t;
}

// Numbers are written in place, a group of digits at a time, with no copy and no call for the
// six numbers of a record: the common ones (up to eight digits) take one or two branches and a
// few multiplications.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// v < 100, as exactly two digits.
inline __attribute__((always_inline)) void TwoDigits(char* o, uint32_t v) {
  memcpy(o, kDigitPairs + 2 * v, 2);
}

// v < 10000, as exactly four digits. (v * 5243) >> 19 is v / 100 for every v below 43699.
inline __attribute__((always_inline)) void FourDigits(char* o, uint32_t v) {
  const uint32_t hi = (v * 5243) >> 19;
  TwoDigits(o, hi);
  TwoDigits(o + 2, v - hi * 100);
}

// v < 10000, without leading zeros.
inline __attribute__((always_inline)) char* UpToFourDigits(char* o, uint32_t v) {
  if (v < 10) {
    *o = static_cast<char>('0' + v);
    return o + 1;
  }
  if (v < 100) {
    TwoDigits(o, v);
    return o + 2;
  }
  if (v < 1000) {
    const uint32_t hi = (v * 5243) >> 19;
    *o = static_cast<char>('0' + hi);
    TwoDigits(o + 1, v - hi * 100);
    return o + 3;
  }
  FourDigits(o, v);
  return o + 4;
}

// v < 100000000, as exactly eight digits.
inline __attribute__((always_inline)) void EightDigits(char* o, uint32_t v) {
  const uint32_t hi = v / 10000;
  FourDigits(o, hi);
  FourDigits(o + 4, v - hi * 10000);
}

inline __attribute__((always_inline)) char* Digits(char* o, uint32_t u) {
  if (u < 10000) return UpToFourDigits(o, u);
  if (u < 100000000) {
    const uint32_t hi = u / 10000;
    o = UpToFourDigits(o, hi);
    FourDigits(o, u - hi * 10000);
    return o + 4;
  }
  const uint32_t hi = u / 100000000;  // at most 42
  o = UpToFourDigits(o, hi);
  EightDigits(o, u - hi * 100000000);
  return o + 8;
}

// Offsets past 4 GB: the digits above the last eight first, then those eight.
char* Digits(char* o, uint64_t u) {
  const uint64_t hi = u / 100000000;
  const uint32_t lo = static_cast<uint32_t>(u - hi * 100000000);
  o = hi <= UINT32_MAX ? Digits(o, static_cast<uint32_t>(hi)) : Digits(o, hi);
  EightDigits(o, lo);
  return o + 8;
}

inline __attribute__((always_inline)) char* Decimal(char* o, long long v) {
  unsigned long long u =
      v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
  if (v < 0) *o++ = '-';
  if (u <= UINT32_MAX) return Digits(o, static_cast<uint32_t>(u));
  return Digits(o, static_cast<uint64_t>(u));
}

constexpr char kHexDigits[] = "0123456789abcdef";

// A flags word as exactly four hex digits.
char* Hex4(char* o, unsigned v) {
  o[0] = kHexDigits[(v >> 12) & 15];
  o[1] = kHexDigits[(v >> 8) & 15];
  o[2] = kHexDigits[(v >> 4) & 15];
  o[3] = kHexDigits[v & 15];
  return o + 4;
}

// The lines of one board, made in a buffer of their own through a plain pointer: room for a
// whole record is made before it is written, so no byte needs a check of its own.
class Sink {
 public:
  explicit Sink(size_t expected = 1 << 16) : cap_(expected), buf_(new char[cap_]), p_(buf_.get()) {}
  void room(size_t n) {
    size_t used = size();
    if (cap_ - used >= n) return;
    // Not a vector: its growth would clear every byte before it is written.
    size_t cap = std::max(cap_ * 2, used + n);
    std::unique_ptr<char[]> bigger(new char[cap]);
    memcpy(bigger.get(), buf_.get(), used);
    buf_ = std::move(bigger);
    cap_ = cap;
    p_ = buf_.get() + used;
  }
  // For a writer that keeps the position in a local (a char store could alias p_ itself).
  char* cursor() { return p_; }
  void advance(char* to) { p_ = to; }
  const char* data() const { return buf_.get(); }
  size_t size() const { return static_cast<size_t>(p_ - buf_.get()); }
  void clear() { p_ = buf_.get(); }

 private:
  size_t cap_;
  std::unique_ptr<char[]> buf_;
  char* p_;
};

// Room for a board's lines: a record line is seldom longer than this.
size_t ExpectedSize(const Board* b) { return 256 + 192 * static_cast<size_t>(std::max(0, b->articleCount)); }

// What a byte is at the start of a character of a field: copied as it is (printable ASCII but the
// backslash), escaped, a lead byte, or a single byte looked up in the table.
enum ByteClass : unsigned char { kPlain, kEscape, kLead, kSingle };

struct ByteClasses {
  ByteClass of[256];
  ByteClasses() {
    for (int b = 0; b < 256; ++b) {
      unsigned char u = static_cast<unsigned char>(b);
      if (u < 0x20 || u == 0x7F || u == '\\') of[b] = kEscape;
      else if (u < 0x80) of[b] = kPlain;
      else if (sjis::IsLead(u)) of[b] = kLead;
      else of[b] = kSingle;
    }
  }
};
const ByteClasses kClass;

// A byte as its \x escape.
inline char* Hex(char* o, unsigned char c) {
  o[0] = '\\';
  o[1] = 'x';
  o[2] = kHexDigits[c >> 4];
  o[3] = kHexDigits[c & 15];
  return o + 4;
}

// A control byte, DEL or the backslash as its escape: those that keep one record on one line,
// whatever a field holds, by name, the others in hex. At most four bytes.
inline char* EscapedControl(char* o, unsigned char c) {
  const char named = c == '\\' ? '\\' : c == '\t' ? 't' : c == '\n' ? 'n' : c == '\r' ? 'r' : 0;
  if (!named) return Hex(o, c);
  o[0] = '\\';
  o[1] = named;
  return o + 2;
}

// A table entry written whole (its length byte too, overwritten by what follows: there is room
// for four bytes of output for each byte read), the position moved by its length.
inline char* Packed(char* o, uint32_t v) {
  memcpy(o, &v, 4);
  return o + (v >> 24);
}

// The byte at p[i] that is neither plain ASCII nor the lead byte of a pair the table holds: its
// output, and how many bytes it took.
char* Escaped(char* o, const unsigned char* p, size_t i, size_t n, const ConversionTable& t, size_t* took) {
  const unsigned char c = p[i];
  *took = 1;
  switch (kClass.of[c]) {
    case kEscape:
      return EscapedControl(o, c);
    case kLead:
      // A real pair the locale cannot show; a lead byte without its trail stands alone.
      if (i + 1 < n && sjis::IsTrail(p[i + 1])) {
        *took = 2;
        return Hex(Hex(o, c), p[i + 1]);
      }
      return Hex(o, c);
    default: {  // kSingle
      uint32_t u = t.single[c];
      return u == 0 ? Hex(o, c) : Packed(o, u);
    }
  }
}

// A text field of the system: Shift-JIS to the locale, with the escapes, written at o, which has
// room for 4 * s.size() bytes (at most four are written for each byte read). Printable ASCII and
// the pairs the table holds take the short way; everything else is Escaped().
char* Field(char* o, std::string_view s, const ConversionTable& t) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(s.data());
  const size_t n = s.size();
  size_t i = 0;
  while (i < n) {
    const unsigned char c = p[i];
    const ByteClass cls = kClass.of[c];
    if (cls == kPlain) {
      *o++ = static_cast<char>(c);
      ++i;
      continue;
    }
    if (cls == kLead && i + 1 < n) {
      // The table holds a character only for a real trail byte, so a hit needs no check.
      uint32_t u = t.pair[c << 8 | p[i + 1]];
      if (u != 0) {
        o = Packed(o, u);
        i += 2;
        continue;
      }
    }
    size_t took;
    o = Escaped(o, p, i, n, t, &took);
    i += took;
  }
  return o;
}

// A path stays the bytes the system gave; only what would break the record is escaped.
std::string PathField(const char* s) {
  if (!s) return std::string();
  std::string out(4 * strlen(s), '\0');
  char* o = out.data();
  for (; *s; ++s) {
    const unsigned char c = static_cast<unsigned char>(*s);
    if (kClass.of[c] == kEscape) o = EscapedControl(o, c);
    else *o++ = static_cast<char>(c);
  }
  out.resize(static_cast<size_t>(o - out.data()));
  return out;
}

// Each log's path as a field, made once: after a year of logs the records of a thread come from
// log after log, and making the field again at each change was a quarter of the listing.
class PathFields {
 public:
  const std::string& of(const char* logFile) {
    if (logFile == last_) return *lastField_;
    auto it = made_.find(logFile);
    if (it == made_.end()) it = made_.emplace(logFile, PathField(logFile)).first;
    last_ = logFile;
    lastField_ = &it->second;  // map nodes stay put
    return it->second;
  }

 private:
  std::unordered_map<const char*, std::string> made_;
  const char* last_ = nullptr;
  const std::string* lastField_ = nullptr;
};

// The writers and titles last converted, by their bytes: a member's name comes back in article
// after article and the answers of a thread share its title, so most fields are copied from here
// instead of being converted again. Direct-mapped and small (it stays in the cache beside the
// table); a field too long for a slot is converted every time.
class ConvertedTexts {
 public:
  explicit ConvertedTexts(const ConversionTable& t) : t_(t), slots_(new Slot[kSlots]) {}
  // Field(o, s, t), with the same room at o.
  char* write(char* o, std::string_view s) {
    const size_t n = s.size();
    if (n == 0 || n > kLongest) return Field(o, s, t_);
    Slot& slot = slots_[SlotOf(s.data(), n)];
    if (slot.inLen == n && Same(slot.in, s.data(), n)) {
      // Eight bytes at a time, up to seven past the text: the line's room holds that many more
      // (ArticleLine asks for 160 bytes beyond its texts and its path, and its numbers and
      // separators take at most 87).
      for (size_t i = 0; i < slot.outLen; i += 8) memcpy(o + i, slot.out + i, 8);
      return o + slot.outLen;
    }
    char* end = Field(o, s, t_);
    const size_t made = static_cast<size_t>(end - o);
    if (made <= sizeof slot.out) {
      slot.inLen = static_cast<uint8_t>(n);
      slot.outLen = static_cast<uint8_t>(made);
      memcpy(slot.in, s.data(), n);
      memcpy(slot.out, o, made);
    } else {
      slot.inLen = 0;  // it holds nothing now
    }
    return end;
  }

 private:
  static constexpr size_t kLongest = 56;  // bytes of a text kept
  static constexpr size_t kSlots = 256;
  struct Slot {
    uint8_t inLen = 0;  // 0: empty (an empty text is never looked up)
    uint8_t outLen = 0;
    char in[kLongest];
    char out[3 * kLongest];  // a character of one or two bytes takes at most three
  };
  static_assert(sizeof(Slot::out) % 8 == 0, "copied eight bytes at a time");
  static uint64_t Load8(const char* p) {
    uint64_t v;
    memcpy(&v, p, 8);
    return v;
  }
  static uint32_t Load4(const char* p) {
    uint32_t v;
    memcpy(&v, p, 4);
    return v;
  }
  // The n bytes at a and b the same, 1 <= n <= kLongest, without a call: words that overlap at
  // the end instead of a byte loop.
  static bool Same(const char* a, const char* b, size_t n) {
    if (n >= 8) {
      for (size_t i = 0; i + 8 < n; i += 8)
        if (Load8(a + i) != Load8(b + i)) return false;
      return Load8(a + n - 8) == Load8(b + n - 8);
    }
    if (n >= 4) return Load4(a) == Load4(b) && Load4(a + n - 4) == Load4(b + n - 4);
    return a[0] == b[0] && a[n / 2] == b[n / 2] && a[n - 1] == b[n - 1];  // every byte of 1 to 3
  }
  // From the length and the first and last bytes (most texts differ there), 1 <= n <= kLongest.
  static size_t SlotOf(const char* s, size_t n) {
    uint64_t a, b;
    if (n >= 8) {
      a = Load8(s);
      b = Load8(s + n - 8);
    } else if (n >= 4) {
      a = Load4(s);
      b = Load4(s + n - 4);
    } else {
      a = static_cast<unsigned char>(s[0]) |
          static_cast<unsigned>(static_cast<unsigned char>(s[n / 2])) << 8 |
          static_cast<unsigned>(static_cast<unsigned char>(s[n - 1])) << 16;
      b = 0;
    }
    const uint64_t h = (a ^ (b * 0xC2B2AE3D27D4EB4Full) ^ n) * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(h >> 56);  // kSlots == 256
  }

  const ConversionTable& t_;
  std::unique_ptr<Slot[]> slots_;
};

// What one thread's lines keep from line to line.
struct LineFields {
  explicit LineFields(const ConversionTable& t) : texts(t) {}
  PathFields paths;
  ConvertedTexts texts;
};

// An article's line.
inline void ArticleLine(const Article* a, LineFields& fields, Sink& sink) {
  const std::string& path = fields.paths.of(a->logFile());
  // Six numbers of at most 20 characters and their TABs, the path, the two texts.
  sink.room(160 + path.size() + 4 * (a->writer().size() + a->title().size()));
  // Through a local pointer: a char store could alias the sink's own.
  char* o = sink.cursor();
  o[0] = 'A';
  o[1] = '\t';
  o = Decimal(o + 2, a->number);
  *o++ = '\t';
  o = Decimal(o, a->parentNumber);
  *o++ = '\t';
  o = Hex4(o, a->flags);
  *o++ = '\t';
  o = Decimal(o, a->offset);
  *o++ = '\t';
  o = Decimal(o, a->length);
  *o++ = '\t';
  o = Decimal(o, a->lineNo);
  *o++ = '\t';
  memcpy(o, path.data(), path.size());
  o += path.size();
  *o++ = '\t';
  o = fields.texts.write(o, a->writer());
  *o++ = '\t';
  o = fields.texts.write(o, a->title());
  *o++ = '\n';
  sink.advance(o);
}

// A record and the texts after it, asked for ahead of their line.
inline void Fetch(const Article* a) {
  const char* p = reinterpret_cast<const char*>(a);
  __builtin_prefetch(p);
  __builtin_prefetch(p + 64);
  __builtin_prefetch(p + 128);
}

// The board's line and those of its articles, in thread order: from `threadOrder` when the
// chaining gave it, which lets the records some lines ahead be fetched meanwhile (the records
// lie all over the heap), else along the thread links.
void BoardLines(const Board* b, const ConversionTable& t, LineFields& fields, Sink& sink,
                const std::vector<Article*>* threadOrder = nullptr) {
  sink.room(48 + 4 * b->name.size());
  char* o = sink.cursor();
  o[0] = 'B';
  o[1] = '\t';
  o = Field(o + 2, b->name, t);
  *o++ = '\t';
  o = Decimal(o, b->articleCount);
  *o++ = '\t';
  o = Hex4(o, b->flags);
  *o++ = '\n';
  sink.advance(o);
  if (threadOrder) {
    constexpr size_t kAhead = 8;
    const size_t n = threadOrder->size();
    for (size_t k = 0; k < n && k < kAhead; ++k) Fetch((*threadOrder)[k]);
    for (size_t k = 0; k < n; ++k) {
      if (k + kAhead < n) Fetch((*threadOrder)[k + kAhead]);
      ArticleLine((*threadOrder)[k], fields, sink);
    }
    return;
  }
  for (const Article* a = b->firstArticle; a; a = a->threadNext) {
    if (a->threadNext) Fetch(a->threadNext);
    ArticleLine(a, fields, sink);
  }
}

// Where the listing goes, and the system's error of its first failed write: kept where it
// happened, as later calls may change errno before the caller can tell the user.
class Output {
 public:
  explicit Output(FILE* file) : file_(file) {}
  bool ok() const { return error_ == 0; }
  // The lines written out; false when they could not be.
  bool write(const Sink& lines) {
    if (lines.size() == 0 || fwrite(lines.data(), 1, lines.size(), file_) == lines.size()) return true;
    fail();
    return false;
  }
  // 0 once what is buffered is written too, else the error of the first write that failed.
  int finish() {
    if (fflush(file_) != 0 || ferror(file_)) fail();
    return error_;
  }

 private:
  void fail() {
    if (error_ == 0) error_ = errno != 0 ? errno : EIO;
  }
  FILE* file_;
  int error_ = 0;
};

// A board's lines made in `lines` (emptied first) and written out.
void ListBoard(const Board* b, const ConversionTable& t, LineFields& fields, Sink& lines, Output& out,
               const std::vector<Article*>* threadOrder = nullptr) {
  lines.clear();
  lines.room(ExpectedSize(b));
  BoardLines(b, t, fields, lines, threadOrder);
  out.write(lines);
}

// The boards sorted, chained and listed on a few threads while this one writes their lines out
// in board order. False when no thread could be started.
bool ListInParallel(const std::vector<Board*>& boards, const ConversionTable& t, Output& out) {
  std::vector<std::unique_ptr<Sink>> done(boards.size());  // each board's lines, once made
  // Buffers written out are used again: fresh ones would each cost their pages' faults.
  std::vector<std::unique_ptr<Sink>> spare;
  spare.reserve(2);  // so that giving a buffer back cannot fail while the threads wait for room
  std::mutex m;
  std::condition_variable cv, room;
  std::atomic<size_t> next{0};
  bool failed = false;  // memory ran out on a thread: told on this one, as the threads cannot
  // The lines made and not yet written are bounded: boards done far ahead of the writer would
  // otherwise hold most of the listing at once. The board to be written next is always made.
  constexpr size_t kAhead = 16 << 20;
  size_t pending = 0, writing = 0;
  // A buffer with room for the board's lines: one written out already when there is one.
  auto bufferFor = [&](const Board* b) {
    std::unique_ptr<Sink> lines;
    {
      std::lock_guard<std::mutex> lock(m);
      if (!spare.empty()) {
        lines = std::move(spare.back());
        spare.pop_back();
      }
    }
    if (lines) lines->room(ExpectedSize(b));
    else lines = std::make_unique<Sink>(ExpectedSize(b));
    return lines;
  };
  auto work = [&] {
    try {
      LineFields fields(t);  // each thread its own
      std::vector<Article*> order;
      for (size_t i; (i = next++) < boards.size();) {
        Board* b = boards[i];
        const size_t need = ExpectedSize(b);
        {
          std::unique_lock<std::mutex> lock(m);
          room.wait(lock, [&] { return failed || i == writing || pending + need <= kAhead; });
          if (failed) return;
          pending += need;
        }
        SortAndChainBoard(b, &order);
        std::unique_ptr<Sink> lines = bufferFor(b);
        BoardLines(b, t, fields, *lines, &order);
        std::lock_guard<std::mutex> lock(m);
        done[i] = std::move(lines);
        cv.notify_one();  // only the writing thread waits
      }
    } catch (const std::bad_alloc&) {
      std::lock_guard<std::mutex> lock(m);
      failed = true;
      cv.notify_one();
      room.notify_all();  // the threads waiting for room end too
    }
  };
  cpus::Team workers(
      cpus::Helpers(boards.size(), 8), [](void* w, unsigned) { (*static_cast<decltype(work)*>(w))(); },
      &work);
  if (workers.started() == 0) return false;
  for (size_t i = 0; i < boards.size(); ++i) {
    std::unique_ptr<Sink> lines;
    {
      std::unique_lock<std::mutex> lock(m);
      cv.wait(lock, [&] { return done[i] != nullptr || failed; });
      if (!done[i]) break;
      lines = std::move(done[i]);
    }
    if (out.ok()) out.write(*lines);
    lines->clear();
    std::lock_guard<std::mutex> lock(m);
    pending -= ExpectedSize(boards[i]);
    writing = i + 1;
    room.notify_all();
    if (spare.size() < 2) spare.push_back(std::move(lines));
  }
  workers.wait();
  if (failed) throw std::bad_alloc();
  return true;
}

}  // namespace

int PrintListing(const BoardList* boards, FILE* file) {
  const ConversionTable& t = LocaleConversionTable();
  Output out(file);
  Sink lines;  // one buffer for all: fresh memory costs its pages' clearing
  LineFields fields(t);
  for (const Board* b = boards->firstBoard; b && out.ok(); b = b->next) ListBoard(b, t, fields, lines, out);
  return out.finish();
}

int SortChainAndPrintListing(BoardList* list, FILE* file) {
  const ConversionTable& t = LocaleConversionTable();  // made before the threads share it
  std::vector<Board*> boards;
  for (Board* b = list->firstBoard; b; b = b->next) boards.push_back(b);
  Output out(file);
  if (boards.size() < 2 || !ListInParallel(boards, t, out)) {
    // Each board is listed right after its sorting, while its records are still in the cache.
    Sink lines;
    LineFields fields(t);
    std::vector<Article*> order;
    for (size_t i = 0; i < boards.size() && out.ok(); ++i) {
      SortAndChainBoard(boards[i], &order);
      ListBoard(boards[i], t, fields, lines, out, &order);
    }
  }
  return out.finish();
}
