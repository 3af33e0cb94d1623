// Log scanning: one log file at a time into the shared board list.
#pragma once
#include <string>

struct ReaderContext;
struct BCB;
struct ACB;

// 0 when the log was read to its end; else the start-up code (251, 253, 245, 244, 243, 254).
int OneFile(ReaderContext* rc, const char* name);
// The board of that name, appended to the board list when new; NULL when memory ran out.
BCB* CheckBoardName(const std::string& name, ReaderContext* rc);
int AppendACB(ACB** head, ACB** tail, const ACB& tmpl);
void RemoveACB(ACB** head, ACB** tail, ACB* article);
// Deletes every board and its articles; the board and article pointers of rc end up NULL.
void FreeBoards(ReaderContext* rc);
// The same for a process about to end: the boards are deleted, the article records are left to
// go with the process (visiting each of them to give it back costs more than listing some boards).
void DropBoards(ReaderContext* rc);

// Progress output (numbers, -v lines, colours) on standard output; off for --list.
void SetAnalysisProgress(bool on);
bool AnalysisProgress();
