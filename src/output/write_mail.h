// A mail reply, or a new mail to a typed ID, through the outside editor.
#pragma once
struct ReaderContext;
int WriteMailReply(ReaderContext* rc);  // always 0
