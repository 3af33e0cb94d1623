// What new articles, responses and mail replies share: naming and creating the upload file,
// the command lines of the editor and the pager, running them, telling whether the editor saved,
// and the questions and the handle at the end.
#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "platform/command.h"
#include "screen/panes.h"

struct ReaderContext;
struct Article;
struct Menu;

namespace upload {

// The board number at the start of a board name ("#05 ..." gives 5, "#123 ..." gives 123);
// false for the mail board and the free message board.
bool BoardNumber(const std::string& name, int* number);

// The command's program name: the first word, without quotes and directory.
std::string ProgramName(const std::string& command);
// The program the command runs as the editor and pager families know it: Debian's generic
// "editor" and "pager" as the program they lead to, and a build's name without its suffix
// ("vim.basic", "vim.tiny": vim).
std::string ProgramFamily(const std::string& command);

// The editor families that change the command line, judged by the basename of the command's
// first word.
bool TakesPlusLine(const std::string& command);  // vi, vim, nano, emacs, less, ...
bool IsSe3(const std::string& command);          // the SE3 editor takes -J<line>
bool IsBlank(const std::string& command);

// A file name as one shell word; a name that begins with '-' is led by "./" so that the
// program never takes it for an option.
std::string FileWord(const std::string& path);

// Command lines. logFile and uploadPath are file names; they are quoted here.
std::string EditCommand(const std::string& editor, const std::string& logFile, int64_t lineNo,
                        const std::string& uploadPath);                                // with a source
std::string EditNewCommand(const std::string& editor, const std::string& uploadPath);  // no source
std::string ViewCommand(const std::string& pager, const std::string& editor, const std::string& logFile,
                        int64_t lineNo);  // the log view: the pager when set, else the editor

// Makes the first free name that nameFor(n) gives for n = 1..last, creating it exclusively, so
// that an existing file is never written over. On success *path is the name and *out the file,
// open for writing. False when every name is taken (*err = EEXIST) or creating failed (*err,
// *path the name that failed).
bool CreateFirstFree(const std::function<std::string(int)>& nameFor, int last, std::string* path, FILE** out,
                     int* err);

// How an upload file ends, for appending the handle.
enum class Ending { None, CrLf, Lf, CrLfMark, LfMark, Mark };
Ending EndingOf(const std::string& tail);  // tail: the last (up to) 3 bytes of the file
int EndingBytes(Ending e);

// Replaces the file's final line end (and end-of-file mark) by CR LF, the handle, CR LF. A file
// without a final line end keeps its last line whole; an empty file gets the handle line alone.
// False with *err set.
bool AppendHandle(const std::string& path, const std::string& handle, int* err);

// The quoted lines of an article: each led by prompt (unless withRuler, which writes the ruler
// of the free message board first and leaves the lines as they are). Shows the error pane
// itself; false when writing or reading failed.
bool WriteQuote(ReaderContext* rc, FILE* f, const std::string& uploadPath, const Article* source,
                const std::string& prompt, bool withRuler);

// One line and CR LF; shows the error pane with the upload path when writing fails.
bool WriteLine(ReaderContext* rc, FILE* f, const std::string& uploadPath, const std::string& line);

// A framed one-line field with its prompt, in the middle of the screen: its saved rows run from
// halfLeft columns left of the middle to halfRight right of it, its frame to frameRight; the
// frame's top and foot texts (none at the top and the usual "中止" at the foot when NULL).
struct LinePane {
  const char* prompt;
  int halfLeft, halfRight, frameRight;
  const char* title = nullptr;
  const char* footer = nullptr;
};
// The bytes the field has room for after the prompt.
size_t FieldRoom(const LinePane& pane);
// Asks for a line in `pane` (the title pane of 68 columns, the recipient pane of 48, ...), laid out
// again after a size change, `start` the text to begin with. The length typed, or -1 after Esc;
// -2 when the pane's rows could not be saved.
int AskLine(ReaderContext* rc, const LinePane& pane, char* buffer, size_t capacity,
            std::string_view start = {});
int AskTitle(ReaderContext* rc, char* buffer, size_t capacity);

// Runs a command line with the terminal handed over, the cursor shown meanwhile; a failure
// names the program (the interpreter when the setting names none). program is the editor or pager setting the
// line starts with: when it is blank nothing is run (the first file name would become the program).
bool RunCommand(ReaderContext* rc, const std::string& program,
                const std::string& cmdline);  // true: it succeeded

// The recipient of a new mail as typed: "SYSOP" in any case gives 0, else a number read as
// "%d" or, failing that, as "ZNB%d" (the text upper-cased first); false unless that gives an ID
// of 0 or more.
bool ParseRecipient(const char* typed, size_t length, int* id);

// True when the open screen is the board menu.
bool FromBoardMenu(const ReaderContext* rc);

// The key that asked for the upload file, letters in upper case.
uint16_t KindKey(const ReaderContext* rc);

// "The last number is taken": every name of the form exists.
void NoFreeNamePane(ReaderContext* rc, const std::string& lastName);

// The whole screen, saved on entry and put back once on every way out.
class WholeScreen {
 public:
  bool Save(ReaderContext* rc);
  void Restore();
  ~WholeScreen() { Restore(); }

 private:
  SavedArea ws_;
  bool saved_ = false;
};

// After the upload file is written and closed: note its status, run the editor, remove it when
// it was not saved, ask whether to use it (Esc asks again when escAsksAgain, else Esc deletes)
// and whether to append the handle.
struct Finish {
  std::string uploadPath;
  std::string program;  // the editor setting
  std::string command;
  const char* question;
  bool escAsksAgain;
};
void EditAndKeep(ReaderContext* rc, const Finish& f, WholeScreen* screen);

// CreateFirstFree for an upload file; when no file could be made, the screen is put back and a
// pane says why (every name taken, or the error with the name that failed).
bool CreateUpload(ReaderContext* rc, const std::function<std::string(int)>& nameFor, int last,
                  std::string* path, FILE** out, WholeScreen* screen);

// Gives up an upload file being written: closed, removed, the screen put back.
void Discard(FILE** f, const std::string& path, WholeScreen* screen);

// Closes the written upload file and hands it to the editor, at the source's place in its log
// when there is one, then EditAndKeep (the question names a response file for kind 'R'). When
// closing fails the error pane shows, the file is removed and the screen put back.
void CloseAndEdit(ReaderContext* rc, FILE* f, const std::string& path, const Article* source, uint16_t kind,
                  bool escAsksAgain, WholeScreen* screen);

}  // namespace upload
