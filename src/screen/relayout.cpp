/*
 * Open screens form a linked stack, g_top being the newest and below_ leading to older ones.
 * CheckResize turns a size change or a repaint request into one RelayoutAll, which runs the
 * callbacks oldest first, so that a newer screen saves what the older ones have just painted.
 */
#include "screen/relayout.h"

#include <vector>

#include "screen/console.h"
#include "screen/screen_state.h"

namespace {

Relayout* g_top = nullptr;  // the screen opened last

}  // namespace

Relayout::Relayout(std::function<void(ScreenState*)> fn) : fn_(std::move(fn)), below_(g_top) { g_top = this; }

Relayout::~Relayout() {
  // Screens close in the reverse order of opening; one that closes out of turn is taken out
  // wherever it is.
  for (Relayout** p = &g_top; *p; p = &(*p)->below_) {
    if (*p == this) {
      *p = below_;
      break;
    }
  }
}

void RequestRepaint() { con::requestRelayout(); }

void RelayoutAll(ScreenState* rc);

bool CheckResize(ScreenState* rc) {
  int cols = 0, rows = 0;
  bool changed = con::takeResize(&cols, &rows);
  while (!con::terminalFits()) {
    con::flush();  // the notice
    con::waitkey(-1);
    con::flushkeys();
    if (con::takeResize(&cols, &rows)) changed = true;
  }
  // The request is taken first, even when changed is set; otherwise it would stay pending and
  // cause a second repaint.
  if (!con::takeRelayoutRequest() && !changed) return false;
  RelayoutAll(rc);
  return true;
}

void RelayoutAll(ScreenState* rc) {
  con::TextInfo ti;
  con::gettextinfo(&ti);
  rc->screenCols = ti.screenwidth;
  rc->screenRows = ti.screenheight;
  const bool scroll = con::wscroll();
  con::window(1, 1, rc->screenCols, rc->screenRows);
  con::normvideo();
  con::clrscr();
  std::vector<Relayout*> open;
  for (Relayout* r = g_top; r; r = r->below_) open.push_back(r);
  for (auto it = open.rbegin(); it != open.rend(); ++it) {
    // The callback before may have left a smaller window, which would shift this one's
    // coordinates.
    con::window(1, 1, rc->screenCols, rc->screenRows);
    (*it)->fn_(rc);
  }
  con::setwscroll(scroll);
  con::textattr(ti.attribute);
  con::flush();
}
