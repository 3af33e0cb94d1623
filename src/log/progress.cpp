// The analysis' progress output: gathered, written in large pieces, and replayed in log order for
// logs analysed apart.
#include "log/progress.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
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

// The text gathered holds the sequences between NUL bytes (text::OutWithSequences), so that they
// are told from the text without a piece of their own for each: no text put here holds a NUL
// (log lines are cut there, the rest are C strings), and one that did would have it shown.
std::string& Target() { return t_capture ? CaptureText() : g_buf; }

void Gathered() {
  if (!t_capture && g_buf.size() >= kFlushAt) Flush();
}

void Put(std::string_view s) {
  if (!g_on) return;
  std::string& out = Target();
  const size_t from = out.size();
  out.append(s);
  if (memchr(s.data(), '\0', s.size()))
    for (size_t i = from; i < out.size(); ++i)
      if (out[i] == '\0') out[i] = '?';
  Gathered();
}

void PutSequence(const char* sequence) {
  if (!g_on) return;
  std::string& out = Target();
  out += '\0';
  out += sequence;
  out += '\0';
  Gathered();
}

void PutCaptured(std::string_view piece) {
  if (!g_on) return;
  Target().append(piece);
  Gathered();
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
  // A line end would break the progress line; every other control byte is shown on output.
  std::string& out = Target();
  const size_t from = out.size();
  out.append(s);
  for (size_t i = from; i < out.size(); ++i)
    if (out[i] == '\n' || out[i] == '\0') out[i] = '?';
  Gathered();
}

void Flush() {
  if (t_capture || g_buf.empty()) return;
  std::string s;
  s.swap(g_buf);
  if (g_toStderr) {
    text::ErrWithSequences(s);
    return;
  }
  text::OutWithSequences(s);
  text::FlushOut();
}

}  // namespace progress
