// Placeholder until this module is built; replace the whole file.
#include "log/ONEFILE.h"
#include "main/REVUVA.h"
int OneFile(ReaderContext*, const char*) { return 0; }
BCB* CheckBoardName(const std::string&, ReaderContext*) { return nullptr; }
int AppendACB(ACB**, ACB**, const ACB&) { return -1; }
void RemoveACB(ACB**, ACB**, ACB*) {}
void SetAnalysisProgress(bool) {}
bool AnalysisProgress() { return true; }
