// Start-up: settings from the environment and the command line, the start screen, the analysis
// of every log argument.
#pragma once
#include <string>
#include <vector>

struct ReaderContext;
struct AttentionNode;

// Options that only this build has; they begin with "--" and so never meet the option table.
struct ExtensionOptions {
  bool list = false;            // --list: analyse, print the listing, no full-screen interface
  bool help = false;            // --help
  bool version = false;         // --version: name, version, build
  bool editorShiftJis = false;  // --editor-sjis: the editor and pager get the Shift-JIS files
  std::string unknown;          // the first "--" option this build does not know (usage, 255)
  int endOfOptions = 0;         // index of "--" in argv, 0 when there is none
  // --export mbox|maildir DIR: analyse, write the mail folders, no full-screen interface;
  // --resume FILE gives the export the read and mark state of that resume file.
  std::string exportFormat, exportDir, resumeFile;
  std::string badOption;               // an extension option given without its values, or a wrong value
  bool badOptionValueMissing = false;  // badOption ended the command line before its values
  bool exporting() const { return !exportFormat.empty(); }
};

// Reads the "--" options of argv up to "--" (after it every argument is a log-file name).
void ReadExtensionOptions(int argc, char** argv, ExtensionOptions* ext);
// What --version prints.
std::string VersionLines();

int StartUp(ReaderContext* rc, int argc, char** argv, ExtensionOptions* ext);

// The parts of StartUp that tests drive on their own.
void SetDefaults(ReaderContext* rc, int rows, int cols);
void ReadEnvironment(ReaderContext* rc);
bool ApplyOption(ReaderContext* rc, const char* arg);  // false: the argument is a log-file name
void FinishPaths(ReaderContext* rc);
// Log-file arguments with "*" or "?" expanded in sorted order; no match keeps the argument.
std::vector<std::string> ExpandArgument(const char* arg);

AttentionNode* SetAttentionString(char* value);
void FreeAttentionList(AttentionNode* list);

// The usage text, Shift-JIS, with the name the program was started as (argv[0], its directory
// taken away) where the command goes; withExtensions adds this build's options.
std::string UsageText(bool withExtensions, const char* argv0);
