// Key words to key codes and the Shift state of the key taken.
#include <gtest/gtest.h>

#include "screen/key_codes.h"
#include "menu_fixture.h"

namespace toolkit_test {
namespace {

class KeyCodesTest : public ToolkitTest {};

TEST_F(KeyCodesTest, BiosWordsBecomeKeyCodes) {
  const struct {
    uint16_t bios, want;
  } cases[] = {
      {0x1C0D, KeyEnter},                   // a character: the byte alone
      {0x011B, KeyEsc},   {0x4800, KeyUp},  // an extended key: the scan code
      {0x48E0, KeyUp},                      // the grey cursor block: 0xE0 dropped
      {0x00E0, 0xE0},                       // a typed Shift-JIS lead byte 0xE0 stays a character
      {0x0082, 0x82},
  };
  for (const auto& c : cases) {
    hl::pushKey(c.bios);
    EXPECT_EQ(ReadKey(), c.want) << std::hex << c.bios;
  }
}

TEST_F(KeyCodesTest, HitchkLeavesTheKeyAndCheckShiftTellsTheShiftOfTheKeyTaken) {
  hl::pushKey(KeyDown, true);
  EXPECT_NE(KeyWaiting(), 0);
  EXPECT_NE(KeyWaiting(), 0);
  EXPECT_EQ(ReadKey(), KeyDown);
  EXPECT_NE(ShiftHeld(), 0);
  hl::pushKey('a');
  EXPECT_EQ(ReadKey(), 'a');
  EXPECT_EQ(ShiftHeld(), 0);
}

}  // namespace
}  // namespace toolkit_test
