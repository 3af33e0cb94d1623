// Line input: moving, deleting and typing over double-byte characters, insert and overwrite, Esc.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "screen/line_edit.h"
#include "menu_fixture.h"

namespace toolkit_test {
namespace {

// Neither second byte, A0 or A2, can start a Shift-JIS character, so tests that need an ambiguous
// second byte spell out 88 9F instead.
const std::string A = "\x82\xa0";  // あ
const std::string I = "\x82\xa2";  // い

// Each test queues key codes, runs EditLine to its end, then checks the returned length, the bytes
// in buf and the cells on the screen. The keys must end the edit with Enter or Esc, because the
// input is scripted and nobody is there to type more.
class LineEditTest : public ToolkitTest {
 protected:
  char buf[256];
  // The 'Z' fill makes a missing terminator or a write past capacity visible. The text starts at
  // row 5, column 10, so byte n of a short text is in column 10 + n. start and its NUL must fit in
  // buf.
  int Edit(const std::string& start, std::vector<uint16_t> keys, size_t capacity = sizeof buf) {
    memset(buf, 'Z', sizeof buf);
    memcpy(buf, start.c_str(), start.size() + 1);
    for (uint16_t k : keys) hl::pushKey(k);
    return EditLine(&rc, buf, capacity, 5, 10);
  }
  // A double-byte character goes in as two key codes, lead byte first. The unsigned loop variable
  // matters: where char is signed, 0x82 would widen to 0xFF82.
  static void Type(std::vector<uint16_t>* keys, const std::string& s) {
    for (unsigned char c : s) keys->push_back(c);
  }
};

TEST_F(LineEditTest, StartTextIsShownAndEnterAcceptsIt) {
  EXPECT_EQ(Edit("ab" + A, {KeyEnter}), 4);
  EXPECT_EQ(std::string(buf), "ab" + A);
  EXPECT_EQ(hl::rowText(5, 10, 13), "ab" + A);
  EXPECT_EQ(hl::cursorShape(), 0);
}

TEST_F(LineEditTest, LeftStepsOverADoubleByteCharacter) {
  std::vector<uint16_t> keys = {KeyLeft};
  Type(&keys, "X");
  keys.push_back(KeyEnter);
  EXPECT_EQ(Edit("ab" + A, keys), 5);
  EXPECT_EQ(std::string(buf), "abX" + A);
  EXPECT_EQ(hl::rowText(5, 10, 14), "abX" + A);
}

TEST_F(LineEditTest, BackSpaceRemovesAWholeCharacterAndBlanksItsColumns) {
  // The four bytes of text fill columns 10 to 13, so the stars stand directly after them and show
  // whether blanking goes too far.
  con::gotoxy(14, 5);
  con::cputs("**");
  EXPECT_EQ(Edit("ab" + A, {KeyBS, KeyEnter}), 2);
  EXPECT_EQ(std::string(buf), "ab");
  EXPECT_EQ(hl::rowText(5, 10, 15), "ab  **");
}

TEST_F(LineEditTest, DeleteAtTheCursorRemovesAWholeCharacter) {
  // The cursor starts at the end, offset 3. The two Lefts take it to 2 and then 0, where Del
  // removes bytes 0 and 1 together.
  EXPECT_EQ(Edit(A + "b", {KeyLeft, KeyLeft, KeyDel, KeyEnter}), 1);
  EXPECT_EQ(std::string(buf), "b");
  EXPECT_EQ(hl::rowText(5, 10, 12), "b  ");
  EXPECT_EQ(Edit("ab", {KeyDel, KeyLeft, KeyDel, KeyEnter}), 1);  // Del at the end does nothing
  EXPECT_EQ(std::string(buf), "a");
}

TEST_F(LineEditTest, ATrailByteInTheLeadRangeIsNotTakenForALeadByte) {
  // 亜 is 88 9F: its second byte is also a lead byte. "亜@" must lose the '@' on BS.
  const std::string text = "\x88\x9f@";
  // '@' is 0x40, a valid second byte, so 9F 40 looks like a character when only the bytes before
  // the cursor are examined. Character boundaries have to be worked out from the start of the
  // text.
  EXPECT_EQ(Edit(text, {KeyBS, KeyEnter}), 2);
  EXPECT_EQ(std::string(buf), "\x88\x9f");
  EXPECT_EQ(Edit(text, {KeyLeft, KeyLeft, KeyEnter}), 3);  // two characters back: at 0
  // The length alone doesn't tell where the cursor went; the X typed here marks the place.
  std::vector<uint16_t> keys = {KeyLeft, KeyLeft};
  Type(&keys, "X");
  keys.push_back(KeyEnter);
  EXPECT_EQ(Edit(text, keys), 4);
  EXPECT_EQ(std::string(buf), "X\x88\x9f@");
}

TEST_F(LineEditTest, TypingADoubleByteCharacterInTheMiddleShiftsTheRest) {
  std::vector<uint16_t> keys = {KeyLeft, KeyLeft};
  Type(&keys, A);
  keys.push_back(KeyEnter);
  EXPECT_EQ(Edit("abcd", keys), 6);
  EXPECT_EQ(std::string(buf), "ab" + A + "cd");
  EXPECT_EQ(buf[6], '\0');
  EXPECT_EQ(hl::rowText(5, 10, 15), "ab" + A + "cd");
}

TEST_F(LineEditTest, OverwriteAtTheEndExtendsTheText) {
  // Ins turns overwriting on and Left moves to offset 2. There x replaces c, while y and z find
  // nothing to replace and lengthen the text.
  std::vector<uint16_t> keys = {KeyIns, KeyLeft};
  Type(&keys, "xyz");
  keys.push_back(KeyRight);  // already at the end: stays
  Type(&keys, "!");
  keys.push_back(KeyEnter);
  EXPECT_EQ(Edit("abc", keys), 6);
  EXPECT_EQ(std::string(buf), "abxyz!");
}

TEST_F(LineEditTest, OverwriteReplacesWholeCharacters) {
  // From offset 4 the Lefts go to 3 and then 1. The x takes the place of two bytes, so the length
  // is 4 - 2 + 1 = 3, and the freed screen column must be blanked.
  std::vector<uint16_t> keys = {KeyIns, KeyLeft, KeyLeft};
  Type(&keys, "x");
  keys.push_back(KeyEnter);
  EXPECT_EQ(Edit("a" + A + "b", keys), 3);  // x over あ: no half left behind
  EXPECT_EQ(std::string(buf), "axb");
  EXPECT_EQ(hl::rowText(5, 10, 13), "axb ");

  // Ins is needed again because each EditLine call starts in insert mode.
  keys = {KeyIns, KeyLeft, KeyLeft, KeyLeft, KeyLeft};
  Type(&keys, I);
  keys.push_back(KeyEnter);
  EXPECT_EQ(Edit("abcd", keys), 4);  // い over two single bytes
  EXPECT_EQ(std::string(buf), I + "cd");

  keys = {KeyIns, KeyLeft};
  Type(&keys, I);
  keys.push_back(KeyEnter);
  EXPECT_EQ(Edit("a" + A, keys), 3);  // い over あ
  EXPECT_EQ(std::string(buf), "a" + I);

  // The cursor is at 0 and い needs two bytes: "a" and the lead byte of あ. The whole あ goes, giving
  // 3 - 3 + 2 = 2 bytes.
  keys = {KeyIns, KeyLeft, KeyLeft};
  Type(&keys, I);
  keys.push_back(KeyEnter);
  EXPECT_EQ(Edit("a" + A, keys), 2);  // い over "a" and the あ it would cut
  EXPECT_EQ(std::string(buf), I);
}

TEST_F(LineEditTest, InsertKeySwitchesTheCursorShape) {
  std::vector<int> shapes;
  hl::pushKeys({KeyIns});
  // The callback runs when the editor wants a key and the queue is empty. Wait 0 comes after the
  // first Ins and sees shape 1, overwriting; wait 1 comes after the second and sees 3, inserting.
  OnEachWait([&](int n) {
    shapes.push_back(hl::cursorShape());
    if (n == 0) hl::pushKey(KeyIns);
    else if (n == 1) hl::pushKey(KeyEnter);
    else throw hl::OutOfKeys{};
  });
  EditLine(&rc, buf, sizeof buf, 5, 10);
  EXPECT_EQ(shapes, (std::vector<int>{1, 3}));
}

TEST_F(LineEditTest, EscRestoresTheStartingTextByteForByte) {
  std::string start;
  for (int i = 0; i < 50; ++i) start += "a" + A;  // 150 bytes: longer than any fixed copy
  // These keys remove five bytes and the typing below adds five, so the edited text is 150 bytes
  // long again and only its contents differ from the start.
  std::vector<uint16_t> keys = {KeyBS, KeyBS, KeyLeft, KeyDel, KeyIns};
  Type(&keys, "xyz" + I);
  keys.push_back(KeyEsc);
  EXPECT_EQ(Edit(start, keys), -1);
  EXPECT_EQ(std::string(buf), start);
  EXPECT_EQ(memcmp(buf, start.c_str(), start.size() + 1), 0);
  EXPECT_EQ(hl::cursorShape(), 0);
}

TEST_F(LineEditTest, CursorAndFunctionKeysChangeNothing) {
  // Left puts the cursor before c, so the X shows that none of the later keys moved it. Home and
  // End are left out because they open other screens.
  std::vector<uint16_t> keys = {KeyLeft, KeyUp, KeyDown, KeyPgUp, KeyPgDn, 0x8500 /* F11 */};
  for (uint16_t f = KeyF1; f <= KeyF10; f += 0x100) keys.push_back(f);
  Type(&keys, "X");
  keys.push_back(KeyEnter);
  EXPECT_EQ(Edit("abc", keys), 4);
  EXPECT_EQ(std::string(buf), "abXc");
}

TEST_F(LineEditTest, CtrlEnterAcceptsLikeEnter) {
  std::vector<uint16_t> keys;
  Type(&keys, "de");
  keys.push_back(KeyLF);
  EXPECT_EQ(Edit("abc", keys), 5);
  EXPECT_EQ(std::string(buf), "abcde");
}

TEST_F(LineEditTest, TheBufferCapacityRefusesCharactersBeyondIt) {
  std::vector<uint16_t> keys;
  Type(&keys, "ef" + A + "g");
  keys.push_back(KeyEnter);
  // The e makes 5 bytes plus the NUL. After that f, both bytes of あ and g are each refused,
  // without ending the edit.
  EXPECT_EQ(Edit("abcd", keys, 6), 5);  // 5 bytes and the NUL fill the 6
  EXPECT_EQ(std::string(buf), "abcde");
  EXPECT_EQ(buf[6], 'Z');  // nothing written past the buffer

  keys = {KeyLeft};
  Type(&keys, A + "x");
  keys.push_back(KeyEnter);
  // あ must be refused as a pair: storing just its lead byte would fit, but would leave half a
  // character in front of c.
  EXPECT_EQ(Edit("abc", keys, 5), 4);  // あ would need 6 bytes; x fits
  EXPECT_EQ(std::string(buf), "abxc");
}

TEST_F(LineEditTest, AnEmptyFieldTakesText) {
  std::vector<uint16_t> keys;
  Type(&keys, A + "1");
  keys.push_back(KeyLeft);
  keys.push_back(KeyLeft);
  keys.push_back(KeyBS);  // at the start: nothing
  keys.push_back(KeyEnter);
  EXPECT_EQ(Edit("", keys), 3);
  EXPECT_EQ(std::string(buf), A + "1");
}

TEST_F(LineEditTest, HomeShowsTheBossScreenAndTheModeStays) {
  rc.flags = FlagBossCommand;
  rc.bossCommand = "true";
  int shape = -1;
  // The queue is empty again only once the boss command has returned, so the x pushed at wait 0
  // reaches the editor. It replaces b at offset 1.
  hl::pushKeys({KeyIns, KeyLeft, KeyHome});
  OnEachWait([&](int n) {
    if (n > 0) throw hl::OutOfKeys{};
    shape = hl::cursorShape();
    hl::pushKey('x');
    hl::pushKey(KeyEnter);
  });
  EXPECT_EQ(EditLine(&rc, strcpy(buf, "ab"), sizeof buf, 5, 10), 2);
  EXPECT_EQ(std::string(buf), "ax");  // still overwriting, at the same place
  EXPECT_EQ(shape, 1);
  EXPECT_EQ(hl::commands().size(), 1u);
}

TEST_F(LineEditTest, EndShowsTheFieldsHelpAndComesBack) {
  Shot help;
  // An arbitrary value that the help screen must put back before the field goes on.
  rc.menuTop = 7;
  hl::pushKey(KeyEnd);
  // Wait 0 is inside the help, wait 1 is back in the field, where shape 3 shows that inserting is
  // still on.
  OnEachWait([&](int n) {
    if (n == 0) {
      help = shot();
      hl::pushKey(KeyEsc);  // closes the help, not the field
    } else if (n == 1) {
      EXPECT_EQ(hl::cursorShape(), 3);
      hl::pushKey(KeyEnter);
    } else {
      throw hl::OutOfKeys{};
    }
  });
  EXPECT_EQ(EditLine(&rc, strcpy(buf, "ab"), sizeof buf, 5, 10), 2);
  std::string all;
  for (const std::string& r : help.rows) all += r;
  EXPECT_NE(all.find("INS       ：挿入／置換ﾓｰﾄﾞの切り替え "), std::string::npos);
  EXPECT_EQ(rc.menuTop, 7);
}

TEST_F(LineEditTest, TextPastTheRightEdgeWrapsAndTheCursorFollows) {
  memset(buf, 0, sizeof buf);
  hl::pushText("abcdef");
  // Columns 77 to 80 take "abcd" and "ef" goes on at column 1 of row 6, which leaves the cursor in
  // column 3.
  OnEachWait([&](int n) {
    if (n > 0) throw hl::OutOfKeys{};
    EXPECT_EQ(hl::cursorX(), 3);
    EXPECT_EQ(hl::cursorY(), 6);
    hl::pushKey(KeyEnter);
  });
  EXPECT_EQ(EditLine(&rc, buf, sizeof buf, 5, 77), 6);
  EXPECT_EQ(hl::rowText(5, 77, 80), "abcd");
  EXPECT_EQ(hl::rowText(6, 1, 2), "ef");
}

// want is a sum: 1 if a double-byte character ends just before the cursor, 2 if one begins at it.
// Between あ and い both hold, giving 3.
struct KanjiCase {
  std::string text;
  int cursor;
  int want;
};

TEST(DoubleByteAroundCursor, BothAnswers) {
  const KanjiCase cases[] = {
      {"ab" + A, 4, 1},    {"ab" + A, 2, 2},    {A + I, 2, 3},       {"a", 1, 0},
      {A, 0, 2},           {A, 2, 1},           {"abc", 1, 0},       {"", 0, 0},
      {"\x88\x9f@", 3, 0}, {"\x88\x9f@", 2, 1}, {"a\x88\x9f", 1, 2},
  };
  for (const KanjiCase& c : cases)
    EXPECT_EQ(DoubleByteAroundCursor(c.text.c_str(), c.cursor, static_cast<int>(c.text.size())), c.want)
        << c.text.size() << " bytes, cursor " << c.cursor;
}

}  // namespace
}  // namespace toolkit_test
