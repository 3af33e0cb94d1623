#pragma once
#include <string>
struct ReaderContext;
int PrintArticle(ReaderContext* rc);
// The print list file: responsePath + "revuva.lst".
std::string PrintListPath(const ReaderContext* rc);
