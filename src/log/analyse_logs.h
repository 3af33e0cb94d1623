// The analysis of all the logs of a start, in their order.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "log/log_start.h"

struct BoardList;

// A log to analyse, with the options in effect where it was named.
struct LogJob {
  const char* name;
  uint16_t flags;
  std::vector<std::string> attention;  // Shift-JIS
};

// Analyses the logs in their order, each as ScanLog does with the job's options, naming each on
// standard output first when `announce` and adding each log reached to `logFiles`. Several logs
// are analysed at once on threads of their own when more than one processor may be used and no
// allocation can be made to fail, a big log in stretches, and joined in their order: the boards,
// the articles and the progress output are those of one log after another. The boards' number
// indexes are kept from one log to the next. Stops at the first log that fails: 0, or its code.
// When `starts` is given, it gets an entry for each job: what the start of each log analysed is
// (log/log_start.h), found from its first bytes while the analysis has it open (a file that is not
// regular is taken for text: its bytes are not looked at).
int AnalyseLogs(BoardList* boards, std::vector<const char*>* logFiles, const std::vector<LogJob>& jobs,
                bool announce, std::vector<std::optional<LogStart>>* starts = nullptr);
// A log of `from` bytes or more is analysed on several threads, in stretches of about `stretch`
// bytes, when threads are used (0, 0: a few MB, the usual sizes; tests split small logs).
void SetSplitSizes(int64_t from, int64_t stretch);
// How the big logs of the last AnalyseLogs went (tests): stretches joined, stretches analysed
// again because they began inside a stretch the analysis passes over, stretches from which the
// analysis went on in the usual way (the one before did not end as assumed), and logs that ended
// before their last stretch.
struct SplitCounts {
  long joined = 0, again = 0, asUsual = 0, endedEarly = 0;
};
SplitCounts LastSplitCounts();
