// The article viewer.
#pragma once
// Incomplete types suffice here, since only pointers to them are passed.
struct ReaderContext;
struct ACB;
struct MenuLine;
int BrawseArticle(ReaderContext* rc);
MenuLine* ReadArticleLines(ACB* a, ReaderContext* rc);
void FreeArticleLines(MenuLine* first);
