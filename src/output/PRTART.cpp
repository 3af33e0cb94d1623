// Placeholder until this module is built; replace the whole file.
#include "output/PRTART.h"
#include "main/REVUVA.h"
int PrintArticle(ReaderContext*) { return 0; }
std::string PrintListPath(const ReaderContext* rc) { return rc->responsePath + "revuva.lst"; }
