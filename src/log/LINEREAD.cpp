#include "log/LINEREAD.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace logscan {
namespace {

constexpr size_t kChunk = 1 << 20;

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
    __m128i m = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)),
                             _mm_cmpeq_epi8(v, zero));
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
              static_cast<const char* (*)(const char*, const char*)>(
                  [](const char* p, const char* e) { return FindSpecial(p, e); });

LineReader::~LineReader() {
  if (fd_ >= 0) ::close(fd_);
}

void LineReader::attach(int fd, int64_t limit) {
  fd_ = fd;
  limit_ = limit < 0 ? 0 : limit;
  buf_.resize(kChunk);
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

void LineReader::makeLine(const char* b, const char* e, bool lf) {
  cur_.start = bufOffset_ + (b - buf_.data());
  ++cur_.no;
  cur_.s = b;
  cur_.n = static_cast<size_t>(e - b);
  cur_.lf = lf;
  cur_.nulFirst = false;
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
    const char* lfp = static_cast<const char*>(memchr(p, '\n', static_cast<size_t>(e - p)));
    if (!lfp && !eof_) {
      fill();
      continue;
    }
    const char* le = lfp ? lfp : e;
    scratch_.clear();
    bool nul = false;
    for (const char* q = b; q < le; ++q) {
      if (*q == '\r') continue;
      if (*q == '\0') {
        nul = true;
        break;
      }
      scratch_ += *q;
    }
    bool nulFirst = nul && scratch_.empty();
    pos_ = static_cast<size_t>((lfp ? lfp + 1 : e) - buf_.data());
    if (!lfp && !nul && scratch_.empty()) return false;  // only CRs before the end
    cur_.start = bufOffset_ + (b - buf_.data());
    ++cur_.no;
    cur_.s = scratch_.data();
    cur_.n = scratch_.size();
    cur_.lf = lfp && !nul;
    cur_.nulFirst = nulFirst;
    *line = cur_;
    return true;
  }
}

namespace {

#if defined(__x86_64__)
// Passes over whole lines in [*pp, e) while their first byte is not in `stop`, 32 bytes a step:
// a run of short lines costs one load for several of them. Leaves *pp at the first line not
// passed over (or at the start of an unfinished line).
__attribute__((target("avx2"))) void SkipBlocks(const char** pp, const char* e, const bool* stop, int64_t* skipped,
                                               const char** lastStart) {
  const char* p = *pp;
  const __m256i lf = _mm256_set1_epi8('\n');
  const char* q = p;
  while (e - q >= 32) {
    unsigned bits = static_cast<unsigned>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(q)), lf)));
    while (bits) {
      const char* l = q + __builtin_ctz(bits);
      bits &= bits - 1;
      *lastStart = p;
      ++*skipped;
      p = l + 1;
      if (p == e || stop[static_cast<unsigned char>(*p)]) {
        *pp = p;
        return;
      }
    }
    q += 32;
  }
  *pp = p;
}
#endif

}  // namespace

void LineReader::skipWhile(const bool* stop) {
  if (handed_) return;
  int64_t skipped = 0;
  size_t lastStart = 0;
  for (;;) {
    const char* b = buf_.data() + pos_;
    const char* e = buf_.data() + end_;
    if (b == e || stop[static_cast<unsigned char>(*b)]) break;
#if defined(__x86_64__)
    if (HaveAvx2() && e - b >= 64) {
      const char* p = b;
      const char* ls = nullptr;
      int64_t n = 0;
      SkipBlocks(&p, e, stop, &n, &ls);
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
      if (eof_) break;  // the last line: next() gives it
      if (skipped) {
        // Keep the line last passed over (its start is still needed) before the bytes move.
        cur_.start = bufOffset_ + static_cast<int64_t>(lastStart);
        cur_.no += skipped;
        skipped = 0;
        cur_.s = "";
        cur_.n = 0;
      }
      fill();
      continue;
    }
    lastStart = pos_;
    ++skipped;
    pos_ = static_cast<size_t>(lf + 1 - buf_.data());
  }
  if (skipped) {
    cur_.start = bufOffset_ + static_cast<int64_t>(lastStart);
    cur_.no += skipped;
    cur_.s = "";
    cur_.n = 0;
    cur_.lf = true;
    cur_.nulFirst = false;
  }
}

bool FindOnBoundary(const char* s, size_t n, const std::string& needle) {
  if (needle.empty()) return true;
  size_t m = needle.size();
  if (m > n) return false;
  const char* end = s + n;
  const char* boundary = s;  // a known character boundary at or before the search start
  const char* from = s;
  while (static_cast<size_t>(end - from) >= m) {
    const char* hit = static_cast<const char*>(memmem(from, static_cast<size_t>(end - from), needle.data(), m));
    if (!hit) return false;
    while (boundary < hit) boundary += (IsLead(static_cast<unsigned char>(*boundary)) && boundary + 1 < end) ? 2 : 1;
    if (boundary == hit) return true;
    from = boundary;  // the hit began on a trail byte; go on from the next character
  }
  return false;
}

}  // namespace logscan
