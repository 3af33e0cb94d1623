#pragma once
struct ACB;
// Links the board's articles into thread order (threadNext/threadPrev, ArticleRoot).
void ChainACB(ACB* first);
