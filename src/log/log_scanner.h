// Log scanning: one log file at a time into the shared board list.
#pragma once
#include <cstdint>
#include <string>
#include <vector>


struct Article;
struct AttentionNode;
struct Board;
struct BoardList;
class BoardNumbers;

// What a log is analysed with: the options in effect where it was named.
struct ScanSettings {
  uint16_t flags = 0;  // FlagVerbose, FlagAttention, FlagDebug
  const AttentionNode* attentionList = nullptr;
};

// 0 when the log was read to its end; else the start-up code (251, 253, 245, 244, 243, 254).
int ScanLog(BoardList* boards, const ScanSettings& settings, const char* name);
// The same with the boards' number indexes kept by the caller from one log to the next (the
// boards must change only through them).
int ScanLog(BoardList* boards, const ScanSettings& settings, const char* name, BoardNumbers* numbers);
// The board of that name, appended to the board list when new; NULL when memory ran out.
Board* FindOrAddBoard(const std::string& name, BoardList* boards);
int AppendArticle(Article** head, Article** tail, const Article& tmpl);
void RemoveArticle(Article** head, Article** tail, Article* article);
// Deletes every board and its articles; the list ends up empty.
void FreeBoards(BoardList* boards);
// The same for a process about to end: the boards are deleted, the article records are left to
// go with the process (visiting each of them to give it back costs more than listing some boards).
void DropBoards(BoardList* boards);

// For analysing several logs at once (log/analyse_logs): a log analysed apart, into boards of its
// own, leaves what depends on the logs before it to be settled when its articles join the
// reader's boards in the logs' order.
struct LogEvents {
  enum Kind {
    Probe,     // a number the log had not shown before: a log before may hold it
    Duplicate  // a number the log showed before
  };
  struct Event {
    Kind kind;
    Board* board;  // the log's own board
    int32_t number, lineNo;
  };
  std::vector<Event> events;  // in the order of the log
  bool reported = false;      // something would have been reported: analyse the log as usual
};
// ScanLog printing nothing, with the events recorded and records made in an arena of their own.
int ScanLogApart(BoardList* boards, const ScanSettings& settings, const char* name, LogEvents* events);

// Progress output (numbers, -v lines, colours) on standard output; off for --list.
void SetAnalysisProgress(bool on);
bool AnalysisProgress();
