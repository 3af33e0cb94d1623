// The analysis' progress output: gathered, written in large pieces, and replayed in log order for
// logs analysed apart.
#include "log/progress.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "log/log_scanner.h"
#include "platform/text.h"

namespace {
bool g_on = true;
bool g_toStderr = false;
std::string g_buf;
constexpr size_t kFlushAt = 1 << 16;
thread_local progress::Capture* t_capture = nullptr;

// The text piece at the end of the capture, begun when needed.
std::string& CaptureText() {
  auto& pieces = t_capture->pieces;
  if (pieces.empty() || pieces.back().kind != progress::Capture::Piece::Text)
    pieces.push_back({progress::Capture::Piece::Text, {}, 0});
  return pieces.back().text;
}

}  // namespace

void SetAnalysisProgress(bool on) {
  progress::Flush();
  g_on = on;
}
bool AnalysisProgress() { return g_on; }

void SetAnalysisProgressToStderr() {
  progress::Flush();
  g_on = true;
  g_toStderr = true;
}

namespace progress {

bool On() { return g_on; }

void CaptureTo(Capture* c) { t_capture = c; }
bool Capturing() { return t_capture != nullptr; }

void Mark(size_t id) {
  if (t_capture) t_capture->pieces.push_back({Capture::Piece::Mark, {}, id});
}

void Put(std::string_view s) {
  if (!g_on) return;
  if (t_capture) {
    CaptureText().append(s);
    return;
  }
  g_buf.append(s);
  if (g_buf.size() >= kFlushAt) Flush();
}

void Putf(const char* fmt, ...) {
  if (!g_on) return;
  va_list ap;
  va_start(ap, fmt);
  char small[256];
  va_list copy;
  va_copy(copy, ap);
  int n = vsnprintf(small, sizeof small, fmt, copy);
  va_end(copy);
  if (n >= 0 && static_cast<size_t>(n) < sizeof small) Put(std::string_view(small, static_cast<size_t>(n)));
  else if (n >= 0) Put(text::VFormat(fmt, ap));
  va_end(ap);
}

void PutLocal(const char* path) {
  if (!g_on) return;
  if (t_capture) {
    t_capture->pieces.push_back({Capture::Piece::Local, path, 0});
    return;
  }
  Flush();
  if (g_toStderr) text::ErrLocal(path);
  else text::OutLocal(path);
}

void PutShown(std::string_view s) {
  if (!g_on) return;
  std::string& out = t_capture ? CaptureText() : g_buf;
  for (char c : s) {
    unsigned char u = static_cast<unsigned char>(c);
    out += (u < 0x20 || u == 0x7F) ? '?' : c;
  }
  if (!t_capture && g_buf.size() >= kFlushAt) Flush();
}

void Flush() {
  if (t_capture || g_buf.empty()) return;
  std::string s;
  s.swap(g_buf);
  if (g_toStderr) {
    text::Err(s);
    return;
  }
  text::Out(s);
  text::FlushOut();
}

}  // namespace progress
