/*
 * Declares ScanArticle, which returns 0 without reading the context it is given.
 */
#pragma once
struct ReaderContext;
int ScanArticle(ReaderContext* rc);
