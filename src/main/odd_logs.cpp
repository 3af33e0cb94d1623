// The start-up check of odd logs: no article, not text, or UTF-8.
#include "main/odd_logs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

#include "app/context.h"
#include "log/analyse_logs.h"
#include "log/log_scanner.h"
#include "platform/cpus.h"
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
// bells, backspaces, form feeds and the end-of-file mark are usual there).
bool OddControl(unsigned char c) {
  if (c == 0x7F) return true;
  if (c >= 0x20) return false;
  switch (c) {
    case '\t':
    case '\n':
    case '\r':
    case '\f':
    case '\b':
    case '\a':
    case 0x1B:
    case 0x1A:
    case 0x0E:
    case 0x0F:
      return false;
    default:
      return true;
  }
}

}  // namespace

OddLog ClassifyLog(std::string_view head, long articles) {
  // Shift-JIS text is next to never valid UTF-8 (its lead bytes 0x81-0x9F cannot begin a UTF-8
  // character), and a Japanese text in UTF-8 is made of three-byte characters, some of whose
  // bytes a Shift-JIS reading would still take for pairs: either tells.
  const size_t longest = Utf8Longest(head);
  if (longest >= 3 || (longest == 2 && !ShiftJisShape(head))) return OddLog::Utf8;
  size_t odd = 0;
  for (char c : head) odd += OddControl(static_cast<unsigned char>(c));
  // A few stray bytes are line noise; a tenth of the file is no text.
  if (!head.empty() && odd * 10 > head.size()) return OddLog::NotText;
  if (articles == 0) return OddLog::NoArticle;
  return OddLog::None;
}

std::string OddLogWarning(const char* name, OddLog kind) {
  std::string shown = text::ForDisplay(name);
  switch (kind) {
    case OddLog::None:
      return "";
    case OddLog::NotText:
      return text::Format("%s: 警告: テキストのログではないようです\n", shown.c_str());
    case OddLog::Utf8:
      return text::Format(
          "%s: 警告: UTF-8 のログです。シフトJISに変換して下さい (iconv -f UTF-8 -t CP932 %s > %s.sjis)\n",
          shown.c_str(), shown.c_str(), shown.c_str());
    case OddLog::NoArticle:
      return text::Format("%s: 警告: 記事が一つもありません\n", shown.c_str());
  }
  return "";
}

void WarnOfOddLogs(const ReaderContext* rc, const std::vector<LogJob>& jobs,
                   const std::vector<std::optional<std::string>>& firstBytes) {
  // Only whether a log has an article matters: the walk ends once every log has one, and the
  // articles of one log mostly follow each other, so a log just seen is not looked up again.
  std::unordered_map<const char*, long> articles;
  for (const LogJob& job : jobs) articles[job.name] = 0;
  size_t without = articles.size();
  const char* seen = nullptr;
  for (const Board* b = rc->firstBoard; b && without > 0; b = b->next)
    for (const Article* a = b->firstArticle; a && without > 0; a = a->next) {
      if (a->logFile == seen) continue;
      seen = a->logFile;
      auto it = articles.find(a->logFile);
      if (it != articles.end() && it->second++ == 0) --without;
    }
  // Each log's start is looked at on a few threads (a year of logs is a thousand of them); the
  // warnings are written in the logs' order.
  std::vector<OddLog> kinds(jobs.size(), OddLog::None);
  std::atomic<size_t> next{0};
  auto classify = [&] {
    for (size_t i; (i = next++) < jobs.size();) {
      const LogJob& job = jobs[i];
      const bool kept = i < firstBytes.size() && firstBytes[i];
      std::string head = kept ? *firstBytes[i] : std::string();
      // Only a regular file is opened again: a FIFO would wait for a writer, and what it gave is
      // gone.
      struct stat st;
      if (!kept && stat(job.name, &st) == 0 && S_ISREG(st.st_mode)) {
        int fd = open(job.name, O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
          head.resize(kLogHeadBytes);
          ssize_t n = read(fd, head.data(), head.size());
          head.resize(n > 0 ? static_cast<size_t>(n) : 0);
          close(fd);
        }
      }
      kinds[i] = ClassifyLog(head, articles.at(job.name));
    }
  };
  std::vector<std::thread> threads;
  for (unsigned k = cpus::Helpers(jobs.size() / 64, 8); k > 0; --k) {
    try {
      threads.emplace_back(classify);
    } catch (const std::system_error&) {
      break;
    }
  }
  classify();
  for (std::thread& t : threads) t.join();
  for (size_t i = 0; i < jobs.size(); ++i) {
    std::string line = OddLogWarning(jobs[i].name, kinds[i]);
    if (!line.empty()) text::Err(line);
  }
}
