// The records every part of the reader shares: the one ReaderContext, the board and article
// control blocks, and the attention strings.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "screen/CONSOLE.h"
#include "screen/WINDOW.h"

struct ACB;
struct BCB;
struct MenuDescriptor;

// ReaderContext::flags
constexpr uint16_t FlagBossCommand = 0x0001;
constexpr uint16_t FlagBossFile = 0x0002;
constexpr uint16_t FlagVerbose = 0x0004;
constexpr uint16_t FlagNoNextBoard = 0x0008;
constexpr uint16_t FlagResume = 0x0010;
constexpr uint16_t FlagAttention = 0x0040;
constexpr uint16_t FlagPrintList = 0x0080;
constexpr uint16_t FlagDebug = 0x8000;

// BCB::flags
constexpr uint16_t BoardMail = 0x0001;
constexpr uint16_t BoardFreePost = 0x0002;
constexpr uint16_t BoardMarked = 0x0004;

// ACB::flags
constexpr uint16_t ArticleRead = 0x0001;
constexpr uint16_t ArticleChainSpare = 0x0002;  // cleared by the chainer, no other use
constexpr uint16_t ArticleMarked = 0x0004;
constexpr uint16_t ArticleInTree = 0x0008;
constexpr uint16_t ArticleRoot = 0x0010;
constexpr uint16_t ArticleAttention = 0x0040;
constexpr uint16_t ArticlePrinted = 0x0080;

// Names of the two boards that are not numbered; a board is identified by its name, byte for byte.
inline constexpr const char MailBoardName[] = "《 電子メール 》";
inline constexpr const char FreeBoardName[] = "《 気軽な伝言板 》";

// Banner texts.
inline constexpr const char HostName[] = "ＺＮＢ";
inline constexpr const char MachineName[] = "ＤＯＳ／Ｖ";
inline constexpr const char VersionText[] = "４.７８";

struct AttentionNode {
  AttentionNode* next = nullptr;
  std::string text;  // Shift-JIS
};

// An article holds no text: it records where its text lies in its log. The fields the sorting,
// chaining and walking of a board read come first, in one cache line.
struct ACB {
  ACB* next = nullptr;
  ACB* prev = nullptr;
  ACB* threadNext = nullptr;
  ACB* threadPrev = nullptr;
  int32_t number = 0;         // kept as read: mail IDs run to five digits
  int32_t parentNumber = -1;  // -1: answers none
  uint32_t length = 0;        // bytes of text from offset; never cut to 16 bits
  int32_t lineNo = 0;         // real line number (from 1) where an editor opens the article
  uint16_t flags = 0;
  int64_t offset = 0;   // of the header line in logFile
  BCB* board = nullptr;
  const char* logFile = nullptr;  // the command-line argument itself
  int64_t logSize = 0;            // size of logFile when analysed
  // Shift-JIS. The analysis keeps the texts beside the record (log/ACBPOOL); a record made
  // otherwise views texts that its maker keeps alive as long as the record.
  std::string_view writer;
  std::string_view title;
};

struct BCB {
  BCB* next = nullptr;
  BCB* prev = nullptr;
  ACB* firstArticle = nullptr;
  ACB* lastArticle = nullptr;
  int32_t articleCount = 0;
  uint16_t flags = 0;
  std::string name;  // "#%02d %s", or one of the two names above
};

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
  BCB* firstBoard = nullptr;
  BCB* lastBoard = nullptr;
  BCB* currentBoard = nullptr;
  ACB* currentArticle = nullptr;
  MenuDescriptor* currentMenu = nullptr;
  AttentionNode* attentionList = nullptr;
  con::TextInfo startTextInfo{};
  WindowSave startScreen{};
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
