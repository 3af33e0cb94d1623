// Shift-JIS files shown to the user's own editor and pager in the locale's character set: the
// conversion both ways, and the copies of the logs kept for one run in a private directory.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace localecopy {

// Shift-JIS DOS text as a program of the locale reads it: CR LF becomes LF and every character
// is converted; a byte or pair that has no character there becomes "〓" ("?" where the locale has
// no "〓" either). Every LF stays, so line numbers stay.
std::string ToLocaleText(std::string_view sjis);

// A Shift-JIS text handed to the editor in the locale's character set, kept so that what comes
// back can be turned into Shift-JIS CR LF again: a line the user left as it was gets its own
// bytes back, even where the conversion could not carry them (a broken byte, a character with
// two Shift-JIS codes).
class Handed {
 public:
  explicit Handed(std::string_view sjis);
  const std::string& local() const { return local_; }
  const std::string& original() const { return original_; }
  // The edited text in Shift-JIS, every line ended by CR LF (a last line without a line end
  // stays without). False when a line holds a character Shift-JIS cannot hold (or bytes that are
  // no character of the locale): *badLine is its number (from 1), *sjis is left alone. With
  // replace such characters become "〓" and the result is always true.
  bool Back(std::string_view edited, bool replace, std::string* sjis, int* badLine) const;

 private:
  std::string original_, local_;
  // Every line as handed out and its own bytes: a line found at its place again is its own; one
  // that moved gets its bytes by its text where the conversion would not carry them back.
  std::vector<std::pair<std::string, std::string>> lines_;  // local, Shift-JIS
  std::unordered_map<std::string, std::string> own_;        // local line -> its Shift-JIS bytes
};

// The locale copy of the Shift-JIS file `path`, made on first use and kept for the rest of the
// run (read-only, same base name, in a directory only this user can enter). "" when it cannot be
// made: *err is set and *failed names what failed.
std::string CopyOf(const std::string& path, int* err, std::string* failed);

// The number (from 1) of the line of `path` that holds the byte at `offset`; 0 when the file
// cannot be read that far.
int LineAt(const std::string& path, long long offset);

// Removes the copies and their directory. Also done at exit and when SIGTERM, SIGHUP, SIGINT or
// SIGQUIT ends the program.
void RemoveAll();
// The private directory, "" before the first copy (tests).
std::string Directory();

}  // namespace localecopy
