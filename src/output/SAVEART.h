/*
 * Declares one call on the reader context, which includers may leave an incomplete type.
 */
#pragma once
struct ReaderContext;
int SaveArticle(ReaderContext* rc);
