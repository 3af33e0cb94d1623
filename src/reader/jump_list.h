// The viewer's jump list: the board's tree in a frame, to pick the next article.
#pragma once
struct ReaderContext;
int RunJumpList(ReaderContext* rc);  // 1 chosen (currentArticle), 0 cancelled, -1 failed
