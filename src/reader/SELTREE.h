/*
 * Declares the tree menu calls: SelectTree returns -1, both others 0, context unused.
 */
#pragma once
struct ReaderContext;
int SelectTree(ReaderContext* rc);
int RefreshTreeMenu(ReaderContext* rc);
int RecolorTreeLines(ReaderContext* rc);
