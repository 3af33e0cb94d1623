// Shift-JIS (code page 932) byte classes (the bytes that open a double-byte character and the
// bytes that may close one) and the cuts of a text to a number of bytes that split no character.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace sjis {

// 0x81-0x9F and 0xE0-0xFC. Takes a key code too: anything above 0xFF is no lead byte.
constexpr bool IsLead(unsigned c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
// 0x40-0xFC but 0x7F (the same set as 0x40-0x7E and 0x80-0xFC).
constexpr bool IsTrail(unsigned c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }

// Bytes of the character at p[0] of n (n >= 1): a lead byte with a valid trail byte after it is
// two, anything else one. Walking text with it never takes a trail byte for the start of one.
inline size_t CharLength(const unsigned char* p, size_t n) {
  return IsLead(p[0]) && n >= 2 && IsTrail(p[1]) ? 2 : 1;
}
// The same for the character at s[i]; one at or past the end.
inline size_t CharLength(std::string_view s, size_t i) {
  return i + 1 < s.size() && IsLead(static_cast<unsigned char>(s[i])) &&
                 IsTrail(static_cast<unsigned char>(s[i + 1]))
             ? 2
             : 1;
}

// The first bytes of s, at most n, never the first byte of a character without its second: a
// lead byte takes the byte after it, whatever that is, and a lead byte that ends the text is a
// character of one byte. Titles and messages cut to a row or a pane.
inline std::string CutToBytes(std::string_view s, size_t n) {
  size_t i = 0;
  while (i < s.size()) {
    size_t w = IsLead(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1;
    if (i + w > n) break;
    i += w;
  }
  return std::string(s.substr(0, i));
}

// The same but a lead byte is always two bytes wide: a lead byte that ends the text goes unless
// there is room for two. The saved articles' board field has always been cut so; keeping it
// keeps the files written byte for byte what they were.
inline std::string CutToBytesLeadIsTwo(std::string_view s, size_t n) {
  size_t i = 0;
  while (i < s.size()) {
    size_t w = IsLead(static_cast<unsigned char>(s[i])) ? 2 : 1;
    if (i + w > n) break;
    i += w;
  }
  return std::string(s.substr(0, i < s.size() ? i : s.size()));
}

// The same but a lead byte pairs only with a valid trail byte; before anything else it is a
// character of one byte. The tree's title, whose console shows such a lead byte alone as a blank.
inline std::string CutToBytesTrailChecked(std::string_view s, size_t n) {
  size_t i = 0;
  while (i < s.size()) {
    bool pair = IsLead(static_cast<unsigned char>(s[i])) && i + 1 < s.size() &&
                IsTrail(static_cast<unsigned char>(s[i + 1]));
    size_t w = pair ? 2 : 1;
    if (i + w > n) break;
    i += w;
  }
  return std::string(s.substr(0, i));
}

// The last bytes of s, at most n, from the start of a character: s is walked from its start as
// CutToBytes walks it, so a trail byte is never taken for the first byte of one. The end of a
// path kept where its start has no room.
inline std::string LastBytes(std::string_view s, size_t n) {
  size_t i = 0;
  while (i < s.size() && s.size() - i > n)
    i += IsLead(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1;
  return std::string(s.substr(i));
}

}  // namespace sjis
