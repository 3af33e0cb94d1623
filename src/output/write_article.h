#pragma once
struct ReaderContext;
int WriteNewArticle(ReaderContext* rc);  // always 0
