// Which article the viewer shows next, by number or along the threads.
#pragma once
struct ReaderContext;
int MoveToNextArticle(ReaderContext* rc);
