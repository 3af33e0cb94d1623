// Log scanning: one log file at a time into the shared board list.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "log/progress.h"

struct Article;
struct AttentionNode;
struct Board;
struct BoardList;

// What a log is analysed with: the options in effect where it was named.
struct ScanSettings {
  uint16_t flags = 0;  // FlagVerbose, FlagAttention, FlagDebug
  const AttentionNode* attentionList = nullptr;
};

// 0 when the log was read to its end; else the start-up code (251, 253, 245, 244, 243, 254).
int ScanLog(BoardList* boards, const ScanSettings& settings, const char* name);
// The board of that name, appended to the board list when new; NULL when memory ran out.
Board* FindOrAddBoard(const std::string& name, BoardList* boards);
int AppendArticle(Article** head, Article** tail, const Article& tmpl);
// Unlinks the article (model/record_lists) and gives its record back to the pool.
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
  enum Kind { Probe, FreeNumber };
  struct Event {
    Kind kind;
    Board* board;    // the log's own board
    Article* article;  // FreeNumber: the visit, whose progress number is printed then
    int32_t number;  // Probe: a number the log had not shown before, and its line
    int64_t lineNo;
  };
  std::vector<Event> events;  // each marked at its place in the captured progress
  bool reported = false;      // something would have been reported: analyse the log as usual
};
// ScanLog with the progress of this thread captured, the events recorded, records made in an
// arena of their own.
int ScanLogApart(BoardList* boards, const ScanSettings& settings, const char* name, LogEvents* events,
                 progress::Capture* capture);
// The progress the analysis prints for an article, and for a number shown again.
void PrintArticleNumber(const Article* a, uint16_t flags);
void PrintDuplicate(const char* name, int64_t lineNo, int32_t number);

// Progress output (numbers, -v lines, colours) on standard output; off for --list.
void SetAnalysisProgress(bool on);
// The same progress on standard error (--list -v, whose standard output is the listing).
void SetAnalysisProgressToStderr();
bool AnalysisProgress();
