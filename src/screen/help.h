// Help panes and the shell.
#pragma once

struct ScreenState;
struct HelpText;

void ShowHelp(ScreenState* rc, const HelpText* help);
int RunUserShell(ScreenState* rc);  // 0 after the shell, 1 when the screen could not be saved
