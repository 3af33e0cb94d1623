// Logs that are not what the reader expects say so at start-up, and the reader goes on: one with
// no article, a file that is not text, a log in UTF-8.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "log/log_start.h"

struct ReaderContext;
struct LogJob;

enum class OddLog { None, NotText, Utf8, NoArticle };

// From what the start of a log is and the number of articles its analysis found.
OddLog OddLogOf(LogStart start, long articles);
// The same from the first bytes of a log (up to a few KB; the last character may be cut).
OddLog ClassifyLog(std::string_view head, long articles);

// The warning line for a log, in Shift-JIS around the name (bytes of the system); "" for None.
std::string OddLogWarning(const char* name, OddLog kind);

// Looks at each analysed log and writes a warning line on stderr for each odd one. `starts` holds
// what the analysis found of each job's start (AnalyseLogs); a job without is read again.
void WarnOfOddLogs(const ReaderContext* rc, const std::vector<LogJob>& jobs,
                   const std::vector<std::optional<LogStart>>& starts);
