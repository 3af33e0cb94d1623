/*
 * Declares one entry point; the context passes by pointer, so a forward declaration suffices.
 */
#pragma once
struct ReaderContext;
int MakeNewArticle(ReaderContext* rc);  // always 0
