/*
 * Gathers text in one shared buffer and passes it to text::Out once 64 KB are held or Flush is
 * called; while switched off, the Put functions drop their input.
 */
#include "log/PROGRESS.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "log/ONEFILE.h"
#include "platform/TEXT.h"

namespace {
bool g_on = true;
std::string g_buf;
constexpr size_t kFlushAt = 1 << 16;
}  // namespace

void SetAnalysisProgress(bool on) {
  progress::Flush();
  g_on = on;
}
bool AnalysisProgress() { return g_on; }

namespace progress {

bool On() { return g_on; }

void Put(std::string_view s) {
  if (!g_on) return;
  g_buf.append(s);
  if (g_buf.size() >= kFlushAt) Flush();
}

void Putf(const char* fmt, ...) {
  if (!g_on) return;
  va_list ap;
  va_start(ap, fmt);
  char small[256];
  va_list copy;
  // The first vsnprintf uses up its list, so `ap` is kept fresh for formatting again when the
  // result is 256 bytes or longer.
  va_copy(copy, ap);
  int n = vsnprintf(small, sizeof small, fmt, copy);
  va_end(copy);
  if (n >= 0 && static_cast<size_t>(n) < sizeof small) Put(std::string_view(small, static_cast<size_t>(n)));
  else if (n >= 0) Put(text::VFormat(fmt, ap));
  va_end(ap);
}

void PutLocal(const char* path) {
  if (!g_on) return;
  // The path bypasses the buffer, so what was gathered goes out first to keep the order.
  Flush();
  text::OutLocal(path);
}

void PutShown(std::string_view s) {
  if (!g_on) return;
  for (char c : s) {
    unsigned char u = static_cast<unsigned char>(c);
    g_buf += (u < 0x20 || u == 0x7F) ? '?' : c;
  }
  if (g_buf.size() >= kFlushAt) Flush();
}

void Flush() {
  if (g_buf.empty()) return;
  std::string s;
  s.swap(g_buf);
  text::Out(s);
  text::FlushOut();
}

}  // namespace progress
