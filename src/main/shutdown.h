#pragma once
struct ReaderContext;
int ShutDown(ReaderContext* rc);
