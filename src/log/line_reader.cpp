// The line reader of the analysis: a log read in large blocks, cut into lines with their offsets
// and real line numbers; and the byte-level helpers the scanner reads fields with.
#include "log/line_reader.h"
#include "platform/sjis.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <algorithm>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace logscan {
namespace {

// The reader's buffer, and so the most one read takes (64 or 256 KB were no faster); it grows
// only for a line longer than it.
constexpr size_t kReadBlock = 1 << 17;

// The first LF, CR or NUL in [p, e), or e. Almost every line of a log ends in CR LF and holds
// neither of the others, so one pass finds the line end and tells whether the line needs care.
#if defined(__x86_64__)
__attribute__((target("avx2"))) const char* FindSpecialAvx2(const char* p, const char* e) {
  const __m256i lf = _mm256_set1_epi8('\n');
  const __m256i cr = _mm256_set1_epi8('\r');
  const __m256i zero = _mm256_setzero_si256();
  while (e - p >= 32) {
    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    __m256i m = _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(v, lf), _mm256_cmpeq_epi8(v, cr)),
                                _mm256_cmpeq_epi8(v, zero));
    unsigned bits = static_cast<unsigned>(_mm256_movemask_epi8(m));
    if (bits) return p + __builtin_ctz(bits);
    p += 32;
  }
  for (; p < e; ++p)
    if (*p == '\n' || *p == '\r' || *p == '\0') return p;
  return e;
}
// Found before main, so that a line costs no guard check (nothing reads a log while statics
// are made).
const bool kHaveAvx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
bool HaveAvx2() { return kHaveAvx2; }
#endif

inline __attribute__((always_inline)) const char* FindSpecial(const char* p, const char* e) {
#if defined(__x86_64__)
  if (HaveAvx2()) return FindSpecialAvx2(p, e);
#endif
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i zero = _mm_setzero_si128();
  while (e - p >= 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i m =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)), _mm_cmpeq_epi8(v, zero));
    int bits = _mm_movemask_epi8(m);
    if (bits) return p + __builtin_ctz(static_cast<unsigned>(bits));
    p += 16;
  }
#endif
  for (; p < e; ++p)
    if (*p == '\n' || *p == '\r' || *p == '\0') return p;
  return e;
}

}  // namespace

const char* (*const gFindSpecial)(const char*, const char*) =
#if defined(__x86_64__)
    kHaveAvx2 ? FindSpecialAvx2 :
#endif
              static_cast<const char* (*)(const char*, const char*)>([](const char* p, const char* e) {
                return FindSpecial(p, e);
              });

namespace {

// The bytes of [b, e), which hold no LF, appended to `out` without their CRs and up to a NUL
// (true when one ended them): runs between CRs are copied at once.
bool AppendWithoutCRs(const char* b, const char* e, std::string* out) {
  for (const char* q = b; q < e;) {
    const char* special = gFindSpecial(q, e);
    out->append(q, static_cast<size_t>(special - q));
    if (special == e) return false;
    if (*special == '\0') return true;
    q = special + 1;  // a CR
  }
  return false;
}

}  // namespace

LineReader::~LineReader() {
  if (fd_ >= 0) ::close(fd_);
}

void LineReader::attach(int fd, int64_t limit, int64_t offset, int64_t linesBefore) {
  fd_ = fd;
  limit_ = limit < 0 ? 0 : limit;
  bufOffset_ = offset;
  cur_.no = linesBefore;
  buf_.resize(kReadBlock);
}

int LineReader::close() {
  int fd = fd_;
  fd_ = -1;
  if (fd >= 0 && ::close(fd) != 0) return errno;
  return 0;
}

bool LineReader::fill() {
  if (eof_) return false;
  if (pos_ > 0) {
    bufOffset_ += static_cast<int64_t>(pos_);
    memmove(buf_.data(), buf_.data() + pos_, end_ - pos_);
    end_ -= pos_;
    pos_ = 0;
  }
  if (end_ == buf_.size()) buf_.resize(buf_.size() * 2);  // a line longer than the buffer
  size_t room = buf_.size() - end_;
  int64_t left = limit_ - readTotal_;
  if (left <= 0) {
    eof_ = true;
    return false;
  }
  if (static_cast<int64_t>(room) > left) room = static_cast<size_t>(left);
  ssize_t got;
  do {
    got = ::read(fd_, buf_.data() + end_, room);
  } while (got < 0 && errno == EINTR);
  if (got <= 0) {
    if (got < 0) error_ = errno;
    eof_ = true;
    return false;
  }
  readTotal_ += got;
  // Ctrl-Z ends the log: nothing after it is read.
  if (const void* z = memchr(buf_.data() + end_, 0x1A, static_cast<size_t>(got))) {
    end_ = static_cast<size_t>(static_cast<const char*>(z) - buf_.data());
    eof_ = true;
    return true;
  }
  end_ += static_cast<size_t>(got);
  return true;
}

void LineReader::holdLine(int64_t start, const char* s, size_t n, bool lf, bool nulFirst,
                          const LongLine* whole) {
  cur_.start = start;
  ++cur_.no;
  cur_.s = s;
  cur_.n = n;
  cur_.lf = lf;
  cur_.nulFirst = nulFirst;
  cur_.whole = whole;
}

void LineReader::makeLine(const char* b, const char* e, bool lf) {
  holdLine(bufOffset_ + (b - buf_.data()), b, static_cast<size_t>(e - b), lf, false, nullptr);
}

// A line of a megabyte and more is article text that no pattern of a header could match: it is
// kept as its first kHeldLine bytes and searched for the watched texts as it goes by, so that a
// line of any length costs the room of the buffer and not its length (and never the room of a
// buffer grown to hold it).
bool LineReader::nextLong(Line* line) {
  const int64_t start = bufOffset_ + static_cast<int64_t>(pos_);
  scratch_.clear();
  bool nul = false;
  bool ended = false;  // by its LF, not by the end of the log
  std::string piece;
  // The search begins with the first text, whose first byte (CRs dropped) is what a pattern could
  // begin with: the CRs before it may fill more than the buffer. A line with no text at all is
  // held whole (below) and not searched.
  bool begun = false;
  for (;;) {
    const char* b = buf_.data() + pos_;
    const char* e = buf_.data() + end_;
    const char* lf = static_cast<const char*>(memchr(b, '\n', static_cast<size_t>(e - b)));
    const char* stop = lf ? lf : e;
    if (!nul) {
      piece.clear();
      nul = AppendWithoutCRs(b, stop, &piece);
      size_t room = kHeldLine > scratch_.size() ? kHeldLine - scratch_.size() : 0;
      scratch_.append(piece, 0, std::min(room, piece.size()));
      if (!begun && !piece.empty()) {
        long_.begin(piece[0]);
        begun = true;
      }
      long_.feed(piece.data(), piece.size());
    }
    pos_ = static_cast<size_t>((lf ? lf + 1 : e) - buf_.data());
    if (lf) {
      ended = true;
      break;
    }
    if (!fill()) break;
  }
  // A megabyte of bytes that were mostly CRs can leave a short line: that one is held whole, with
  // its line end, as it would be without the CRs.
  const bool held = scratch_.size() < kHeldLine;
  holdLine(start, scratch_.data(), scratch_.size(), held && ended && !nul, nul && scratch_.empty(),
           held ? nullptr : &long_);
  *line = cur_;
  return true;
}

bool LineReader::nextSlow(Line* line) {
  if (handed_) {
    handed_ = false;
    *line = cur_;
    return true;
  }
  for (;;) {
    const char* b = buf_.data() + pos_;
    const char* e = buf_.data() + end_;
    const char* p = FindSpecial(b, e);
    if (p < e && *p == '\n') {
      makeLine(b, p, true);
      pos_ = static_cast<size_t>(p + 1 - buf_.data());
      *line = cur_;
      return true;
    }
    if (e - p >= 2 && p[0] == '\r' && p[1] == '\n') {
      makeLine(b, p, true);
      pos_ = static_cast<size_t>(p + 2 - buf_.data());
      *line = cur_;
      return true;
    }
    // fill() may move the bytes: the pointers are taken again on the next pass.
    if (p == e) {
      if (!eof_) {
        if (static_cast<size_t>(e - b) >= kHeldLine) return nextLong(line);
        fill();
        continue;
      }
      if (b == e) return false;
      makeLine(b, e, false);  // the last line, without a line end
      pos_ = end_;
      *line = cur_;
      return true;
    }
    // A CR inside the line or a NUL: find the whole line first.
    const char* lf = static_cast<const char*>(memchr(p, '\n', static_cast<size_t>(e - p)));
    if (!lf && !eof_) {
      if (static_cast<size_t>(e - b) >= kHeldLine) return nextLong(line);
      fill();
      continue;
    }
    scratch_.clear();
    const bool nul = AppendWithoutCRs(b, lf ? lf : e, &scratch_);
    pos_ = static_cast<size_t>((lf ? lf + 1 : e) - buf_.data());
    if (!lf && !nul && scratch_.empty()) return false;  // only CRs before the end
    holdLine(bufOffset_ + (b - buf_.data()), scratch_.data(), scratch_.size(), lf && !nul,
             nul && scratch_.empty(), nullptr);
    *line = cur_;
    return true;
  }
}

StopSet::StopSet(const char* bytes, size_t n) {
  in_[static_cast<unsigned char>('\r')] = true;
  for (size_t i = 0; i < n; ++i) in_[static_cast<unsigned char>(bytes[i])] = true;
  int bitOf[16];
  for (int& b : bitOf) b = -1;
  int bits = 0;
  for (int c = 0; c < 256; ++c) {
    if (!in_[c]) continue;
    int h = c >> 4, l = c & 15;
    if (bitOf[h] < 0) {
      if (bits == 8) {
        nibbles_ = false;
        return;
      }
      bitOf[h] = bits++;
    }
    unsigned char bit = static_cast<unsigned char>(1u << bitOf[h]);
    lo_[l] |= bit;
    lo_[l + 16] |= bit;  // each 16-byte lane of a 32-byte lookup has its own copy
    hi_[h] = hi_[h + 16] = bit;
  }
}

namespace {

// Whether the line starting at b (before e) stops skipWhile.
inline bool Stops(const StopSet& stop, const char* b, const char* e) {
  unsigned char c = static_cast<unsigned char>(*b);
  if (c == '\r') return !(e - b >= 2 && b[1] == '\n');  // CR LF alone is an empty line
  return stop.has(c);
}

#if defined(__x86_64__)
// The start of the line that holds the byte at x, where p is the start of a line at or before it.
const char* LineStartOf(const char* p, const char* x) {
  const void* lf = memrchr(p, '\n', static_cast<size_t>(x - p));
  return lf ? static_cast<const char*>(lf) + 1 : p;
}

// The stopping lines among 32 bytes at q: bits of the LFs whose next line stops.
__attribute__((target("avx2"), always_inline)) inline unsigned StopBits(const char* q, __m256i lfBytes,
                                                                        __m256i lo, __m256i hi) {
  const __m256i lf = _mm256_set1_epi8('\n');
  const __m256i cr = _mm256_set1_epi8('\r');
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + 1));
  __m256i v2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + 2));
  __m256i cls = _mm256_and_si256(_mm256_shuffle_epi8(lo, _mm256_and_si256(v1, nibble)),
                                 _mm256_shuffle_epi8(hi, _mm256_and_si256(_mm256_srli_epi16(v1, 4), nibble)));
  __m256i empty = _mm256_and_si256(_mm256_cmpeq_epi8(v1, cr), _mm256_cmpeq_epi8(v2, lf));
  __m256i out = _mm256_or_si256(_mm256_cmpeq_epi8(cls, _mm256_setzero_si256()), empty);
  return static_cast<unsigned>(_mm256_movemask_epi8(_mm256_andnot_si256(out, lfBytes)));
}

// Passes over whole lines from p (whose first byte does not stop) while the line after each LF
// does not stop, 64 bytes a step: the LFs of a block and the bytes after them are tested at once
// and the loop branches only on a stop, so a run of text costs a few vector operations a block
// however many lines it ends. Returns the first line not passed over; *skipped and *lastStart tell
// how many lines were passed and where the last of them began.
__attribute__((target("avx2"))) const char* SkipBlocks(const char* p, const char* e, const StopSet& stop,
                                                       int64_t* skipped, const char** lastStart) {
  const __m256i lf = _mm256_set1_epi8('\n');
  const __m256i lo = _mm256_load_si256(reinterpret_cast<const __m256i*>(stop.lo()));
  const __m256i hi = _mm256_load_si256(reinterpret_cast<const __m256i*>(stop.hi()));
  const char* q = p;
  int64_t lines = 0;
  const char* lastLf = nullptr;  // the last LF of the blocks passed
  // Each half reads two bytes past itself (a line's first byte, and LF when that line is CR LF).
  while (e - q >= 66) {
    __m256i a = _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(q)), lf);
    __m256i b = _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + 32)), lf);
    uint64_t lfBits = static_cast<uint32_t>(_mm256_movemask_epi8(a)) |
                      static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(b))) << 32;
    uint64_t stopBits = StopBits(q, a, lo, hi) | static_cast<uint64_t>(StopBits(q + 32, b, lo, hi)) << 32;
    if (stopBits) {
      unsigned i = static_cast<unsigned>(__builtin_ctzll(stopBits));
      uint64_t ended = i == 63 ? lfBits : lfBits & ((uint64_t{2} << i) - 1);  // up to the stopping LF
      lines += __builtin_popcountll(ended);
      // The last line passed began after the LF before the stopping one: mostly in this block.
      uint64_t before = ended & ~(uint64_t{1} << i);
      *lastStart = before ? q + (64 - __builtin_clzll(before)) : lastLf ? lastLf + 1 : p;
      *skipped = lines;
      return q + i + 1;
    }
    if (lfBits) lastLf = q + (63 - __builtin_clzll(lfBits));
    lines += __builtin_popcountll(lfBits);
    q += 64;
  }
  if (lines == 0) {
    *skipped = 0;
    return p;
  }
  const char* next = lastLf + 1;
  *lastStart = LineStartOf(p, next - 1);
  *skipped = lines;
  return next;
}
#endif

}  // namespace

void LineReader::skipWhile(const StopSet& stop) {
  if (handed_) return;
  int64_t skipped = 0;
  size_t lastStart = 0;
  // The lines passed over are counted as read, the last of them as the line last read (its start
  // is what a caller asks of it).
  auto countSkipped = [&] {
    cur_.start = bufOffset_ + static_cast<int64_t>(lastStart);
    cur_.no += skipped;
    skipped = 0;
    cur_.s = "";
    cur_.n = 0;
    cur_.lf = true;
    cur_.nulFirst = false;
  };
  for (;;) {
    const char* b = buf_.data() + pos_;
    const char* e = buf_.data() + end_;
    if (b == e || Stops(stop, b, e)) break;
#if defined(__x86_64__)
    if (HaveAvx2() && stop.nibbles() && e - b >= 64) {
      const char* ls = nullptr;
      int64_t n = 0;
      const char* p = SkipBlocks(b, e, stop, &n, &ls);
      if (n) {
        skipped += n;
        lastStart = static_cast<size_t>(ls - buf_.data());
        pos_ = static_cast<size_t>(p - buf_.data());
        continue;
      }
    }
#endif
    const char* lf = static_cast<const char*>(memchr(b, '\n', static_cast<size_t>(e - b)));
    if (!lf) {
      if (eof_) break;                                     // the last line: next() gives it
      if (static_cast<size_t>(e - b) >= kHeldLine) break;  // a line too long to hold: next()'s
      if (skipped) countSkipped();  // before the bytes move: lastStart is a place in the buffer
      fill();
      continue;
    }
    lastStart = pos_;
    ++skipped;
    pos_ = static_cast<size_t>(lf + 1 - buf_.data());
  }
  if (skipped) countSkipped();
}

void LongLine::watch(std::vector<Needle> needles) {
  needles_ = std::move(needles);
  first_.assign(needles_.size(), -1);
}

const int64_t* LongLine::first(std::string_view needle, bool onBoundary) const {
  for (size_t i = 0; i < needles_.size(); ++i)
    if (needles_[i].onBoundary == onBoundary && needles_[i].text == needle) return &first_[i];
  return nullptr;
}

void LongLine::begin(char firstByte) {
  first_.assign(needles_.size(), -1);
  active_.assign(needles_.size(), 0);
  boundaries_ = false;
  keep_ = 0;
  for (size_t i = 0; i < needles_.size(); ++i) {
    const Needle& n = needles_[i];
    if (!n.firstBytes.empty() && n.firstBytes.find(firstByte) == std::string::npos) continue;
    if (n.text.empty()) {
      first_[i] = 0;
      continue;
    }
    active_[i] = 1;
    boundaries_ |= n.onBoundary;
    if (n.text.size() > keep_ + 1) keep_ = n.text.size() - 1;
  }
  window_.clear();
  windowAt_ = 0;
  nextStart_ = 0;
}

void LongLine::feed(const char* s, size_t n) {
  if (n == 0) return;
  window_.append(s, n);
  const char* w = window_.data();
  const size_t size = window_.size();
  // Which bytes begin a character, walking on from the first start known in the window (a lead
  // byte at the window's end carries the first byte of the next piece).
  size_t q = static_cast<size_t>(nextStart_ - windowAt_);
  if (boundaries_) {
    starts_.assign(size, 0);
    while (q < size) {
      starts_[q] = 1;
      q += sjis::IsLead(static_cast<unsigned char>(w[q])) ? 2 : 1;
    }
  }
  for (size_t i = 0; i < needles_.size(); ++i) {
    if (!active_[i] || first_[i] >= 0) continue;
    const std::string& t = needles_[i].text;
    for (size_t from = 0; from + t.size() <= size;) {
      const void* hit = memmem(w + from, size - from, t.data(), t.size());
      if (!hit) break;
      size_t at = static_cast<size_t>(static_cast<const char*>(hit) - w);
      if (!needles_[i].onBoundary || starts_[at]) {
        first_[i] = windowAt_ + static_cast<int64_t>(at);
        break;
      }
      from = at + 1;
    }
  }
  // The last keep_ bytes go on to the next piece, with the first character start among them.
  const size_t cut = size > keep_ ? size - keep_ : 0;
  if (boundaries_) {
    size_t next = cut;
    while (next < size && !starts_[next]) ++next;
    nextStart_ = windowAt_ + static_cast<int64_t>(next < size ? next : q);
  } else {
    nextStart_ = windowAt_ + static_cast<int64_t>(cut);
  }
  windowAt_ += static_cast<int64_t>(cut);
  window_.erase(0, cut);
}

bool FindOnBoundary(const char* s, size_t n, const std::string& needle) {
  if (needle.empty()) return true;
  size_t m = needle.size();
  if (m > n) return false;
  const char* end = s + n;
  const char* boundary = s;  // a known character boundary at or before the search start
  const char* from = s;
  while (static_cast<size_t>(end - from) >= m) {
    const char* hit =
        static_cast<const char*>(memmem(from, static_cast<size_t>(end - from), needle.data(), m));
    if (!hit) return false;
    while (boundary < hit)
      boundary += (sjis::IsLead(static_cast<unsigned char>(*boundary)) && boundary + 1 < end) ? 2 : 1;
    if (boundary == hit) return true;
    from = boundary;  // the hit began on a trail byte; go on from the next character
  }
  return false;
}

}  // namespace logscan
