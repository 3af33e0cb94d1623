// The article viewer.
#pragma once
struct ReaderContext;
struct Article;
struct MenuLine;
// What ViewArticle gives when the article could not be opened (no article, no room for the screen).
constexpr int ViewerNotOpened = -2;
int ViewArticle(ReaderContext* rc);
MenuLine* ReadArticleLines(Article* a, ReaderContext* rc);
void FreeArticleLines(MenuLine* first);
