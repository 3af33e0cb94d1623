// The resume file: writing the reading state (X) and reading it back at the next start.
#pragma once
struct ReaderContext;
// The screen X was pressed on: the viewer and the tree record the board open (the viewer its
// article too), the board menu records neither.
enum class ResumeFrom { BoardMenu, ThreadTree, Viewer };
int WriteResumeFile(ReaderContext* rc, ResumeFrom from);  // 0 written (FlagResume set), 1 declined, 2 failed
int ApplyResumeFile(ReaderContext* rc);                   // 0 go on; nonzero: the program ends
// The resume file's name in the current directory, in the locale's character set.
const char* ResumeFileName();
