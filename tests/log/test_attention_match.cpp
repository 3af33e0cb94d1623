// The one-pass attention search gives the answer of searching the line for each string in turn.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "log/attention_match.h"
#include "log/line_reader.h"

namespace {

// The reference answer: each string is searched for on its own with FindOnBoundary, and the first
// hit settles it. An empty list gives false.
bool AnyOnBoundary(const std::vector<std::string>& strings, const std::string& line) {
  for (const std::string& s : strings)
    if (logscan::FindOnBoundary(line.data(), line.size(), s)) return true;
  return false;
}

struct Case {
  const char* what;
  std::vector<std::string> strings;
  std::string line;
  // The answer expected of both the matcher and the reference.
  bool found;
};

TEST(AttentionMatch, Cases) {
  // ア is 83 41: its second byte is 'A'. ー is 81 5B.
  const std::string a = "\x83\x41", bar = "\x81\x5B";
  // Forty bytes put the text that follows beyond the first 32, so a match there cannot come from
  // the first block.
  const std::string pad40(40, 'x');
  // Matches count only from a character's first byte. In a + a, the bytes 83 41 83 41, the string
  // 41 83 occurs at offset 1, a trail byte, so it is not found; in 83 41 41 83 it occurs at offset
  // 2, where a character begins, and is.
  const std::vector<Case> cases = {
      {"a word of the line", {"ゲーム"}, "新しいゲームです", true},
      {"not there", {"ゲーム"}, "新しいソフトです", false},
      {"one byte on a character", {"A"}, "xA", true},
      {"one byte that is a trail byte", {"A"}, a + a, false},
      {"after a double-byte character", {"A"}, a + "A", true},
      {"begins on a trail byte", {"\x41\x83"}, a + a, false},
      {"begins on a trail byte, found later whole", {"\x41\x83"}, a + "\x41\x83", true},
      {"at the very end", {"end"}, pad40 + "the end", true},
      {"longer than the line", {"abcdef"}, "abc", false},
      {"an empty string is everywhere", {""}, "anything", true},
      {"an empty line", {"x"}, "", false},
      {"a lead byte last in the line counts alone", {"y"}, pad40 + "\x83y", false},
      {"across the first block's end", {"XY"}, std::string(31, 'x') + "XY", true},
      {"at the second block's start", {"XY"}, std::string(32, 'x') + "XY", true},
      {"in the padded tail of a long line", {"XY"}, std::string(70, 'x') + "XY" + "z", true},
      {"the tail's NULs are no bytes of the line", {"z\x01"}, std::string(33, 'x') + "z", false},
      {"the second of two strings", {"none", "ゲーム"}, "ゲームです", true},
      {"two strings of one pair", {"ab1", "ab2"}, pad40 + "ab2", true},
      {"many strings (no side by side compare)",
       {"s01", "s02", "s03", "s04", "s05", "s06", "s07", "s08", "s09", "s10", "s11", "s12", "s13", bar},
       "xx" + a + bar,
       true},
      {"many strings, none there",
       {"s01", "s02", "s03", "s04", "s05", "s06", "s07", "s08", "s09", "s10", "s11", "s12", "s13", "A"},
       a + a + "s1",
       false},
  };
  for (const Case& c : cases) {
    logscan::AttentionMatch match(c.strings);
    EXPECT_EQ(match.foundIn(c.line.data(), c.line.size()), c.found) << c.what;
    // Holds the table to the same answer, so a wrong expectation shows up here as well as in the
    // matcher's check.
    EXPECT_EQ(AnyOnBoundary(c.strings, c.line), c.found) << c.what << " (reference)";
  }
}

// Lines of bytes that make Shift-JIS characters, halves of them and ASCII, against string sets of
// every size the search treats differently.
TEST(AttentionMatch, AgreesWithSearchingEachString) {
  // The fixed seed lets a failing round be repeated with the same build.
  std::mt19937 rng(12345);
  // The literal is split because A and B are hex digits and would otherwise be read as part of the
  // \x5B escape.
  const std::string alphabet =
      "\x83\x41\x42\x81\x5B"
      "AB x";
  // The length runs from 0 to most, both included.
  auto randomText = [&](size_t most) {
    std::string s(rng() % (most + 1), ' ');
    for (char& c : s) c = alphabet[rng() % alphabet.size()];
    return s;
  };
  for (size_t count : {1, 2, 5, 12, 13, 20}) {
    for (int round = 0; round < 200; ++round) {
      std::vector<std::string> strings;
      // The byte added at the end keeps each string 1 to 4 bytes long; an empty one would match
      // every line and hide differences.
      for (size_t k = 0; k < count; ++k) strings.push_back(randomText(3) + alphabet[rng() % alphabet.size()]);
      // One matcher serves twenty lines, so anything left over from an earlier search would show.
      logscan::AttentionMatch match(strings);
      for (int line = 0; line < 20; ++line) {
        const std::string text = randomText(100);
        ASSERT_EQ(match.foundIn(text.data(), text.size()), AnyOnBoundary(strings, text))
            << "strings " << count << " round " << round << " line " << line;
      }
    }
  }
}

}  // namespace
