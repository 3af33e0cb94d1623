// Placeholder until this module is built; replace the whole file.
#include "output/RESUME.h"
int ExecResume(ReaderContext*) { return 1; }
int CheckResume(ReaderContext*) { return 0; }
const char* ResumeFileName() { return "(__)\xef\xbd\xa1zZ.\xef\xbd\xa1zZ"; }
