// Copying the short texts of a header (names, titles): a call to memcpy costs more than most of
// them take.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

namespace short_texts {

// Copies n bytes, by two overlapping moves of 8 or 4 bytes up to 16 bytes.
inline void Copy(char* to, const char* from, size_t n) {
  if (n >= 8 && n <= 16) {
    uint64_t a, b;
    memcpy(&a, from, 8);
    memcpy(&b, from + n - 8, 8);
    memcpy(to, &a, 8);
    memcpy(to + n - 8, &b, 8);
  } else if (n >= 4 && n < 8) {
    uint32_t a, b;
    memcpy(&a, from, 4);
    memcpy(&b, from + n - 4, 4);
    memcpy(to, &a, 4);
    memcpy(to + n - 4, &b, 4);
  } else if (n < 4) {
    for (size_t i = 0; i < n; ++i) to[i] = from[i];
  } else {
    memcpy(to, from, n);
  }
}

// A text whose room is kept from one header to the next.
class Text {
 public:
  void assign(const char* s, size_t n) {
    if (n > room_) grow(n);
    Copy(bytes_.get(), s, n);
    size_ = n;
  }
  void push_back(char c) {
    if (size_ + 1 > room_) grow(size_ + 1);
    bytes_[size_++] = c;
  }
  void clear() { size_ = 0; }
  size_t size() const { return size_; }
  std::string_view view() const { return {bytes_.get(), size_}; }

 private:
  // Keeps the bytes held.
  void grow(size_t n) {
    size_t room = room_ * 2 > n ? room_ * 2 : (n < 64 ? 64 : n);
    std::unique_ptr<char[]> more(new char[room]);
    if (size_ > 0) memcpy(more.get(), bytes_.get(), size_);
    bytes_ = std::move(more);
    room_ = room;
  }

  std::unique_ptr<char[]> bytes_;
  size_t size_ = 0, room_ = 0;
};

}  // namespace short_texts
