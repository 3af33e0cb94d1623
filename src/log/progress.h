// The progress output of the analysis, sorting and chaining: Shift-JIS text gathered and written
// in large pieces (one write per article number would cost more than the analysis itself).
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace progress {

bool On();
void Put(std::string_view cp932);
// One of the reader's own colour sequences. Every other text is shown with its control bytes
// made visible (text::ShowControls); the sequences alone go out as they are.
void PutSequence(const char* sequence);
void Putf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// A path as the system gave it (already in the locale's character set).
void PutLocal(const char* path);
// Text from a log shown on the terminal: control bytes (a log can hold ESC) as '?'.
void PutShown(std::string_view cp932);
// Writes out what was gathered; before every error report and at the end of each step.
void Flush();

// What a log analysed on a thread of its own would have printed, kept to be printed when its
// turn comes: text, paths, and marks where the one who prints it decides what goes (an event of
// its own, numbered).
struct Capture {
  struct Piece {
    enum Kind { Text, Local, Mark } kind;
    // Text: Shift-JIS, the sequences in it set apart as PutCaptured takes them; Local: a path in
    // the locale's character set
    std::string text;
    size_t mark = 0;
  };
  std::vector<Piece> pieces;
};
// The calling thread's progress goes to `c` from now on (NULL: printed as usual again).
void CaptureTo(Capture* c);
bool Capturing();
// Marks the place of event `id` in the capture, whether progress is on or off.
void Mark(size_t id);
// A Text piece of a capture, printed as it was put.
void PutCaptured(std::string_view piece);
// Prints a capture, handing each mark to `onMark` at its place.
template <typename F>
void Replay(const Capture& c, F onMark) {
  for (const Capture::Piece& p : c.pieces) {
    if (p.kind == Capture::Piece::Text) PutCaptured(p.text);
    else if (p.kind == Capture::Piece::Local) PutLocal(p.text.c_str());
    else onMark(p.mark);
  }
}

}  // namespace progress
