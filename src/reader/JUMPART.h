#pragma once
struct ReaderContext;
int JumpArticle(ReaderContext* rc);  // 1 chosen (currentArticle), 0 cancelled, -1 failed
