// Folding and matching for the search: a table of what must and must not match.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/search_fold.h"

namespace {

struct Case {
  const char* text;  // Shift-JIS (the sources are compiled to CP932)
  const char* query;
  bool match;
  const char* why;
};

const Case kCases[] = {
    {"Hello World", "hello", true, "ASCII case"},
    {"hello", "HELLO", true, "ASCII case, the other way"},
    {"ＤＯＳ／Ｖ機", "dos", true, "full-width letters are ASCII"},
    {"DOS/V", "ｄｏｓ", true, "and the query may be full-width"},
    {"Ａ", "a", true, "Ａ = a"},
    {"ａ", "A", true, "ａ = A"},
    {"１４４００bps", "14400", true, "full-width digits"},
    {"ｶﾀｶﾅ", "カタカナ", true, "half-width katakana = full-width"},
    {"カタカナ", "ｶﾀｶﾅ", true, "full-width = half-width"},
    {"ｶﾞｲﾄﾞ", "ガイド", true, "voiced marks join: ｶﾞ = ガ"},
    {"ガイド", "ｶﾞｲﾄﾞ", true, "and the query's marks join too"},
    {"ﾎﾟｲﾝﾀ", "ポインタ", true, "semi-voiced marks: ﾎﾟ = ポ"},
    {"ｳﾞｧｲｵﾘﾝ", "ヴァイオリン", true, "ｳﾞ = ヴ"},
    {"ｶﾞ", "カ", false, "ガ is not カ"},
    {"ガ", "ｶ", false, "nor the other way"},
    {"ﾃﾞｽ｡", "です", false, "katakana is not hiragana"},
    {"テスト", "e", false, "the trail byte of テ (0x83 0x65) is not an e"},
    {"ソース", "\\", false, "the trail byte of ソ is not a backslash"},
    {"ソソ", "\\ソ", false, "a word across a double-byte boundary (0x5C 0x83 0x5C)"},
    {"ソ\\ソ", "\\ソ", true, "the same bytes on a boundary do match"},
    {"表示", "\x95", false, "a word ending inside a character"},
    {"ポインタの配列", "ポインタ 配列", true, "several words all occur"},
    {"ポインタの配列", "ポインタ　構造体", false, "one word missing (full-width blank between)"},
    {"ｈｅｌｌｏ　ｗｏｒｌｄ", "HELLO", true, "full-width lower case"},
    {"", "a", false, "empty text"},
    {"abc", "   ", false, "no words: nothing matches"},
};

TEST(SearchFold, TableOfFoldingAndBoundaries) {
  for (const Case& c : kCases) {
    std::vector<std::string> words = textfold::QueryWords(c.query);
    EXPECT_EQ(textfold::HoldsAll(textfold::Fold(c.text), words), c.match) << c.why;
  }
}

TEST(SearchFold, FoldsToOneFormAndKeepsOtherCharacters) {
  EXPECT_EQ(textfold::Fold("ＡｂＣ１"), "abc1");
  EXPECT_EQ(textfold::Fold("ｶﾞﾊﾟ"), "ガパ");
  // A mark that joins nothing stays a mark of its own; kanji and hiragana are unchanged.
  EXPECT_EQ(textfold::Fold("ｱﾞ"), "ア゛");
  EXPECT_EQ(textfold::Fold("漢字かな"), "漢字かな");
  // A lead byte without a valid trail byte is a byte of its own and takes nothing with it.
  EXPECT_EQ(textfold::Fold(std::string("\x83\r\nA", 4)), std::string("\x83\r\na", 4));
}

TEST(SearchFold, MatchRangesPointIntoTheRawText) {
  // "ｶﾞｲﾄﾞ" is 6 bytes raw; "ガイド" found in it covers all 6. The ASCII word after it as well.
  std::string raw = "xx ｶﾞｲﾄﾞ yy GUIDE";
  auto r = textfold::MatchRanges(raw, textfold::QueryWords("ガイド guide"));
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(raw.substr(r[0].first, r[0].second - r[0].first), "ｶﾞｲﾄﾞ");
  EXPECT_EQ(raw.substr(r[1].first, r[1].second - r[1].first), "GUIDE");
  // Every occurrence, and none inside a character: "テ" holds an "e" trail byte.
  raw = "e テ e";
  r = textfold::MatchRanges(raw, textfold::QueryWords("E"));
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].first, 0u);
  EXPECT_EQ(r[1].first, raw.size() - 1);
}

TEST(SearchFold, BoundaryAfterRunsOfLeadRangeBytes) {
  // 0x83 0x83 is one character (ャ); then 0x83 0x41 (ア): offsets 0 and 2 start characters.
  std::string s("\x83\x83\x83\x41", 4);
  EXPECT_TRUE(textfold::AtBoundary(s, 0));
  EXPECT_FALSE(textfold::AtBoundary(s, 1));
  EXPECT_TRUE(textfold::AtBoundary(s, 2));
  EXPECT_FALSE(textfold::AtBoundary(s, 3));
  EXPECT_TRUE(textfold::AtBoundary(s, 4));
}

}  // namespace

namespace {

TEST(SearchFold, RawAnchorsAreWhatRawTextMustHold) {
  // Kanji and hiragana have one form; katakana and letters do not, and split the run.
  EXPECT_EQ(textfold::RawAnchor(textfold::Fold("C言語のポインタ")), "言語の");
  EXPECT_EQ(textfold::RawAnchor(textfold::Fold("ポインタ")), "");
  EXPECT_EQ(textfold::RawAnchor(textfold::Fold("ガ行")), "行");
  EXPECT_EQ(textfold::RawAnchor(textfold::Fold("hello")), "");
}

}  // namespace
