// The key decoder: terminal byte sequences to BIOS key words with the Shift state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/key_decoder.h"

using con::KeyEvent;
using con::keys::Decoder;

namespace {

constexpr uint16_t kUp = 0x4800, kDown = 0x5000, kLeft = 0x4B00, kRight = 0x4D00, kHome = 0x4700,
                   kEnd = 0x4F00, kPgUp = 0x4900, kPgDn = 0x5100, kIns = 0x5200, kDel = 0x5300;

std::vector<KeyEvent> Decode(const std::string& bytes, bool expire = true) {
  Decoder d;
  std::vector<KeyEvent> out;
  d.feed(bytes, out);
  if (expire) d.expire(out);
  return out;
}

KeyEvent K(uint16_t w, bool shift = false) { return KeyEvent{w, shift}; }

std::string Show(const std::vector<KeyEvent>& v) {
  std::string s;
  char buf[24];
  for (auto& k : v) {
    snprintf(buf, sizeof buf, "%04X%s ", k.word, k.shift ? "+S" : "");
    s += buf;
  }
  return s;
}

struct Case {
  const char* bytes;
  std::vector<KeyEvent> keys;
};

TEST(Keys, EveryKeyInTheUsualEncodings) {
  const std::vector<Case> cases = {
      // arrows: CSI, SS3 (application cursor mode)
      {"\x1b[A", {K(kUp)}},
      {"\x1b[B", {K(kDown)}},
      {"\x1b[C", {K(kRight)}},
      {"\x1b[D", {K(kLeft)}},
      {"\x1bOA", {K(kUp)}},
      {"\x1bOB", {K(kDown)}},
      {"\x1bOC", {K(kRight)}},
      {"\x1bOD", {K(kLeft)}},
      // Shift+arrows: xterm modifier, rxvt
      {"\x1b[1;2A", {K(kUp, true)}},
      {"\x1b[1;2B", {K(kDown, true)}},
      {"\x1b[1;2D", {K(kLeft, true)}},
      {"\x1b[1;2C", {K(kRight, true)}},
      {"\x1b[a", {K(kUp, true)}},
      {"\x1b[b", {K(kDown, true)}},
      {"\x1b[1;5A", {K(kUp)}},
      {"\x1b[1;6B", {K(kDown, true)}},  // Ctrl, Ctrl+Shift
      // Home / End
      {"\x1b[H", {K(kHome)}},
      {"\x1b[F", {K(kEnd)}},
      {"\x1bOH", {K(kHome)}},
      {"\x1bOF", {K(kEnd)}},
      {"\x1b[1~", {K(kHome)}},
      {"\x1b[4~", {K(kEnd)}},
      {"\x1b[7~", {K(kHome)}},
      {"\x1b[8~", {K(kEnd)}},
      // Ins, Del, PgUp, PgDn with and without Shift
      {"\x1b[2~", {K(kIns)}},
      {"\x1b[3~", {K(kDel)}},
      {"\x1b[5~", {K(kPgUp)}},
      {"\x1b[6~", {K(kPgDn)}},
      {"\x1b[5;2~", {K(kPgUp, true)}},
      {"\x1b[6;2~", {K(kPgDn, true)}},
      {"\x1b[5$", {K(kPgUp, true)}},
      {"\x1b[6$", {K(kPgDn, true)}},
      {"\x1b[6^", {K(kPgDn)}},
      // F1-F10: SS3, CSI n ~, Linux console, xterm with modifier
      {"\x1bOP", {K(0x3B00)}},
      {"\x1bOQ", {K(0x3C00)}},
      {"\x1bOR", {K(0x3D00)}},
      {"\x1bOS", {K(0x3E00)}},
      {"\x1b[11~", {K(0x3B00)}},
      {"\x1b[12~", {K(0x3C00)}},
      {"\x1b[13~", {K(0x3D00)}},
      {"\x1b[14~", {K(0x3E00)}},
      {"\x1b[15~", {K(0x3F00)}},
      {"\x1b[17~", {K(0x4000)}},
      {"\x1b[18~", {K(0x4100)}},
      {"\x1b[19~", {K(0x4200)}},
      {"\x1b[20~", {K(0x4300)}},
      {"\x1b[21~", {K(0x4400)}},
      {"\x1b[[A", {K(0x3B00)}},
      {"\x1b[[E", {K(0x3F00)}},
      {"\x1b[1;2P", {K(0x3B00, true)}},
      {"\x1b[P", {K(0x3B00)}},
      // Enter, Shift+Enter (modifyOtherKeys and kitty), keypad Enter, Ctrl+J, Backspace both ways
      {"\r", {K(13)}},
      {"\x1b[27;2;13~", {K(13, true)}},
      {"\x1b[13;2u", {K(13, true)}},
      {"\x1b[13u", {K(13)}},
      {"\x1bOM", {K(13)}},
      {"\n", {K(10)}},
      // Ctrl+Enter is LF, as the PC keyboard gives it: line input takes it as Enter, menus do not
      {"\x1b[27;5;13~", {K(10)}},
      {"\x1b[13;5u", {K(10)}},
      {"\x1b[13;6u", {K(10)}},
      {"\x1b[57414;5u", {K(10)}},
      {"\x1bO5M", {K(10)}},
      {"\x7f", {K(8)}},
      {"\b", {K(8)}},
      // kitty forms of plain keys (disambiguate mode)
      {"\x1b[27u", {K(27)}},
      {"\x1b[9u", {K(9)}},
      {"\x1b[127u", {K(8)}},
      {"\x1b[106;5u", {K(10)}},
      {"\x1b[97;5u", {K(1)}},
      {"\x1b[113;3u", {K('q')}},
      {"\x1b[27;5;106~", {K(10)}},
      // plain characters
      {"q", {K('q')}},
      {"Q?!25", {K('Q'), K('?'), K('!'), K('2'), K('5')}},
      {"\t", {K(9)}},
      {" ", {K(32)}},
      {"\x1b[Z", {K(0x0F00, true)}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Show(Decode(c.bytes)), Show(c.keys))
        << "bytes: " << testing::PrintToString(std::string(c.bytes));
}

TEST(Keys, EscAloneIsTheEscKeyOnlyWhenNothingFollows) {
  Decoder d;
  std::vector<KeyEvent> out;
  d.feed("\x1b", out);
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(d.waiting());
  d.expire(out);
  EXPECT_EQ(Show(out), Show({K(27)}));
  EXPECT_FALSE(d.waiting());
  // Two Esc presses, and Esc followed by a letter.
  EXPECT_EQ(Show(Decode("\x1b\x1b")), Show({K(27), K(27)}));
  EXPECT_EQ(Show(Decode("\x1bq")), Show({K(27), K('q')}));
  EXPECT_EQ(Show(Decode("\x1b\x1b[A")), Show({K(27), K(kUp)}));
}

TEST(Keys, SequencesArrivingInPieces) {
  for (std::string seq : {"\x1b[1;2B", "\x1b[27;2;13~", "\x1b[13;2u", "\x1bOP", "\x1b[[B", "\x1b[6$"}) {
    std::vector<KeyEvent> whole = Decode(seq);
    ASSERT_EQ(whole.size(), 1u) << testing::PrintToString(seq);
    Decoder d;
    std::vector<KeyEvent> out;
    for (char c : seq) {
      EXPECT_TRUE(out.empty());
      d.feed(std::string(1, c), out);
    }
    EXPECT_EQ(Show(out), Show(whole)) << testing::PrintToString(seq);
    EXPECT_FALSE(d.waiting());
  }
  // A typed kanji cut between reads.
  Decoder d;
  std::vector<KeyEvent> out;
  d.feed("\xe6", out);
  d.feed("\xbc", out);
  EXPECT_TRUE(out.empty());
  d.feed("\xa2x", out);
  EXPECT_EQ(Show(out), Show({K(0x8A), K(0xBF), K('x')}));
}

TEST(Keys, TypedTextBecomesCp932) {
  // UTF-8 from the terminal; 漢 is 0x8A 0xBF in CP932: the lead byte is the key, the trail byte
  // the next one.
  EXPECT_EQ(Show(Decode("\xe6\xbc\xa2")), Show({K(0x8A), K(0xBF)}));
  EXPECT_EQ(Show(Decode("\xef\xbd\xb6")), Show({K(0xB6)}));  // half-width katakana: one byte
  EXPECT_EQ(Show(Decode("a\xc3\xa9"
                        "b")),
            Show({K('a'), K('b')}));  // CP932 has no e-acute: dropped
  EXPECT_EQ(Show(Decode("\xf0\x9f\x98\x80!")), Show({K('!')}));
  EXPECT_EQ(Show(Decode("\x1b[28450u")), Show({K(0x8A), K(0xBF)}));  // kitty reports a code point
  // Broken UTF-8 is dropped, what follows survives.
  EXPECT_EQ(Show(Decode("\xe6\xbcq\xbfr")), Show({K('q'), K('r')}));
  // A cut character at the end of the wait is dropped.
  EXPECT_EQ(Show(Decode("\xe6\xbc")), "");
}

TEST(Keys, UnknownSequencesAreDroppedWhole) {
  EXPECT_EQ(Show(Decode("\x1b[200~x")), Show({K('x')}));       // bracketed paste mark
  EXPECT_EQ(Show(Decode("\x1b[?1;2cq")), Show({K('q')}));      // a device attributes report
  EXPECT_EQ(Show(Decode("\x1b[<0;10;5my")), Show({K('y')}));   // a mouse button let go
  EXPECT_EQ(Show(Decode("\x1b[<35;10;5My")), Show({K('y')}));  // the mouse moving
  EXPECT_EQ(Show(Decode("\x1b[<2;10;5My")), Show({K('y')}));   // the right button
  EXPECT_EQ(Show(Decode("\x1b[1 qz")), Show({K('z')}));        // intermediate bytes: not a key
  EXPECT_EQ(Show(Decode("\x1b[99~\x1b[A")), Show({K(kUp)}));
  EXPECT_EQ(Show(Decode("\x1b[1;2")), "");  // cut, then the wait ran out
  // A control byte inside a sequence ends it; the byte itself is a key.
  EXPECT_EQ(Show(Decode("\x1b[1\r")), Show({K(13)}));
  // An endless parameter string does not grow without limit.
  Decoder d;
  std::vector<KeyEvent> out;
  d.feed("\x1b[" + std::string(100, '1'), out);
  EXPECT_FALSE(d.waiting());
  d.feed("A", out);
  EXPECT_EQ(Show(out), Show({K('A')}));
}

TEST(Keys, ShiftJisTerminalPassesBytesThrough) {
  Decoder d(true);
  std::vector<KeyEvent> out;
  d.feed("\x8a", out);
  EXPECT_TRUE(out.empty());
  d.feed("\xbf\xb6", out);
  EXPECT_EQ(Show(out), Show({K(0x8A), K(0xBF), K(0xB6)}));
}

}  // namespace

// SGR mouse reports: the wheel and a left click become keys that carry their cell.
TEST(Keys, MouseReportsBecomeKeysWithTheirCell) {
  struct Case {
    const char* bytes;
    uint16_t word;
    int x, y;
  } cases[] = {
      {"\x1b[<64;3;4M", 0xF100, 3, 4},      // wheel up
      {"\x1b[<65;80;25M", 0xF200, 80, 25},  // wheel down
      {"\x1b[<0;12;7M", 0xF300, 12, 7},     // left button pressed
      {"\x1b[<4;1;1M", 0xF300, 1, 1},       // with Shift
  };
  for (const Case& c : cases) {
    std::vector<con::KeyEvent> keys = Decode(c.bytes);
    ASSERT_EQ(keys.size(), 1u) << c.bytes + 1;
    EXPECT_EQ(keys[0].word, c.word) << c.bytes + 1;
    EXPECT_EQ(keys[0].mouseX, c.x) << c.bytes + 1;
    EXPECT_EQ(keys[0].mouseY, c.y) << c.bytes + 1;
  }
  // The old form of a report (three raw bytes after CSI M) gives no keys.
  EXPECT_EQ(Show(Decode("\x1b[M !!q")), Show({K('q')}));
  // A burst of reports and keys comes out whole and in order.
  EXPECT_EQ(Decode("\x1b[<65;1;1M\x1b[<65;1;1Mq").size(), 3u);
}
