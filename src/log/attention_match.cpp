#include "log/attention_match.h"

#include <algorithm>
#include <cstring>

#include "platform/sjis.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace logscan {
namespace {

#if defined(__x86_64__)
const bool kHaveAvx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
#endif
// Pairs and single bytes compared side by side in a block of the line; with more, each byte is
// looked up in the table instead.
constexpr size_t kMostCompared = 12;

unsigned PairKey(unsigned char first, unsigned char second) {
  return static_cast<unsigned>(first) << 8 | second;
}

}  // namespace

AttentionMatch::AttentionMatch(const std::vector<std::string>& strings) : pairBits_(65536 / 64, 0) {
  for (const std::string& text : strings) {
    if (text.empty()) {
      always_ = true;
      continue;
    }
    const auto first = static_cast<unsigned char>(text[0]);
    if (text.size() == 1) {
      if (!singleByte_[first]) singles_.push_back(first);
      singleByte_[first] = true;
      continue;
    }
    const auto second = static_cast<unsigned char>(text[1]);
    auto pair = std::find_if(pairs_.begin(), pairs_.end(),
                             [&](const Pair& p) { return p.first == first && p.second == second; });
    if (pair == pairs_.end()) pair = pairs_.insert(pairs_.end(), Pair{first, second, {}});
    pair->strings.push_back(text);
    const unsigned key = PairKey(first, second);
    pairBits_[key >> 6] |= uint64_t{1} << (key & 63);
  }
}

bool AttentionMatch::foundIn(const char* s, size_t n) const {
  if (always_) return true;
  if (pairs_.empty() && singles_.empty()) return false;
#if defined(__x86_64__)
  if (kHaveAvx2 && pairs_.size() + singles_.size() <= kMostCompared) return foundAvx2(s, n);
#endif
  return foundScalar(s, n);
}

// A position whose bytes may begin a string: whether one does, and on a character's first byte.
// `boundary` is the first character start not yet passed; positions come in increasing order.
bool AttentionMatch::checkAt(const char* s, size_t n, size_t at, const char*& boundary) const {
  const char* end = s + n;
  while (boundary < s + at)
    boundary += sjis::IsLead(static_cast<unsigned char>(*boundary)) && boundary + 1 < end ? 2 : 1;
  if (boundary != s + at) return false;  // a trail byte
  const auto first = static_cast<unsigned char>(s[at]);
  if (singleByte_[first]) return true;
  if (at + 1 >= n) return false;
  const auto second = static_cast<unsigned char>(s[at + 1]);
  for (const Pair& p : pairs_) {
    if (p.first != first || p.second != second) continue;
    for (const std::string& text : p.strings)
      if (text.size() <= n - at && memcmp(s + at, text.data(), text.size()) == 0) return true;
  }
  return false;
}

bool AttentionMatch::foundScalar(const char* s, size_t n) const {
  const char* boundary = s;
  for (size_t i = 0; i < n; ++i) {
    const auto first = static_cast<unsigned char>(s[i]);
    bool maybe = singleByte_[first];
    if (!maybe && i + 1 < n) {
      const unsigned key = PairKey(first, static_cast<unsigned char>(s[i + 1]));
      maybe = (pairBits_[key >> 6] >> (key & 63)) & 1;
    }
    if (maybe && checkAt(s, n, i, boundary)) return true;
  }
  return false;
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) bool AttentionMatch::foundAvx2(const char* s, size_t n) const {
  __m256i firsts[kMostCompared], seconds[kMostCompared], singles[kMostCompared];
  const size_t nPairs = pairs_.size(), nSingles = singles_.size();
  for (size_t k = 0; k < nPairs; ++k) {
    firsts[k] = _mm256_set1_epi8(static_cast<char>(pairs_[k].first));
    seconds[k] = _mm256_set1_epi8(static_cast<char>(pairs_[k].second));
  }
  for (size_t k = 0; k < nSingles; ++k) singles[k] = _mm256_set1_epi8(static_cast<char>(singles_[k]));
  const char* boundary = s;
  // Each block compares 32 positions, its bytes and the bytes after them; the last block, which
  // would read past the line, is compared from a copy padded with NULs (no string holds one).
  alignas(32) char tail[64];
  for (size_t i = 0; i < n; i += 32) {
    const char* p = s + i;
    unsigned valid = ~0u;
    if (n - i < 33) {
      memset(tail, 0, sizeof tail);
      memcpy(tail, p, n - i);
      p = tail;
      valid = n - i >= 32 ? ~0u : (1u << (n - i)) - 1;
    }
    const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1));
    __m256i hits = _mm256_setzero_si256();
    for (size_t k = 0; k < nPairs; ++k)
      hits = _mm256_or_si256(
          hits, _mm256_and_si256(_mm256_cmpeq_epi8(here, firsts[k]), _mm256_cmpeq_epi8(next, seconds[k])));
    for (size_t k = 0; k < nSingles; ++k) hits = _mm256_or_si256(hits, _mm256_cmpeq_epi8(here, singles[k]));
    unsigned bits = static_cast<unsigned>(_mm256_movemask_epi8(hits)) & valid;
    for (; bits; bits &= bits - 1)
      if (checkAt(s, n, i + static_cast<size_t>(__builtin_ctz(bits)), boundary)) return true;
  }
  return false;
}
#endif

}  // namespace logscan
