// P in the viewer: the article onto the print list, and the list's file name.
#pragma once
#include <string>
struct ReaderContext;
int AddToPrintList(ReaderContext* rc);
// The print list file: responsePath + "revuva.lst".
std::string PrintListPath(const ReaderContext* rc);
