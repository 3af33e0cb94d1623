// Whether a line holds one of the attention strings, in one pass over the line whatever their
// number. Searching the line for each string in turn made `--list` with ten strings eight
// times slower than without any (see HACKING).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace logscan {

class AttentionMatch {
 public:
  explicit AttentionMatch(const std::vector<std::string>& strings);

  // True when one of the strings begins where a character of the line begins (Shift-JIS, the
  // characters counted from the line's start): the same answer as FindOnBoundary for each string.
  bool foundIn(const char* s, size_t n) const;

 private:
  // The strings by their first two bytes (a string of one byte stands alone): a position is
  // looked at only when its pair begins a string.
  struct Pair {
    unsigned char first, second;
    std::vector<std::string> strings;  // of two bytes and more, beginning with the pair
  };
  bool checkAt(const char* s, size_t n, size_t at, const char*& boundary) const;
  bool foundScalar(const char* s, size_t n) const;
#if defined(__x86_64__)
  bool foundAvx2(const char* s, size_t n) const;
#endif

  std::vector<Pair> pairs_;
  std::vector<unsigned char> singles_;  // strings of one byte
  bool always_ = false;                 // an empty string is in every line
  // Which pairs (first byte * 256 + second) and single bytes begin a string.
  std::vector<uint64_t> pairBits_;
  bool singleByte_[256] = {};
};

}  // namespace logscan
