// Text at the boundary: Shift-JIS (code page 932) inside, the locale's character set outside.
#pragma once
#include <cstdarg>
#include <string>
#include <string_view>

namespace text {

// Call once at start (setlocale is done here); the conversions follow the locale's codeset.
void InitLocale();
bool LocaleIsCp932();
// The locale's character set as iconv names it (UTF-8 for the C locale).
std::string LocaleCodeset();

// Shift-JIS to the locale, for the person: a byte or pair that cannot be shown becomes '?'.
std::string ToLocale(std::string_view cp932);
// The locale to Shift-JIS, for settings and typed text: characters CP932 cannot hold are dropped.
std::string FromLocale(std::string_view local);
// A path or command (bytes of the system) shown inside the reader: unmappable characters as '?'.
std::string ForDisplay(std::string_view local);

// A line of a text file the user made (the boss file): a file written on this system is in the
// locale's character set and is converted; one that is not valid there (a Shift-JIS file
// brought along) is taken as it is.
std::string UserFileText(std::string_view bytes);

// The bytes of the UTF-8 character that `lead` begins (1 for ASCII), 0 for a byte that begins
// none (a continuation byte, an overlong or out-of-range lead).
inline size_t Utf8Length(unsigned char lead) {
  return lead < 0x80                     ? 1
         : (lead >= 0xC2 && lead < 0xE0) ? 2
         : (lead >= 0xE0 && lead < 0xF0) ? 3
         : (lead >= 0xF0 && lead < 0xF5) ? 4
                                         : 0;
}

// UTF-8 literal to a std::string of the same bytes.
inline std::string U8(const char8_t* s) { return std::string(reinterpret_cast<const char*>(s)); }

// Text in the locale's character set made safe to print: every control byte (C0 but the line end
// and tab, DEL, and the C1 controls as the locale encodes them) becomes a visible stand-in, as on
// the screens, and in a UTF-8 locale a byte of no character becomes '?'. Names and texts come from
// logs and from the user's files: they must never drive the terminal. Every output helper below
// passes its text through this.
std::string ShowControls(std::string_view local);

// Standard output is gathered and written at line ends; this writes what is pending.
void FlushOut();
// The error of the first write to standard output that failed (0: none did).
int OutError();
// Shift-JIS text to stdout in which the reader's own terminal sequences (the colours of the
// progress output) stand each between two NUL bytes: they alone go out without ShowControls.
void OutWithSequences(std::string_view cp932);
// The same on stderr.
void ErrWithSequences(std::string_view cp932);
// The same for text already in the locale's character set.
void OutLocalWithSequences(std::string_view local);
// The same, for a screen of `rows` rows that keeps nothing scrolled off its top (an alternate
// screen): of more lines than it holds, the screen is cleared and only the last `rows` are sent.
// They leave the screen as all of them would: each takes a row at least, and the first of them
// scrolls off too. (A line end goes to the next line's start, as the terminal's output processing
// makes it do while the analysis runs.)
void OutLocalWithSequencesOnScreen(std::string_view local, size_t rows);
void ErrLocalWithSequences(std::string_view local);
// Bytes already in the locale's character set (paths, argument strings) to stdout.
void OutLocal(std::string_view local);
// Shift-JIS text to stdout / stderr, converted.
void Out(std::string_view cp932);
void Err(std::string_view cp932);
// Bytes already in the locale's character set to stderr.
void ErrLocal(std::string_view local);
void Outf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void Errf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string VFormat(const char* fmt, va_list ap);

// The system's text for an error number, in Shift-JIS for the screen.
std::string ErrorText(int err);
// The standard error report "name: text" on stderr: Report takes a Shift-JIS message (the
// allocation reports), ReportPath a file name as the system gave it.
void Report(std::string_view cp932Name, int err);
void ReportPath(const char* path, int err);
// The same with a Shift-JIS remark after the error text: "name: text remark".
void ReportPath(const char* path, int err, std::string_view cp932Remark);

// While kept, every line written to stderr is also remembered, so that the start-up errors can
// be shown again on the main screen after the alternate screen is left.
void KeepErrors(bool on);
void ReplayErrors();

// Whether stderr is the very terminal stdout is (the same device): what is written to either then
// shows in one stream, so lines for stderr may go out with stdout's, in their order, and spare a
// writing each.
bool ErrorsShareTheTerminal();
// Bytes for stderr (in the locale's character set) that the caller sends with stdout's instead
// (ErrorsShareTheTerminal): remembered like every stderr line while errors are kept.
void KeepAsError(std::string_view local);

}  // namespace text
