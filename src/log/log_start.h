// What the first bytes of a log say of it, found where the analysis reads them: text as the host
// sends it, a file that is no text, or a log some tool converted to UTF-8 on the way.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

enum class LogStart { Text, NotText, Utf8 };

// How much of a log's start is looked at.
constexpr size_t kLogHeadBytes = 4096;

// The first kLogHeadBytes bytes of the open file (fewer when it is shorter; none when it cannot be
// read), read where they lie: the file's offset does not move.
std::string ReadLogStart(int fd);

// From the first bytes of a log (up to a few KB; the last character may be cut).
LogStart ClassifyLogStart(std::string_view head);
