#pragma once
struct ReaderContext;
int MoveToNextArticle(ReaderContext* rc);
