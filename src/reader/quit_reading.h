// The end of reading: the print run, then " 終了しますか？ ".
#pragma once
struct ReaderContext;
int QuitReading(ReaderContext* rc);
