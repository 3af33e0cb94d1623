// A new article or a response through the outside editor, and the log view.
#pragma once
struct ReaderContext;
int WriteNewArticle(ReaderContext* rc);  // always 0
