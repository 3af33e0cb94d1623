// The parts of the mail export: dates, folder names, encoded words, the conversion to UTF-8.
#include <gtest/gtest.h>

#include <string>

#include "model/records.h"
#include "output/export_mail.h"
#include "platform/text.h"

namespace {

TEST(ExportMail, DatesFromTheTimeLine) {
  struct Case {
    const char* stamp;
    const char* date;  // empty: not a date
  } cases[] = {
      {"96/05/03 10:11:12 Section 5", "Fri, 03 May 1996 10:11:12 +0900"},
      {"80/01/01 00:00:00", "Tue, 01 Jan 1980 00:00:00 +0900"},
      {"79/12/31 23:59:59", "Sun, 31 Dec 2079 23:59:59 +0900"},
      {"00/02/29 12:00:00", "Tue, 29 Feb 2000 12:00:00 +0900"},
      {"05/01/02 03:04", "Sun, 02 Jan 2005 03:04:00 +0900"},  // a free-board line has no seconds
      {"96/13/01 10:00:00", ""},
      {"97/02/29 12:00:00", ""},  // no such day: mail readers take the header for a defect
      {"96/04/31 12:00:00", ""},
      {"96/04/30 12:00:00", "Tue, 30 Apr 1996 12:00:00 +0900"},
      {"96/02/29 12:00:00", "Thu, 29 Feb 1996 12:00:00 +0900"},
      {"96/05/03", ""},
      {"x6/05/03 10:00:00", ""},
  };
  for (const Case& c : cases) {
    std::string date, from, compact;
    bool ok = mailexport::MailDate(c.stamp, &date, &from, &compact);
    EXPECT_EQ(ok, c.date[0] != 0) << c.stamp;
    if (ok) {
      EXPECT_EQ(date, c.date) << c.stamp;
    }
  }
  std::string date, from, compact;
  ASSERT_TRUE(mailexport::MailDate("96/05/03 10:11:12", &date, &from, &compact));
  EXPECT_EQ(from, "Fri May  3 10:11:12 1996");
  EXPECT_EQ(compact, "19960503101112");
}

TEST(ExportMail, FolderNamesAreSafeAndUtf8) {
  EXPECT_EQ(mailexport::FolderBase("#21 Ｃ言語"), text::U8(u8"21-Ｃ言語"));
  EXPECT_EQ(mailexport::FolderBase(MailBoardName), "mail");
  EXPECT_EQ(mailexport::FolderBase(FreeBoardName), "free");
  EXPECT_EQ(mailexport::FolderBase("#13 Misc."), "13-Misc");  // as "#13 Misc": the caller numbers it
  EXPECT_EQ(mailexport::FolderBase("#07 a/b\\c:d"), "07-a_b_c_d");
  EXPECT_EQ(mailexport::FolderBase("#08 .."), "08-");
  EXPECT_EQ(mailexport::FolderBase("#09 x\x1b[2Jy"), "09-x_[2Jy");
  // Titles of boards the board list named with blanks before them, or with none at all.
  EXPECT_EQ(mailexport::FolderBase("#04  x"), "04-x");
  EXPECT_EQ(mailexport::FolderBase("#06   ab c"), "06-ab c");
  EXPECT_EQ(mailexport::FolderBase("#03 "), "03-");
}

TEST(ExportMail, EncodedWordsStayShortAndWhole) {
  EXPECT_EQ(mailexport::EncodedWords("plain title", 60), "plain title");
  std::string jp = text::U8(u8"ＤＯＳ／Ｖ機の自作についての長い長いタイトルです、まだ続きます");
  std::string e = mailexport::EncodedWords(jp, 60);
  size_t start = 0;
  int words = 0;
  while (start < e.size()) {
    size_t end = e.find("\n ", start);
    std::string w = e.substr(start, end == std::string::npos ? std::string::npos : end - start);
    EXPECT_LE(w.size(), 75u) << w;
    EXPECT_EQ(w.rfind("=?UTF-8?B?", 0), 0u) << w;
    ++words;
    start = end == std::string::npos ? e.size() : end + 2;
  }
  EXPECT_GT(words, 1);
}

TEST(ExportMail, BytesThatAreNotShiftJisBecomeReplacementCharacters) {
  size_t replaced = 0;
  EXPECT_EQ(mailexport::ToUtf8("ｶﾅ と漢字", &replaced), text::U8(u8"ｶﾅ と漢字"));
  EXPECT_EQ(replaced, 0u);
  // 0x80, a lead byte before a blank, 0xFF, and a lead byte at the very end.
  EXPECT_EQ(mailexport::ToUtf8("a\x80"
                               "b\x82 c\xff"
                               "d\x82",
                               &replaced),
            "a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD c\xEF\xBF\xBD"
            "d\xEF\xBF\xBD");
  EXPECT_EQ(replaced, 4u);
}

}  // namespace
