// Shift-JIS files for the user's editor and pager in the locale's character set (UTF-8 here), and
// back; the copies of the logs in their private directory.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/locale_copies.h"
#include "platform/text.h"

namespace {

std::string U8(const char8_t* s) { return text::U8(s); }

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(LocaleText, LinesStayLinesAndWhatHasNoCharacterShowsAsGeta) {
  // CR LF becomes LF, a lone CR stays; a lead byte without its trail and an unassigned pair
  // become 〓; the end-of-file mark and an escape pass as they are.
  EXPECT_EQ(localecopy::ToLocaleText("あ\r\nい\rう\r\n\x82\r\n\x85\x40\x1b[1m\x1a"),
            U8(u8"あ\nい\rう\n〓\n〓\x1b[1m\x1a"));
  std::string log;
  for (int i = 0; i < 500; ++i) log += "行" + std::to_string(i) + "\r\n";
  std::string local = localecopy::ToLocaleText(log);
  EXPECT_EQ(std::count(local.begin(), local.end(), '\n'), 500);
}

TEST(Handed, WhatComesBackUnchangedIsByteForByteTheSame) {
  // A broken byte, a character with two Shift-JIS codes (NEC's 0xED40 and IBM's 0xFA5C are the
  // same kanji), a last line without a line end.
  const std::string sjis = ">見出し\r\n>\x82 壊れ\r\n>\xed\x40\r\n\r\n最後";
  localecopy::Handed h(sjis);
  EXPECT_EQ(h.local(), U8(u8">見出し\n>〓 壊れ\n>纊\n\n最後"));
  std::string back;
  int bad = 0;
  ASSERT_TRUE(h.Back(h.local(), false, &back, &bad));
  EXPECT_EQ(back, sjis);
  // Both codes of that kanji, each left in its place, come back each as it was.
  localecopy::Handed twins(">\xed\x40\r\n>\xfa\x5c\r\n");
  ASSERT_TRUE(twins.Back(twins.local(), false, &back, &bad));
  EXPECT_EQ(back, ">\xed\x40\r\n>\xfa\x5c\r\n");
  // Saved with CR LF (vim's ff=dos) all the same.
  ASSERT_TRUE(h.Back(U8(u8">見出し\r\n>〓 壊れ\r\n>纊\r\n\r\n最後"), false, &back, &bad));
  EXPECT_EQ(back, sjis);
}

TEST(Handed, WhatTheUserWroteBecomesShiftJisCrLf) {
  localecopy::Handed h(">引用\r\n");
  std::string back;
  int bad = 0;
  ASSERT_TRUE(h.Back(U8(u8">引用\n返事です ～①\n\nend\n"), false, &back, &bad));
  EXPECT_EQ(back, ">引用\r\n返事です ～①\r\n\r\nend\r\n");
  ASSERT_TRUE(h.Back("", false, &back, &bad));
  EXPECT_EQ(back, "");
}

TEST(Handed, ACharacterShiftJisCannotHoldNamesItsLineOrBecomesGeta) {
  localecopy::Handed h(">引用\r\n");
  const std::string edited = U8(u8">引用\nGrüße\n😀 ok\n");
  std::string back = "untouched";
  int bad = 0;
  EXPECT_FALSE(h.Back(edited, false, &back, &bad));
  EXPECT_EQ(bad, 2);
  EXPECT_EQ(back, "untouched");
  ASSERT_TRUE(h.Back(edited, true, &back, &bad));
  EXPECT_EQ(back, ">引用\r\nGr〓〓e\r\n〓 ok\r\n");
  // Bytes that are no UTF-8 at all count the same.
  EXPECT_FALSE(h.Back(U8(u8">引用\n") + "\xff\xfe\n", false, &back, &bad));
  EXPECT_EQ(bad, 2);
}

TEST(LogCopies, MadeOncePerLogPrivateReadOnlyAndRemoved) {
  char dir[] = "/tmp/revuva-copies-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string a = std::string(dir) + "/call.log", sub = std::string(dir) + "/sub";
  mkdir(sub.c_str(), 0755);
  std::string b = sub + "/call.log";
  std::ofstream(a, std::ios::binary) << "一\r\n二\r\n";
  std::ofstream(b, std::ios::binary) << "other\r\n";
  int err = 0;
  std::string failed;
  std::string ca = localecopy::CopyOf(a, &err, &failed);
  ASSERT_FALSE(ca.empty()) << failed << ": " << err;
  EXPECT_EQ(Read(ca), U8(u8"一\n二\n"));
  EXPECT_EQ(localecopy::CopyOf(a, &err, &failed), ca);
  // The same base name from another directory: a copy of its own.
  std::string cb = localecopy::CopyOf(b, &err, &failed);
  EXPECT_NE(cb, ca);
  EXPECT_EQ(Read(cb), "other\n");
  EXPECT_EQ(ca.substr(ca.find_last_of('/') + 1), "call.log");
  struct stat st;
  ASSERT_EQ(stat(localecopy::Directory().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(stat(ca.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0400u);

  std::string copies = localecopy::Directory();
  localecopy::RemoveAll();
  EXPECT_NE(access(copies.c_str(), F_OK), 0);
  EXPECT_EQ(localecopy::Directory(), "");
  // A log that cannot be read makes no copy and says which.
  EXPECT_EQ(localecopy::CopyOf(std::string(dir) + "/gone.log", &err, &failed), "");
  EXPECT_EQ(err, ENOENT);
  EXPECT_EQ(failed, std::string(dir) + "/gone.log");
  std::string cmd = "rm -rf '" + std::string(dir) + "'";
  ASSERT_EQ(system(cmd.c_str()), 0);
}

TEST(LogCopies, LineAtCountsTheLinesBeforeAnOffset) {
  char path[] = "/tmp/revuva-lineat-XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  std::ofstream(path, std::ios::binary) << "a\r\nb\r\nMessage\r\nc";
  EXPECT_EQ(localecopy::LineAt(path, 0), 1);
  EXPECT_EQ(localecopy::LineAt(path, 6), 3);
  EXPECT_EQ(localecopy::LineAt(path, 100), 0);  // past the end
  unlink(path);
}

}  // namespace
