// Number order of a board's articles.
#pragma once
struct Article;
// Ascending number, stable; updates the board's first and last article.
void SortArticles(Article** first, Article** last);
