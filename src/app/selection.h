// What menu lines stand for: a board on the board menu, an article in the tree and the jump
// list. The menu engine carries them untyped; these are the only places that name the type.
#pragma once
#include "model/records.h"
#include "screen/menu.h"
#include "screen/screen_state.h"

inline Board* LineBoard(const MenuLine* line) { return line ? static_cast<Board*>(line->data) : nullptr; }
inline Article* LineArticle(const MenuLine* line) {
  return line ? static_cast<Article*>(line->data) : nullptr;
}

// The board or article of the line chosen last (the menu engine's selectedData).
inline Board* SelectedBoard(const ScreenState* s) { return static_cast<Board*>(s->selectedData); }
inline Article* SelectedArticle(const ScreenState* s) { return static_cast<Article*>(s->selectedData); }
