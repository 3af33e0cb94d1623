// The logs the analysis read, each kept once for as long as the program runs: the records of its
// articles point to it instead of each holding its name and size.
#pragma once
#include <cstdint>

#include "model/records.h"

namespace logfiles {

// The log named `path` (the command-line argument itself, which outlives the records) as it was
// found to be `size` bytes long: the same one for every stretch of a log analysed apart. Any thread.
const LogFile* Keep(const char* path, int64_t size);

}  // namespace logfiles
