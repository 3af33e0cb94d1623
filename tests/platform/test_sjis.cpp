// The Shift-JIS byte classes and the three cuts to a number of bytes, pinned by one table: the
// cuts agree but for a lead byte that ends the text and a lead byte before a non-trail byte.
#include <gtest/gtest.h>

#include <string>

#include "platform/sjis.h"

TEST(Sjis, ByteClasses) {
  int leads = 0, trails = 0;
  for (unsigned c = 0; c < 0x100; ++c) {
    leads += sjis::IsLead(c);
    trails += sjis::IsTrail(c);
  }
  EXPECT_EQ(leads, 31 + 29);    // 81-9F, E0-FC
  EXPECT_EQ(trails, 63 + 125);  // 40-7E, 80-FC
  EXPECT_FALSE(sjis::IsTrail(0x7F));
  EXPECT_FALSE(sjis::IsLead(0xA0));    // half-width katakana start at A1 and are single bytes
  EXPECT_FALSE(sjis::IsLead(0x4881));  // a key code is no byte
}

TEST(Sjis, CharLength) {
  const std::string s =
      "\x82\xA0"
      "b\x82 \x82";                                // あ, b, a lead byte before a blank, a lone lead byte
  const size_t want[] = {2, 1, 1, 1, 1, 1, 1, 1};  // from each offset, and past the end
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(sjis::CharLength(s, i), want[i]) << i;
  const unsigned char pair[] = {0x82, 0xA0};
  EXPECT_EQ(sjis::CharLength(pair, 2), 2u);
  EXPECT_EQ(sjis::CharLength(pair, 1), 1u);  // its trail byte is not there
}

TEST(Sjis, CutsToBytes) {
  const std::string a = "\x82\xA0";  // あ
  struct Case {
    std::string text;
    size_t room;
    std::string plain, leadIsTwo, trailChecked;
  } cases[] = {
      {"", 5, "", "", ""},
      {"abc", 0, "", "", ""},
      {a + a, 0, "", "", ""},
      {a + a, 1, "", "", ""},  // inside the first character
      {a + a, 2, a, a, a},     // at its end
      {a + a, 3, a, a, a},     // inside the second
      {a + a, 4, a + a, a + a, a + a},
      {a + a, 9, a + a, a + a, a + a},
      {"x" + a, 2, "x", "x", "x"},
      {"\xB1\xB2\xB3", 2, "\xB1\xB2", "\xB1\xB2", "\xB1\xB2"},  // half-width: one byte each
      {"a\x82", 2, "a\x82", "a", "a\x82"},                      // a lone lead byte at the end
      {"a\x82", 3, "a\x82", "a\x82", "a\x82"},
      {"\x82", 1, "\x82", "", "\x82"},
      {"\x82 b", 1, "", "", "\x82"},  // a lead byte before a byte that cannot follow it
      {"\x82 b", 2, "\x82 ", "\x82 ", "\x82 "},
      {std::string("\x81\x7F") + "a", 1, "", "", "\x81"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << '"' << c.text << "\" in " << c.room);
    EXPECT_EQ(sjis::CutToBytes(c.text, c.room), c.plain);
    EXPECT_EQ(sjis::CutToBytesLeadIsTwo(c.text, c.room), c.leadIsTwo);
    EXPECT_EQ(sjis::CutToBytesTrailChecked(c.text, c.room), c.trailChecked);
  }
}
