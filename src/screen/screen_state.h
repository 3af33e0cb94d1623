// What the screen layer reads and sets of the running program: the screen's size, where lists
// open, the open menu and its last key, the line chosen, and the shutter and boss settings.
// The reader's context derives from it, so every screen call takes the context as it is.
#pragma once
#include <cstdint>
#include <string>

struct Menu;

// ScreenState::flags bits the screen layer reads; the reader keeps its own bits in the same word.
constexpr uint16_t FlagBossCommand = 0x0001;  // the boss key runs bossCommand
constexpr uint16_t FlagBossFile = 0x0002;     // the boss key shows the file bossCommand names
constexpr uint16_t FlagResume = 0x0010;       // replaying a resume file: menus take Enter by themselves

struct ScreenState {
  uint16_t flags = 0;
  int screenRows = 25;
  int screenCols = 80;
  int menuTop = 2;  // where a list opens
  int menuLeft = 10;
  int shutterTime = 300;         // idle seconds before the screen shutter; -1 never
  uint16_t lastKey = 0;          // the key that ended the last menu
  void* selectedData = nullptr;  // MenuLine::data of the line chosen last
  Menu* currentMenu = nullptr;

  std::string bossCommand;     // a command, or a file to show (FlagBossFile)
  std::string shutterCommand;  // "\x7f": none, the built-in animation runs
  std::string helpTitle;       // Shift-JIS
};

// True when the shutter command holds no command.
inline bool NoShutterCommand(const ScreenState* s) {
  return s->shutterCommand.empty() || static_cast<unsigned char>(s->shutterCommand[0]) == 0x7F;
}
