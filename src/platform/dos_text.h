// Reading a stretch of a log back, and writing DOS text.
//
// The log files must not change while the reader runs; when one did (it shrank), the read fails
// and says so instead of showing other bytes.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace dostext {

// The `length` bytes at `offset` of the file, untranslated (for the viewer).
// False with *err set (errno, or EIO when the file ended early).
bool ReadBytes(const char* path, int64_t offset, uint32_t length, std::string* out, int* err);

// The same bytes as DOS text lines (for saving, printing and quoting): split at LF, every CR
// dropped, a Ctrl-Z ends the text. Line ends are not included.
bool ReadDosLines(const char* path, int64_t offset, uint32_t length, std::vector<std::string>* lines,
                  int* err);
void SplitDosLines(std::string_view bytes, std::vector<std::string>* lines);

// The whole file as it is; false with *err set (errno).
bool ReadWholeFile(const std::string& path, std::string* out, int* err);

// Writes the bytes and CR LF; false when writing failed.
bool WriteDosLine(FILE* f, std::string_view line);

}  // namespace dostext
