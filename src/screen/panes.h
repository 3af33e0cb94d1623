// Saved screen rectangles, frames and the two message panes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct ScreenState;

struct SavedArea {
  int top = 0, left = 0, bottom = 0, right = 0;  // absolute, 1-based
  int32_t size = 0;                              // bytes of the copy
  std::vector<uint8_t> cells;                    // 2 bytes per cell, row by row
  // The column right of the rectangle: a double-byte character that the rectangle's right edge
  // cuts loses its second byte when the first is written over, and gets it back on restoring.
  std::vector<uint8_t> edge;
  std::vector<uint32_t> logControls;  // con::logControlsIn of the rectangle
  int generation = 0;                 // the screen generation it was saved in (see con::takeResize)
};

int SaveWindow(ScreenState* rc, SavedArea* ws);       // 0, or -1 (after its pane)
int SaveWholeScreen(ScreenState* rc, SavedArea* ws);  // SaveWindow of the whole screen
// 0, or -1 (the copy stays). A copy from before the last size change is not put back: the open
// screens paint what it covered again at the next key wait.
int RestoreWindow(SavedArea* ws);
void MakeBorder(int top, int left, int bottom, int right, const char* title, const char* footer);
void ErrorPane(ScreenState* rc, const char* message);
// "name : why" in the error pane, the name (a path or command line in the system's bytes) shown
// in the screen's characters; FileErrorPane gives the system's text for err as the why.
void NamedErrorPane(ScreenState* rc, const std::string& name, const std::string& why);
void FileErrorPane(ScreenState* rc, const std::string& name, int err);
void InformPane(ScreenState* rc, const char* message);
