// Saved screen rectangles, the frame every box shares, and the error and information panes.
#include "screen/panes.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "screen/screen_state.h"
#include "platform/memory.h"
#include "platform/sjis.h"
#include "platform/text.h"
#include "screen/console.h"
#include "screen/key_codes.h"
#include "screen/key_wait.h"
#include "screen/relayout.h"

namespace {

// The bytes of message the pane's frame holds.
constexpr size_t kPaneMessageBytes = 56;

void WholeScreen() {
  con::TextInfo ti;
  con::gettextinfo(&ti);
  con::window(1, 1, ti.screenwidth, ti.screenheight);
}

enum class SaveResult { Saved, NoMemory, OffScreen };

SaveResult CopyRectangle(SavedArea* ws) {
  long w = ws->right - ws->left + 1, h = ws->bottom - ws->top + 1;
  ws->size = static_cast<int32_t>(w * h * 2);
  ws->generation = con::screenGeneration();
  ws->cells.clear();
  ws->cells.shrink_to_fit();
  if (w <= 0 || h <= 0) return SaveResult::OffScreen;
  if (!mem::Available(static_cast<size_t>(ws->size))) return SaveResult::NoMemory;
  try {
    ws->cells.resize(static_cast<size_t>(ws->size));
  } catch (const std::bad_alloc&) {
    return SaveResult::NoMemory;
  }
  WholeScreen();
  if (!con::gettext(ws->left, ws->top, ws->right, ws->bottom, ws->cells.data())) {
    ws->cells.clear();
    ws->cells.shrink_to_fit();
    return SaveResult::OffScreen;
  }
  ws->logControls = con::logControlsIn(ws->left, ws->top, ws->right, ws->bottom);
  ws->edge.assign(static_cast<size_t>(h) * 2, 0);
  if (!con::gettext(ws->right + 1, ws->top, ws->right + 1, ws->bottom, ws->edge.data())) ws->edge.clear();
  return SaveResult::Saved;
}

// The second bytes that writing over the rectangle blanked right of it, where they still are
// blanks: a row whose last cell and the cell after it held a double-byte character.
void RestoreEdge(const SavedArea& ws) {
  const size_t w = static_cast<size_t>(ws.right - ws.left + 1);
  for (int y = ws.top; y <= ws.bottom; ++y) {
    const size_t row = static_cast<size_t>(y - ws.top);
    const uint8_t* last = &ws.cells[(row * w + w - 1) * 2];
    const uint8_t* after = &ws.edge[row * 2];
    if (!sjis::IsLead(last[0]) || !sjis::IsTrail(after[0])) continue;
    uint8_t now[2];
    if (!con::gettext(ws.right + 1, y, ws.right + 1, y, now) || now[0] != ' ' || now[1] != after[1]) continue;
    con::puttext(ws.right + 1, y, ws.right + 1, y, after);
  }
}

void Pane(ScreenState* rc, const char* message, int attr) {
  con::TextInfo ti;
  con::gettextinfo(&ti);
  WholeScreen();
  // Cut to what the pane holds, never inside a double-byte character.
  const std::string msg = sjis::CutToBytes(message ? message : "", kPaneMessageBytes);
  const int len = static_cast<int>(msg.size());
  SavedArea ws;
  ws.top = 10;
  ws.left = 10;
  ws.bottom = 12;
  ws.right = 71;
  if (CopyRectangle(&ws) != SaveResult::Saved) {
    // No copy of the rows under the pane: the message as plain text, without a frame.
    int x = 40 - len;
    con::gotoxy(x < 1 ? 1 : x, 10);
    con::print(msg.c_str());
    con::print("\n\n何かキーを押して下さい");
    WaitKey(rc);
    con::window(ti.winleft, ti.wintop, ti.winright, ti.winbottom);
    return;
  }
  auto draw = [&] {
    MakeBorder(10, 11, 12, 70, nullptr, nullptr);
    bool scroll = con::wscroll();
    con::setwscroll(false);
    con::textattr(attr);
    // A message near the 56-byte limit would put its right padding over the frame: the padding
    // stops at the frame's inner edge (column 69).
    const int x = 40 - len / 2;
    std::string padded = "  " + msg + "  ";
    if (x + static_cast<int>(padded.size()) - 1 > 69)
      padded.resize(static_cast<size_t>(std::max(0, 69 - x + 1)));
    con::gotoxy(x, 11);
    con::cputs(padded.c_str());
    static const char prompt[] = "何かキーを押して下さい";
    con::textattr(3);
    con::gotoxy(40 - static_cast<int>(strlen(prompt)) / 2, 12);
    con::cputs(prompt);
    con::setwscroll(scroll);
  };
  draw();
  {
    // The pane keeps its place on any size (the screens are never below 72 x 14).
    Relayout again([&](ScreenState*) {
      if (CopyRectangle(&ws) == SaveResult::Saved) draw();
    });
    WaitKey(rc);
  }
  WholeScreen();
  RestoreWindow(&ws);
  con::textattr(ti.attribute);
  con::window(ti.winleft, ti.wintop, ti.winright, ti.winbottom);
}

// A frame row: its corner pieces and fill pieces up to w bytes (w + 1 when w is odd).
std::string FrameRow(const char* leftPiece, const char* rightPiece, int w) {
  std::string s = leftPiece;
  while (static_cast<int>(s.size()) < w - 2) s += "\x06\x06";
  s += rightPiece;
  return s;
}

void PutCentred(const char* text, int top, int left, int w) {
  if (!text) return;
  int x = w / 2 - static_cast<int>(strlen(text)) / 2 + left - 1;
  if (x % 2 != 0) x += 1;  // keep a double-byte title on the frame's two-byte pieces
  con::gotoxy(x, top);
  con::cputs(text);
}

}  // namespace

int SaveWindow(ScreenState* rc, SavedArea* ws) {
  switch (CopyRectangle(ws)) {
    case SaveResult::Saved:
      return 0;
    case SaveResult::OffScreen:
      return -1;
    case SaveResult::NoMemory:
      break;
  }
  std::string msg = text::Format("メモリー不足(%3d,%3d,%3d,%3d)", ws->top, ws->bottom, ws->left, ws->right);
  ErrorPane(rc, msg.c_str());
  return -1;
}

int SaveWholeScreen(ScreenState* rc, SavedArea* ws) {
  ws->top = 1;
  ws->left = 1;
  ws->bottom = rc->screenRows;
  ws->right = rc->screenCols;
  return SaveWindow(rc, ws);
}

int RestoreWindow(SavedArea* ws) {
  if (ws->cells.empty() || static_cast<int32_t>(ws->cells.size()) != ws->size) return -1;
  if (ws->generation != con::screenGeneration()) {
    ws->cells.clear();
    ws->cells.shrink_to_fit();
    ws->edge.clear();
    ws->logControls.clear();
    RequestRepaint();
    return 0;
  }
  WholeScreen();
  if (!con::puttext(ws->left, ws->top, ws->right, ws->bottom, ws->cells.data())) return -1;
  con::markLogControls(ws->left, ws->top, ws->right, ws->bottom, ws->logControls);
  if (!ws->edge.empty()) RestoreEdge(*ws);
  ws->cells.clear();
  ws->cells.shrink_to_fit();
  ws->edge.clear();
  ws->logControls.clear();
  return 0;
}

void MakeBorder(int top, int left, int bottom, int right, const char* title, const char* footer) {
  con::TextInfo ti;
  con::gettextinfo(&ti);
  WholeScreen();
  bool scroll = con::wscroll();
  con::setwscroll(false);  // a frame may end in the screen's bottom-right cell
  con::textattr(3);
  const int w = right - left + 1;
  con::gotoxy(left, top);
  con::cputs(FrameRow("\x01\x06", "\x06\x02", w).c_str());
  PutCentred(title, top, left, w);
  std::string side = "\x05\x20" + std::string(w > 4 ? w - 4 : 0, ' ') + "\x20\x05";
  for (int row = top + 1; row < bottom; ++row) {
    con::gotoxy(left, row);
    con::cputs(side.c_str());
  }
  con::gotoxy(left, bottom);
  con::cputs(FrameRow("\x03\x06", "\x06\x04", w).c_str());
  PutCentred(footer, bottom, left, w);
  con::setwscroll(scroll);
  con::textattr(ti.attribute);
}

void ErrorPane(ScreenState* rc, const char* message) { Pane(rc, message, 12); }

void NamedErrorPane(ScreenState* rc, const std::string& name, const std::string& why) {
  // The why is what the user needs: a long path gives up its start ("...") rather than the
  // pane's cut taking the end of the why.
  std::string shown = text::ForDisplay(name);
  const std::string after = " : " + why;
  static const char elision[] = "...";
  const size_t room = kPaneMessageBytes - (sizeof elision - 1);
  if (shown.size() + after.size() > kPaneMessageBytes && after.size() < room)
    shown = elision + sjis::LastBytes(shown, room - after.size());
  ErrorPane(rc, (shown + after).c_str());
}

void FileErrorPane(ScreenState* rc, const std::string& name, int err) {
  NamedErrorPane(rc, name, text::ErrorText(err));
}

void InformPane(ScreenState* rc, const char* message) { Pane(rc, message, 15); }
