// Laying the open screens out again when the terminal's size changes. Every screen that is open
// registers what it does then (a Relayout lives as long as the screen); the key wait takes the
// new size and runs them from the bottom screen up on a cleared screen, each one placing itself
// for the new size, saving again what it covers and painting itself.
#pragma once
#include <functional>

struct ScreenState;

class Relayout {
 public:
  explicit Relayout(std::function<void(ScreenState*)> fn);
  ~Relayout();
  Relayout(const Relayout&) = delete;
  Relayout& operator=(const Relayout&) = delete;

 private:
  friend void RelayoutAll(ScreenState* rc);
  std::function<void(ScreenState*)> fn_;
  Relayout* below_;
};

// A rectangle saved before the last size change was put back: what it covered is painted again
// by the open screens at the next key wait instead.
void RequestRepaint();

// Takes a size change (or a repaint asked for) and lays every open screen out again; while the
// terminal is too small for the screens, waits until it grows (keys typed meanwhile are
// dropped: the user could not see what they did). True when the screen was laid out again.
bool CheckResize(ScreenState* rc);
// Every open screen laid out again for the size the console has now.
void RelayoutAll(ScreenState* rc);
