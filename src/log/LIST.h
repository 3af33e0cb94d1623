#pragma once
#include <cstdio>
struct ReaderContext;
// The --list output of the analysed boards; 0, or nonzero when writing failed.
int PrintListing(ReaderContext* rc, FILE* out);
