// The end of a run: the records freed, the start screen put back, the terminal given back.
#pragma once
struct ReaderContext;
int ShutDown(ReaderContext* rc);
