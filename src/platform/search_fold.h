// Folding of Shift-JIS text for searching: what a Japanese reader takes for the same character
// compares equal, and a match only ever starts on a character boundary.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace textfold {

// The folded form: ASCII letters in lower case; full-width letters and digits (Ａ, ａ, ０) as the
// ASCII ones in lower case; half-width katakana as full-width, a following voiced or semi-voiced
// mark joined with it (ｶﾞ = ガ, ﾊﾟ = パ); every other byte or character unchanged. A lead byte
// counts as a pair only when a valid trail byte follows it, as the viewer splits characters.
// `origin`, when given, gets for every byte of the result the offset in `text` of the character
// it came from, plus one last entry holding text.size().
void Fold(std::string_view text, std::string* out, std::vector<uint32_t>* origin = nullptr);
std::string Fold(std::string_view text);
// The same into a buffer kept from call to call (it only grows); the folded text is a view on it.
std::string_view FoldInto(std::string_view text, std::string* buffer);

// True when offset p of (folded or raw) Shift-JIS text starts a character.
bool AtBoundary(std::string_view s, size_t p);

// The first occurrence of `word` in `text` at or after `from` that starts on a character
// boundary; npos when none. Both are folded already.
size_t Find(std::string_view text, std::string_view word, size_t from = 0);

// The words of a typed query (Shift-JIS), split at ASCII and full-width blanks, each folded.
std::vector<std::string> QueryWords(std::string_view typed);

// The longest run of characters of a folded word that raw text can hold in one way only (kanji,
// hiragana and the like, not katakana, not letters): raw text without it cannot match the word,
// which saves folding it. Empty when the word has none.
std::string RawAnchor(std::string_view word);

// True when every word occurs in the folded text.
bool HoldsAll(std::string_view folded, const std::vector<std::string>& words);

// Byte ranges [first, second) of `raw` (not folded) where any of the words occurs, in order,
// overlapping ones merged.
std::vector<std::pair<size_t, size_t>> MatchRanges(std::string_view raw,
                                                   const std::vector<std::string>& words);

}  // namespace textfold
