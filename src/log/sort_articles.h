// Number order of a board's articles, sorted along their list: for boards made by hand (tests,
// benchmarks). The analysis sorts in SortAndChainBoard (log/sort_boards), from the table of its
// one walk of the list.
#pragma once
struct Article;
// Ascending number, stable; updates the board's first and last article.
void SortArticles(Article** first, Article** last);
