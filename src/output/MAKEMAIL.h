/*
 * Declares a single call whose result carries no information, since it never varies.
 */
#pragma once
struct ReaderContext;
int MakeMail(ReaderContext* rc);  // always 0
