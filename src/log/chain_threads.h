// Thread order of a board's articles.
#pragma once
struct Article;
// Links the board's articles into thread order (threadNext/threadPrev, ArticleRoot).
void ChainThreads(Article* first);
