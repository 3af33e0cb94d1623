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
#include "screen/screen_state.h"

struct Menu;

// ReaderContext::flags (the bits the screens read are in screen_state.h, those the analysis
// reads in model/records.h)
constexpr uint16_t FlagNoNextBoard = 0x0008;
constexpr uint16_t FlagPrintList = 0x0080;

// Banner texts.
inline constexpr const char HostName[] = "ＺＮＢ";
inline constexpr const char MachineName[] = "ＤＯＳ／Ｖ";
inline constexpr const char VersionText[] = "４.７８";

struct ReaderContext : ScreenState, BoardList {
  int scrollLines = 23;
  int boardMenuDepth = 0;  // open board menus: 0 none, 1 the top level, 2 the popup over a tree or viewer
  Board* currentBoard = nullptr;
  Article* currentArticle = nullptr;
  AttentionNode* attentionList = nullptr;
  con::TextInfo startTextInfo{};
  SavedArea startScreen{};
  bool startScreenSaved = false;
  std::vector<const char*> logFiles;  // no fixed limit

  // Paths and commands are bytes for the operating system and are never cut; the texts
  // (quotePrompt, userHandle) are Shift-JIS.
  std::string editorPath;
  std::string pagerPath;
  std::string responsePath;
  std::string printCommand;
  std::string savePath;
  std::string quotePrompt;
  std::string userHandle;
  // --editor-sjis or REVUVA_EDITOR_SJIS: the editor and the pager get the Shift-JIS files
  // themselves, with the command lines of old.
  bool editorShiftJis = false;

  int resumeTime[6] = {};
  int resumeArticle = 0;
  std::string resumeBoard;
};

// A reader operation as a menu action: the menu engine hands back the state it was given, which
// is always the reader's context once the reader runs.
template <int (*Operation)(ReaderContext*)>
int ReaderAction(ScreenState* state) {
  return Operation(static_cast<ReaderContext*>(state));
}
