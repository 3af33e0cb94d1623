// The article viewer.
#pragma once
struct ReaderContext;
struct Article;
struct MenuLine;
// What ViewArticle gives when the article could not be opened (no article, no room for the screen).
constexpr int ViewerNotOpened = -2;
int ViewArticle(ReaderContext* rc);
#include <cstddef>
#include <vector>
// The article cut into lines of the screen's width; starts, when given, gets the byte offset
// in the article's text where each line begins.
MenuLine* ReadArticleLines(Article* a, ReaderContext* rc, std::vector<size_t>* starts = nullptr);
void FreeArticleLines(MenuLine* first);
