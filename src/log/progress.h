// The progress output of the analysis, sorting and chaining: a status line redrawn in place at
// most every ~50 ms with the latest article, and the few lines that stay (the duplicates of a log
// in a summary, or one by one with -v). Printing every number as it went by cost more than the
// analysis itself, and the terminal parsing it held up the start.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

struct Article;

namespace progress {

// Lines that stay on the screen (the status line is cleared first). Shift-JIS text.
void Put(std::string_view cp932);
// A path as the system gave it (already in the locale's character set).
void PutLocal(const char* path);
// Writes out what was gathered; before every error report and at the end of each step.
void Flush();
// The same when nothing was written for the status line's interval: many small logs each name
// themselves, and a write for each would cost more than their analysis.
void FlushSoon();

// Whether a status line may be drawn at all (progress on, an interval set): the analysis asks
// for one with every article, and without a terminal the call itself was the cost.
extern bool g_statusMayDraw;
void StatusOfArticle(const Article* a, uint16_t flags);

// The status line. Each call is cheap: it is drawn only when the last drawing is old enough.
// An article just appended (its board, its number, with FlagVerbose its writer and title too).
inline void Status(const Article* a, uint16_t flags) {
  if (g_statusMayDraw) StatusOfArticle(a, flags);
}
// A step of a board's: "name : what".
void Status(std::string_view boardName, std::string_view what);
// Whether the status line is drawn on a terminal. A step that lists every article it goes by
// (the restore of a resume file) shows the latest there instead; into a file the list costs little
// and stays.
bool StatusOnTerminal();
// A step begins: its first status line is drawn as soon as one is asked for, not an interval after
// the last step's.
void StatusFromNow();
// Takes the status line off the screen (before a line that stays, an error, the end of a step).
void ClearStatus();
// How long a drawing stands before the next: a negative value never draws (tests compare
// outputs that must not depend on time), 0 draws at every call. The default is 50 ms.
void SetStatusInterval(int64_t ms);

// The progress goes to a screen that keeps nothing scrolled off it (the interface's alternate
// screen): of the lines gathered between two drawings only those the screen can still show are
// sent. A year of logs names each log and sums up its duplicates, two lines a log, and the
// terminal took longer to scroll them by than the analysis took.
void ShowOnScreenWithoutScrollback(bool on);

// An analysis begins and ends (AnalyseLogs): in between, where stderr is the terminal stdout is,
// the lines for stderr go out with stdout's, written at the status line's pace (a year of logs
// wrote two lines a log, each on its own, and the joining thread waited for the terminal).
void BeginAnalysis();
void EndAnalysis();

// The duplicates of one log: counted, listed one by one with FlagVerbose, summed up at its end,
// on stderr (kept to be shown again after the full-screen interface).
void BeginLog();
void Duplicate(const char* name, int64_t lineNo, int32_t number, uint16_t flags);
void EndLog(const char* name);

// The calling thread prints nothing while this lives (a log analysed on a thread of its own:
// whoever joins it prints what counts).
class Quiet {
 public:
  Quiet();
  ~Quiet();
  Quiet(const Quiet&) = delete;
  Quiet& operator=(const Quiet&) = delete;

 private:
  bool before_;
};

}  // namespace progress
