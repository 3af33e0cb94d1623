// What the first bytes of a log say of it, found where the analysis reads them: text as the host
// sends it, a file that is no text, or a log some tool converted to UTF-8 on the way.
#pragma once
#include <string_view>

enum class LogStart { Text, NotText, Utf8 };

// From the first bytes of a log (up to a few KB; the last character may be cut).
LogStart ClassifyLogStart(std::string_view head);
