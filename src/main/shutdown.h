#pragma once
struct ReaderContext;
int Term(ReaderContext* rc);
