#pragma once
#include <string>
struct ReaderContext;
int AddToPrintList(ReaderContext* rc);
// The print list file: responsePath + "revuva.lst".
std::string PrintListPath(const ReaderContext* rc);
