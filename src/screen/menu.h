// The selection menu that runs every list of the reader.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "screen/panes.h"

struct ScreenState;

constexpr uint16_t MenuFullScreen = 1;
constexpr uint16_t MenuDisplayOnly = 2;
constexpr uint16_t LineRepaint = 1;
constexpr uint16_t LineCentred = 2;

using MenuAction = int (*)(ScreenState*);

// Which list a menu is, for whoever asks what is open (an upload started from the board menu
// writes to the board chosen there, for example).
enum class MenuKind : uint8_t { List, BoardMenu, ThreadTree, JumpList, PrintRun, YesNo, Help };

struct MenuKey {
  uint8_t key;  // a character code; letters in upper case
  MenuAction action;
};

struct HelpText {
  int count;  // negative: no help for this screen
  const char* const* lines;
};

struct MenuLine {
  MenuLine* next = nullptr;
  MenuLine* prev = nullptr;
  uint16_t flags = 0;
  uint8_t fg = 15;
  uint8_t bg = 0;
  std::string text;  // Shift-JIS
  int keyCount = 0;
  const MenuKey* keys = nullptr;
  void* data = nullptr;
};

struct Menu {
  MenuKind kind = MenuKind::List;
  uint16_t flags = 0;
  int lineCount = 0;
  int top = 0, left = 0, height = 0, width = 0;
  int cursorRow = 0;
  int shownRow = -1;
  int scrollOffset = 0;
  int startIndex = 0;
  int titleAttr = 0x30;
  const char* title = nullptr;
  const char* footer = nullptr;
  MenuAction refresh = nullptr;
  MenuAction afterAction = nullptr;
  const HelpText* help = nullptr;
  // After a size change (rc->screenRows and screenCols are the new size): a framed menu sets its
  // top, left, height and width again, a full-screen one its title. Without it a framed menu
  // keeps its place, moved inside the screen when it no longer fits.
  std::function<void(ScreenState*, Menu*)> relayout;
  MenuLine* firstLine = nullptr;
  MenuLine* currentLine = nullptr;
  MenuLine* shownLine = nullptr;
  SavedArea saved;
};

// What an action tells the engine: MenuStays keeps the menu open, anything else closes it.
constexpr int MenuStays = 0;
// The menu's result: the index of the line chosen, or MenuCancelled (Esc, a key without action,
// a resume replay unwinding, or no room to save the screen).
constexpr int MenuCancelled = -1;
int RunMenu(ScreenState* rc, Menu* md);
void PaintMenuRow(Menu* md, MenuLine* line, int row, int attr);

// Yes/no question: 1 yes, 0 no; null texts take the defaults.
int AskYesNo(ScreenState* rc, const char* question, const char* yesText, const char* noText);
