#pragma once
struct ReaderContext;
int WriteMailReply(ReaderContext* rc);  // always 0
