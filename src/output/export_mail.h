// Export of the analysed boards to mail folders (mbox or Maildir), one folder per board, for
// reading the archive in any mail program.
#pragma once
#include <string>
#include <string_view>

struct ReaderContext;
struct Board;

enum class MailFolderFormat { Mbox, Maildir };

struct MailExport {
  MailFolderFormat format = MailFolderFormat::Mbox;
  std::string dir;         // created when missing
  std::string resumeFile;  // read (never changed) for the read and mark state; empty: all unread
};

// Writes every board of rc into dir, sorting and chaining each (boards as the analysis left them); the
// summary goes to stderr. 0, or 1 after a message (a folder already there, a write that failed, a resume file
// that cannot be read).
int ExportMailFolders(ReaderContext* rc, const MailExport& request);

// Parts of the export that tests check on their own.
namespace mailexport {
// Shift-JIS to UTF-8; bytes that are not valid Shift-JIS become U+FFFD, counted in *replaced.
std::string ToUtf8(std::string_view sjis, size_t* replaced);
// The folder's file name (UTF-8, without the .mbox ending) of a board name.
std::string FolderBase(const std::string& boardName);
// RFC 5322 date of "YY/MM/DD HH:MM:SS" (two-digit years: 80-99 are 19xx, 00-79 20xx), Japan time.
bool MailDate(std::string_view stamp, std::string* date, std::string* fromLineDate, std::string* compact);
// A header value as RFC 2047 encoded words (UTF-8, base64), folded; plain when it is ASCII.
std::string EncodedWords(std::string_view utf8, size_t firstLineRoom);
}  // namespace mailexport
