// The article browser loop.
#pragma once
struct ReaderContext;
struct MenuLine;
#include <functional>
// recut, when given, cuts the article's lines again after a change of the screen's width and
// gives the new line that shows what `top` showed.
using RecutLines = std::function<MenuLine*(MenuLine* top)>;
int PageArticle(ReaderContext* rc, MenuLine* first, const RecutLines& recut = {});
void DrawArticleStatus(ReaderContext* rc);
MenuLine* SkipLines(MenuLine* line, int n);
