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
  uint16_t flags = 0;  // FlagVerbose (progress), FlagAttention (with attentionList)
  const AttentionNode* attentionList = nullptr;
  // When set, a regular file's first bytes (ReadLogStart) are put there while the log is open (for
  // the start-up check of odd logs, which would otherwise open every log again).
  std::string* firstBytes = nullptr;
};

// 0 when the log was read to its end; else the start-up code of model/exit_status.h after its
// report (NoBoardSpace, CannotOpen, CannotMeasure, NegativeSize, CannotRewind, NoTerminal).
int ScanLog(BoardList* boards, const ScanSettings& settings, const char* name);
// The same with the boards' number indexes kept by the caller from one log to the next (the
// boards must change only through them).
int ScanLog(BoardList* boards, const ScanSettings& settings, const char* name, BoardNumbers* numbers);
// The board of that name, appended to the board list when new; NULL when memory ran out.
Board* FindOrAddBoard(const std::string& name, BoardList* boards);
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
  enum Kind {
    Probe,     // a number the log had not shown before: a log before may hold it
    Duplicate  // a number the log showed before
  };
  struct Event {
    Kind kind;
    uint32_t boardSlot;  // the board's place in `boards`, set when the scan ends well
    Board* board;        // the log's own board
    int32_t number;
    int64_t lineNo;
    // Probe: the log's article of that number at the end of its analysis (NULL: none), so that
    // joining indexes it without reading its record.
    Article* article = nullptr;
  };
  std::vector<Event> events;  // in the order of the log
  // The log's boards in the order of its list, once the scan ended well: whoever joins the log
  // finds an event's board here by its slot, and fetches the boards ahead as it goes.
  std::vector<Board*> boards;
  bool reported = false;  // something would have been reported: analyse the log as usual
};
// ScanLog printing nothing, with the events recorded and records made in an arena of their own.
int ScanLogApart(BoardList* boards, const ScanSettings& settings, const char* name, LogEvents* events);

// A stretch of a big log analysed apart. It begins with a channel-mark line ("*CH" and digits)
// and ends with the next stretch's first line: that line closes whatever section is open, so the
// next stretch can begin as the analysis of the whole log would be there, which what the scan
// finds on that line tells.
struct LogPart {
  int64_t from = 0, to = 0;    // the bytes [from, to) of the log
  int64_t logSize = 0;         // of the whole log, found when it was split
  int64_t boundary = -1;       // start of the stretch's last line, the next one's first; -1: none
  bool startIgnoring = false;  // begins inside a stretch the analysis passes over ("ENTER (")
  int64_t linesBefore = 0;     // lines of the log before it, when known
  // Analysed apart: added to the line number of every article it makes, marking the article as
  // the stretch's until the lines before it are known (the joining thread then need not visit it).
  int64_t lineTag = 0;
  bool continues = false;  // the log's analysis goes on: its count of duplicates too
  // Found by the scan:
  bool reached = false;        // the line at `boundary` was read (the log did not end before it)
  bool synced = false;         // and it closed what was open: the next stretch begins as assumed
  bool ignoring = false;       // or it was passed over: the next stretch begins ignoring
  int64_t boundaryLineNo = 0;  // its line number counted from the stretch's start
};
// A stretch analysed as ScanLogApart analyses a log; line numbers count from the stretch's start.
int ScanPartApart(BoardList* boards, const ScanSettings& settings, const char* name, LogPart* part,
                  LogEvents* events);
// The analysis of a log going on from a stretch's start, into the reader's boards as ScanLog.
int ScanPart(BoardList* boards, const ScanSettings& settings, const char* name, BoardNumbers* numbers,
             LogPart* part);
// Whether the line at `p` (up to `e`) is a channel mark, a point a log may be split at.
bool IsChannelMarkLine(const char* p, const char* e);

// Progress output (numbers, -v lines, colours) on standard output; off for --list.
void SetAnalysisProgress(bool on);
// The same progress on standard error (--list -v, whose standard output is the listing).
void SetAnalysisProgressToStderr();
bool AnalysisProgress();
