// Classifying the start of a log: Shift-JIS text, no text, or UTF-8.
#include "log/log_start.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>

#include "platform/sjis.h"
#include "platform/text.h"

namespace {

// Valid UTF-8 holding at least one character beyond ASCII (a character cut by the end of the
// head counts as valid): the longest sequence found, 1 for plain ASCII, 0 when not UTF-8.
size_t Utf8Longest(std::string_view s) {
  size_t longest = 1;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t len = text::Utf8Length(c);
    if (len == 0) return 0;
    for (size_t k = 1; k < len; ++k) {
      if (i + k >= s.size()) return std::max(longest, len);
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
    }
    longest = std::max(longest, len);
    i += len;
  }
  return longest;
}

bool ShiftJisShape(std::string_view s) {
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (sjis::IsLead(c)) {
      if (i + 1 == s.size()) return true;  // cut by the end of the head
      unsigned char t = static_cast<unsigned char>(s[++i]);
      if (!sjis::IsTrail(t)) return false;
    } else if (c == 0x80 || c == 0xA0 || c >= 0xFD) {
      return false;
    }
  }
  return true;
}

// Control bytes a capture of a terminal session does not hold in numbers (escape sequences,
// bells, backspaces, form feeds and the end-of-file mark are usual there), as a table: the count
// runs over the first 4 KB of every log, a year of them at a start.
struct OddControls {
  unsigned char odd[256] = {};
  constexpr OddControls() {
    for (int c = 0; c < 0x20; ++c) odd[c] = 1;
    for (unsigned char usual : {'\t', '\n', '\r', '\f', '\b', '\a', '\x1b', '\x1a', '\x0e', '\x0f'})
      odd[usual] = 0;
    odd[0x7F] = 1;
  }
};
constexpr OddControls kOddControls;

}  // namespace

LogStart ClassifyLogStart(std::string_view head) {
  // Shift-JIS text is next to never valid UTF-8 (its lead bytes 0x81-0x9F cannot begin a UTF-8
  // character), and a Japanese text in UTF-8 is made of three-byte characters, some of whose
  // bytes a Shift-JIS reading would still take for pairs: either tells.
  const size_t longest = Utf8Longest(head);
  if (longest >= 3 || (longest == 2 && !ShiftJisShape(head))) return LogStart::Utf8;
  size_t odd = 0;
  for (char c : head) odd += kOddControls.odd[static_cast<unsigned char>(c)];
  // A few stray bytes are line noise; a tenth of the file is no text.
  if (!head.empty() && odd * 10 > head.size()) return LogStart::NotText;
  return LogStart::Text;
}

std::string ReadLogStart(int fd) {
  std::string head(kLogHeadBytes, '\0');
  size_t got = 0;
  while (got < head.size()) {
    ssize_t n = pread(fd, head.data() + got, head.size() - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  head.resize(got);
  return head;
}
