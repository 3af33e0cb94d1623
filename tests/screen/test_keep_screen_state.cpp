// KeepScreenState puts back exactly the fields it was told to, and LeaveLastKey's key in place of
// the one found on entry.
#include <gtest/gtest.h>

#include "screen/keep_screen_state.h"
#include "screen/screen_state.h"

namespace {

// Checks that KeepScreenState, on leaving its scope, restores just the ScreenState fields chosen
// by its mask. Fields is a snapshot taken by Of before, during and after that scope, and Scribble
// overwrites all the fields in between.
struct Fields {
  Menu* menu;
  void* selected;
  uint16_t key;
  int top, left;
};

Fields Of(const ScreenState& s) { return {s.currentMenu, s.selectedData, s.lastKey, s.menuTop, s.menuLeft}; }

// Each value differs from the one the test sets first, so a restored field can be told from an
// untouched one. The Menu pointer is only compared, not followed.
void Scribble(ScreenState* s) {
  static int other;
  s->currentMenu = reinterpret_cast<Menu*>(&other);
  s->selectedData = &other;
  s->lastKey = 'Z';
  s->menuTop = 9;
  s->menuLeft = 19;
}

}  // namespace

TEST(KeepScreenState, PutsBackTheFieldsAskedForAndNoOthers) {
  static int menu, data;
  const unsigned cases[] = {0u,
                            KeepMenu,
                            KeepSelected,
                            KeepLastKey,
                            KeepListPlace,
                            KeepMenu | KeepListPlace,
                            KeepMenu | KeepSelected | KeepLastKey};
  for (unsigned fields : cases) {
    ScreenState s;
    s.currentMenu = reinterpret_cast<Menu*>(&menu);
    s.selectedData = &data;
    s.lastKey = 'A';
    s.menuTop = 2;
    s.menuLeft = 10;
    const Fields before = Of(s);
    Fields changed{};
    {
      KeepScreenState keep(&s, fields);
      Scribble(&s);
      changed = Of(s);
    }
    // Read after the inner block, once the destructor of keep has run.
    const Fields after = Of(s);
    SCOPED_TRACE(fields);
    EXPECT_EQ(after.menu, (fields & KeepMenu) ? before.menu : changed.menu);
    EXPECT_EQ(after.selected, (fields & KeepSelected) ? before.selected : changed.selected);
    EXPECT_EQ(after.key, (fields & KeepLastKey) ? before.key : changed.key);
    EXPECT_EQ(after.top, (fields & KeepListPlace) ? before.top : changed.top);
    EXPECT_EQ(after.left, (fields & KeepListPlace) ? before.left : changed.left);
  }
}

TEST(KeepScreenState, LeaveLastKeyGivesTheCallerThatKey) {
  ScreenState s;
  s.lastKey = 'A';
  {
    KeepScreenState keep(&s, KeepMenu);
    // 'W' must win over both the 'A' found on entry and the 27 stored later, even though the mask
    // lacks KeepLastKey.
    keep.LeaveLastKey('W');
    s.lastKey = 27;
  }
  EXPECT_EQ(s.lastKey, 'W');
}
