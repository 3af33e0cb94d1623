// Help panes and the shell.
#pragma once

struct ReaderContext;
struct HelpText;

void ShowHelp(ReaderContext* rc, const HelpText* help);
int RunUserShell(ReaderContext* rc);  // 0 after the shell, 1 when the screen could not be saved
