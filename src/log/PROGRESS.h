// The progress output of the analysis, sorting and chaining: Shift-JIS text gathered and written
// in large pieces (one write per article number would cost more than the analysis itself).
#pragma once
#include <string_view>

namespace progress {

bool On();
void Put(std::string_view cp932);
void Putf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// A path as the system gave it (already in the locale's character set).
void PutLocal(const char* path);
// Text from a log shown on the terminal: control bytes (a log can hold ESC) as '?'.
void PutShown(std::string_view cp932);
// Writes out what was gathered; before every error report and at the end of each step.
void Flush();

}  // namespace progress
