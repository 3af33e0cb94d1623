#include "log/progress.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "log/log_scanner.h"
#include "platform/text.h"

namespace {
bool g_on = true;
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

void PutSequence(const char* sequence) {
  if (!g_on) return;
  if (t_capture) {
    t_capture->pieces.push_back({Capture::Piece::Sequence, sequence, 0});
    return;
  }
  if (!g_buf.empty()) {
    text::Out(g_buf);
    g_buf.clear();
  }
  text::OutSequence(sequence);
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
  text::OutLocal(path);
}

void PutShown(std::string_view s) {
  if (!g_on) return;
  // A line end would break the progress line; every other control byte is shown on output.
  std::string one(s);
  for (char& c : one)
    if (c == '\n') c = '?';
  Put(one);
}

void Flush() {
  if (t_capture || g_buf.empty()) return;
  std::string s;
  s.swap(g_buf);
  text::Out(s);
  text::FlushOut();
}

}  // namespace progress
