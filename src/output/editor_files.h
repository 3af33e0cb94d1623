// What the user's own editor and pager are given: on a system whose character set is not
// Shift-JIS, the upload file converted to it (and back afterwards) and a converted copy of the
// log; with vim, nvim and emacs the reply opened first with the log beside it.
#pragma once
#include <string>

struct ReaderContext;
struct Article;

namespace editorfiles {

// Whether the editor and the pager get the files in the locale's character set.
bool Converting(const ReaderContext* rc);

// The log as the editor or pager is to open it: its locale copy when converting, else the log
// itself (also when no copy can be made: an error pane says why first).
std::string LogForOutside(ReaderContext* rc, const char* logFile);

// The line the editor or pager opens the article's log at: with the Shift-JIS files of old the
// line after its header block as the analysis recorded it, else the header line itself, so that
// the article shows whole from its first line.
int ArticleLine(const ReaderContext* rc, const Article* a);

// Editors that open the reply first and the log beside it, at the article's line.
bool OpensReplyFirst(const std::string& editor);
// vim/nvim: "-o" split, the cursor in the reply, the log's window at the line;
// emacs: "reply +N log".
std::string ReplyFirstCommand(const std::string& editor, const std::string& log, int lineNo,
                              const std::string& uploadPath);

// The editor's command line for an upload file that quotes `source`.
std::string EditSourceCommand(ReaderContext* rc, const Article* source, const std::string& uploadPath);

enum class Edited { Unchanged, Changed, Failed };
// Runs `command` on the Shift-JIS file `path` shown in the locale's character set: the file is
// converted in place, the command run, and what comes back is converted to Shift-JIS CR LF and
// written back. A character Shift-JIS cannot hold brings a pane naming its line: edit again, or
// keep the file with "〓" in its place. Unchanged: the text came back as it went (the file holds
// its old bytes again). Failed: an error pane said why; the file holds what it held last.
Edited EditConverted(ReaderContext* rc, const std::string& path, const std::string& program,
                     const std::string& command);

// "name : 変更がないため削除しました" for an upload file removed because the editor left it unchanged.
void RemovedUnchangedPane(ReaderContext* rc, const std::string& path);

}  // namespace editorfiles
