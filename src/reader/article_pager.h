// The article browser loop.
#pragma once
struct ReaderContext;
struct MenuLine;
int PageArticle(ReaderContext* rc, MenuLine* first);
void DrawArticleStatus(ReaderContext* rc);
MenuLine* SkipLines(MenuLine* line, int n);
