// The article viewer.
#pragma once
struct ReaderContext;
struct Article;
struct MenuLine;
int ViewArticle(ReaderContext* rc);
MenuLine* ReadArticleLines(Article* a, ReaderContext* rc);
void FreeArticleLines(MenuLine* first);
