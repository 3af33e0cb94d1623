// KeepScreenState: the one guard that puts back, when it goes out of scope, the screen-state
// fields a call out of a screen may change (every menu run on the way sets them).
#pragma once
#include <cstdint>

#include "screen/screen_state.h"

// Which fields a KeepScreenState puts back; callers differ in what they must see again.
enum KeepField : unsigned {
  KeepMenu = 1u << 0,       // currentMenu
  KeepSelected = 1u << 1,   // selectedData
  KeepLastKey = 1u << 2,    // lastKey
  KeepListPlace = 1u << 3,  // menuTop and menuLeft, where lists open
};

class KeepScreenState {
 public:
  KeepScreenState(ScreenState* s, unsigned fields)
      : s_(s),
        fields_(fields),
        menu_(s->currentMenu),
        selected_(s->selectedData),
        key_(s->lastKey),
        top_(s->menuTop),
        left_(s->menuLeft) {}
  ~KeepScreenState() {
    if (fields_ & KeepMenu) s_->currentMenu = menu_;
    if (fields_ & KeepSelected) s_->selectedData = selected_;
    if (fields_ & KeepLastKey) s_->lastKey = key_;
    if (fields_ & KeepListPlace) {
      s_->menuTop = top_;
      s_->menuLeft = left_;
    }
  }
  KeepScreenState(const KeepScreenState&) = delete;
  KeepScreenState& operator=(const KeepScreenState&) = delete;

  // Leaves `key` as the last key on the way out in place of the one found on entry (the
  // writers hand their caller the key that asked for them).
  void LeaveLastKey(uint16_t key) {
    key_ = key;
    fields_ |= KeepLastKey;
  }

 private:
  ScreenState* s_;
  unsigned fields_;
  Menu* menu_;
  void* selected_;
  uint16_t key_;
  int top_, left_;
};
