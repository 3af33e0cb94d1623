// The analysis of all the logs of a start, in their order.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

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
// allocation can be made to fail, and joined in their order: the boards, the articles and the
// progress output are those of one log after another. Stops at the first log that fails: 0, or
// its code.
int AnalyseLogs(BoardList* boards, std::vector<const char*>* logFiles, const std::vector<LogJob>& jobs,
                bool announce);
