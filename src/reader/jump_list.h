#pragma once
struct ReaderContext;
int RunJumpList(ReaderContext* rc);  // 1 chosen (currentArticle), 0 cancelled, -1 failed
