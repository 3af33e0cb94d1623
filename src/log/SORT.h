#pragma once
struct ACB;
// Ascending number, stable; updates the board's first and last article.
void SortACB(ACB** first, ACB** last);
