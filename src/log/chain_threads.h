// Thread order of a board's articles.
#pragma once
#include <vector>
struct Article;
// Links the board's articles into thread order (threadNext/threadPrev, ArticleRoot).
void ChainThreads(Article* first);
// The same for the board's articles in the order of its list, already walked.
void ChainThreads(const std::vector<Article*>& arts);
