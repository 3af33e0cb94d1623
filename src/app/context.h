// The reader's context: settings from the command line and the environment, the boards, and the
// position of the screens. One exists per run; screens and output files take it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/records.h"
#include "screen/console.h"
#include "screen/panes.h"

struct Menu;
class BoardIndex;

// ReaderContext::flags
constexpr uint16_t FlagBossCommand = 0x0001;
constexpr uint16_t FlagBossFile = 0x0002;
constexpr uint16_t FlagVerbose = 0x0004;
constexpr uint16_t FlagNoNextBoard = 0x0008;
constexpr uint16_t FlagResume = 0x0010;
constexpr uint16_t FlagAttention = 0x0040;
constexpr uint16_t FlagPrintList = 0x0080;
constexpr uint16_t FlagDebug = 0x8000;

// Banner texts.
inline constexpr const char HostName[] = "ＺＮＢ";
inline constexpr const char MachineName[] = "ＤＯＳ／Ｖ";
inline constexpr const char VersionText[] = "４.７８";

struct ReaderContext {
  uint16_t flags = 0;
  int screenRows = 25;
  int screenCols = 80;
  int menuTop = 2;
  int menuLeft = 10;
  int shutterTime = 300;  // seconds; -1 never
  int scrollLines = 23;
  uint16_t lastKey = 0;
  void* selectedData = nullptr;
  Board* firstBoard = nullptr;
  Board* lastBoard = nullptr;
  // The boards by name, for the analysis (log/board_index.h); made on first use.
  std::shared_ptr<BoardIndex> boardIndex;
  Board* currentBoard = nullptr;
  Article* currentArticle = nullptr;
  Menu* currentMenu = nullptr;
  AttentionNode* attentionList = nullptr;
  con::TextInfo startTextInfo{};
  SavedArea startScreen{};
  bool startScreenSaved = false;
  std::vector<const char*> logFiles;  // no fixed limit

  // Paths and commands are bytes for the operating system and are never cut; the texts
  // (helpTitle, quotePrompt, userHandle) are Shift-JIS.
  std::string editorPath;
  std::string pagerPath;
  std::string responsePath;
  std::string bossCommand;
  std::string shutterCommand;  // "\x7f": none, the built-in animation runs
  std::string printCommand;
  std::string savePath;
  std::string helpTitle;
  std::string quotePrompt;
  std::string userHandle;

  int resumeTime[6] = {};
  int resumeArticle = 0;
  std::string resumeBoard;
};

// True when the shutter command holds no command.
inline bool NoShutterCommand(const ReaderContext* rc) {
  return rc->shutterCommand.empty() || static_cast<unsigned char>(rc->shutterCommand[0]) == 0x7F;
}
