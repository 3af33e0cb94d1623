// An article's text, read back from its place in its log.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "model/records.h"
#include "platform/dos_text.h"

// The article's bytes, untranslated; false with *err set.
inline bool ReadArticleBytes(const Article* a, std::string* out, int* err) {
  return dostext::ReadBytes(a->logFile(), a->offset, a->length, out, err);
}

// The same for an operation that reads many articles: `logs` keeps their logs open between them.
// The view holds until the next read through `logs`.
inline bool ReadArticleBytes(dostext::LogReader& logs, const Article* a, std::string_view* out, int* err) {
  return logs.View(a->logFile(), a->offset, a->length, out, err);
}

// The article as DOS text lines (CR dropped, Ctrl-Z ends it); false with *err set.
inline bool ReadArticleDosLines(const Article* a, std::vector<std::string>* lines, int* err) {
  return dostext::ReadDosLines(a->logFile(), a->offset, a->length, lines, err);
}
