// Folding of Shift-JIS text for searching.
#include "platform/search_fold.h"

#include <algorithm>
#include <cstring>

#include "platform/sjis.h"

namespace textfold {
namespace {

// Full-width forms of the half-width katakana 0xA1-0xDF, punctuation and marks included.
constexpr uint16_t kWide[63] = {
    0x8142, 0x8175, 0x8176, 0x8141, 0x8145, 0x8392, 0x8340, 0x8342, 0x8344, 0x8346, 0x8348, 0x8383, 0x8385,
    0x8387, 0x8362, 0x815B, 0x8341, 0x8343, 0x8345, 0x8347, 0x8349, 0x834A, 0x834C, 0x834E, 0x8350, 0x8352,
    0x8354, 0x8356, 0x8358, 0x835A, 0x835C, 0x835E, 0x8360, 0x8363, 0x8365, 0x8367, 0x8369, 0x836A, 0x836B,
    0x836C, 0x836D, 0x836E, 0x8371, 0x8374, 0x8377, 0x837A, 0x837D, 0x837E, 0x8380, 0x8381, 0x8382, 0x8384,
    0x8386, 0x8388, 0x8389, 0x838A, 0x838B, 0x838C, 0x838D, 0x838F, 0x8393, 0x814A, 0x814B};

constexpr unsigned kVoicedMark = 0xDE, kSemiVoicedMark = 0xDF;

// The full-width character a half-width one joins with the mark that follows it; 0: none.
uint16_t Joined(unsigned kana, unsigned mark) {
  if (mark == kVoicedMark) {
    if (kana == 0xB3) return 0x8394;  // ｳﾞ = ヴ
    if ((kana >= 0xB6 && kana <= 0xC4) || (kana >= 0xCA && kana <= 0xCE)) return kWide[kana - 0xA1] + 1;
  } else if (mark == kSemiVoicedMark) {
    if (kana >= 0xCA && kana <= 0xCE) return kWide[kana - 0xA1] + 2;
  }
  return 0;
}

struct Lower {
  unsigned char t[256];
  constexpr Lower() : t() {
    for (int i = 0; i < 256; ++i) t[i] = static_cast<unsigned char>(i >= 'A' && i <= 'Z' ? i + 32 : i);
  }
};
constexpr Lower kLower;

}  // namespace

namespace {

// The folding loop; with origin it also notes where each output byte came from.
template <bool kOrigin>
size_t FoldTo(const unsigned char* s, size_t n, unsigned char* o, std::vector<uint32_t>* origin) {
  unsigned char* const start = o;
  auto mark = [&](size_t from, unsigned char* upTo) {
    if constexpr (kOrigin)
      while (origin->size() < static_cast<size_t>(upTo - start))
        origin->push_back(static_cast<uint32_t>(from));
  };
  size_t i = 0;
  while (i < n) {
    if constexpr (!kOrigin) {
      // Eight ASCII bytes at once: upper-case letters get the 0x20 bit.
      while (i + 8 <= n) {
        uint64_t w;
        std::memcpy(&w, s + i, 8);
        if (w & 0x8080808080808080ull) break;
        const uint64_t geA = w + 0x3F3F3F3F3F3F3F3Full;  // high bit where c >= 'A'
        const uint64_t gtZ = w + 0x2525252525252525ull;  // high bit where c > 'Z'
        w |= ((geA ^ gtZ) & 0x8080808080808080ull) >> 2;
        std::memcpy(o, &w, 8);
        o += 8;
        i += 8;
      }
      if (i >= n) break;
    }
    const unsigned c = s[i];
    if (c < 0x80) {
      *o++ = kLower.t[c];
      mark(i, o);
      ++i;
    } else if (sjis::IsLead(c) && i + 1 < n && sjis::IsTrail(s[i + 1])) {
      const unsigned t = s[i + 1];
      if (c != 0x82) {
        o[0] = static_cast<unsigned char>(c);
        o[1] = static_cast<unsigned char>(t);
        o += 2;
      } else if (t >= 0x4F && t <= 0x58) {
        *o++ = static_cast<unsigned char>('0' + (t - 0x4F));
      } else if (t >= 0x60 && t <= 0x79) {
        *o++ = static_cast<unsigned char>('a' + (t - 0x60));
      } else if (t >= 0x81 && t <= 0x9A) {
        *o++ = static_cast<unsigned char>('a' + (t - 0x81));
      } else {
        o[0] = static_cast<unsigned char>(c);
        o[1] = static_cast<unsigned char>(t);
        o += 2;
      }
      mark(i, o);
      i += 2;
    } else if (c >= 0xA1 && c <= 0xDF) {
      uint16_t w = i + 1 < n ? Joined(c, s[i + 1]) : 0;
      size_t used = w ? 2 : 1;
      if (!w) w = kWide[c - 0xA1];
      *o++ = static_cast<unsigned char>(w >> 8);
      *o++ = static_cast<unsigned char>(w & 0xFF);
      mark(i, o);
      i += used;
    } else {
      *o++ = static_cast<unsigned char>(c);
      mark(i, o);
      ++i;
    }
  }
  return static_cast<size_t>(o - start);
}

}  // namespace

std::string_view FoldInto(std::string_view text, std::string* buffer) {
  // The buffer only grows, so that folding article after article into it never clears memory.
  if (buffer->size() < text.size() * 2) buffer->resize(text.size() * 2);
  size_t n = FoldTo<false>(reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                           reinterpret_cast<unsigned char*>(buffer->data()), nullptr);
  return std::string_view(buffer->data(), n);
}

void Fold(std::string_view text, std::string* out, std::vector<uint32_t>* origin) {
  out->resize(text.size() * 2);
  size_t n;
  if (origin) {
    origin->clear();
    origin->reserve(text.size() * 2 + 1);
    n = FoldTo<true>(reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                     reinterpret_cast<unsigned char*>(out->data()), origin);
    origin->push_back(static_cast<uint32_t>(text.size()));
  } else {
    n = FoldTo<false>(reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                      reinterpret_cast<unsigned char*>(out->data()), nullptr);
  }
  out->resize(n);
}

std::string Fold(std::string_view text) {
  std::string out;
  Fold(text, &out);
  return out;
}

bool AtBoundary(std::string_view s, size_t p) {
  // The bytes just before p that could be lead bytes pair up from the first byte after the last
  // one that cannot (that byte ends a character whatever it is): an odd run means p is a trail.
  size_t run = 0;
  while (run < p && sjis::IsLead(static_cast<unsigned char>(s[p - run - 1]))) ++run;
  if ((run & 1) == 0) return true;
  // The run reaches back to a lead byte whose pair is not valid only at the very end of the
  // text, which p cannot be; so an odd run is a trail byte.
  return false;
}

size_t Find(std::string_view text, std::string_view word, size_t from) {
  if (word.empty() || word.size() > text.size()) return std::string_view::npos;
  while (from + word.size() <= text.size()) {
    const void* hit = memmem(text.data() + from, text.size() - from, word.data(), word.size());
    if (!hit) return std::string_view::npos;
    size_t p = static_cast<size_t>(static_cast<const char*>(hit) - text.data());
    // Both ends on character boundaries: a word must not begin or end inside a character.
    if (AtBoundary(text, p) && AtBoundary(text, p + word.size())) return p;
    from = p + 1;
  }
  return std::string_view::npos;
}

std::vector<std::string> QueryWords(std::string_view typed) {
  std::vector<std::string> words;
  std::string cur;
  auto flush = [&]() {
    if (!cur.empty()) words.push_back(Fold(cur));
    cur.clear();
  };
  size_t i = 0;
  while (i < typed.size()) {
    unsigned c = static_cast<unsigned char>(typed[i]);
    bool pair =
        sjis::IsLead(c) && i + 1 < typed.size() && sjis::IsTrail(static_cast<unsigned char>(typed[i + 1]));
    if (c == ' ' || c == '\t') {
      flush();
      ++i;
    } else if (pair && c == 0x81 && static_cast<unsigned char>(typed[i + 1]) == 0x40) {
      flush();  // the full-width blank
      i += 2;
    } else {
      cur.append(typed, i, pair ? 2 : 1);
      i += pair ? 2 : 1;
    }
  }
  flush();
  return words;
}

std::string RawAnchor(std::string_view word) {
  // Katakana and the marks and punctuation that have half-width forms, plain or voiced, can be
  // written in two ways; every other double-byte character of a folded word in one alone.
  auto oneForm = [](uint16_t ch) {
    if (ch == 0x8394) return false;
    for (uint16_t w : kWide)
      if (ch == w || ch == w + 1 || ch == w + 2) return false;
    return true;
  };
  std::string best, run;
  size_t i = 0;
  while (i < word.size()) {
    unsigned c = static_cast<unsigned char>(word[i]);
    bool pair =
        sjis::IsLead(c) && i + 1 < word.size() && sjis::IsTrail(static_cast<unsigned char>(word[i + 1]));
    if (pair && oneForm(static_cast<uint16_t>(c << 8 | static_cast<unsigned char>(word[i + 1])))) {
      run.append(word, i, 2);
    } else {
      if (run.size() > best.size()) best = run;
      run.clear();
    }
    i += pair ? 2 : 1;
  }
  if (run.size() > best.size()) best = run;
  return best;
}

bool HoldsAll(std::string_view folded, const std::vector<std::string>& words) {
  if (words.empty()) return false;
  for (const std::string& w : words)
    if (Find(folded, w) == std::string_view::npos) return false;
  return true;
}

std::vector<std::pair<size_t, size_t>> MatchRanges(std::string_view raw,
                                                   const std::vector<std::string>& words) {
  std::string folded;
  std::vector<uint32_t> origin;
  Fold(raw, &folded, &origin);
  std::vector<std::pair<size_t, size_t>> found;
  for (const std::string& w : words) {
    for (size_t p = Find(folded, w); p != std::string_view::npos; p = Find(folded, w, p + 1))
      found.emplace_back(origin[p], origin[p + w.size()]);
  }
  std::sort(found.begin(), found.end());
  std::vector<std::pair<size_t, size_t>> merged;
  for (const auto& r : found) {
    if (!merged.empty() && r.first < merged.back().second)
      merged.back().second = std::max(merged.back().second, r.second);
    else merged.push_back(r);
  }
  return merged;
}

}  // namespace textfold
