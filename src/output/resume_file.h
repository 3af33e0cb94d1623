#pragma once
struct ReaderContext;
int WriteResumeFile(ReaderContext* rc);   // 0 written (FlagResume set), 1 declined, 2 failed
int ApplyResumeFile(ReaderContext* rc);  // 0 go on; nonzero: the program ends
// The resume file's name in the current directory, in the locale's character set.
const char* ResumeFileName();
