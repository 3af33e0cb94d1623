// The listing of `--list`: every board in board-list order, each followed by its articles in
// thread order, one record a line, fields separated by TAB.
#include "log/LIST.h"

#include <iconv.h>
#include <langinfo.h>
#include <strings.h>

#include <cstring>
#include <string>
#include <vector>

#include "log/LINEREAD.h"
#include "main/REVUVA.h"
#include "platform/TEXT.h"

namespace {

// What each Shift-JIS character becomes in the locale's character set; an empty entry means the
// character cannot be shown and is written as \x escapes. Made once with iconv.
struct Table {
  bool made = false;
  std::vector<std::string> single;  // 256
  std::vector<std::string> pair;    // lead << 8 | trail
};

std::string LocaleCodeset() {
  const char* cs = nl_langinfo(CODESET);
  std::string s = (cs && *cs) ? cs : "UTF-8";
  if (s == "ANSI_X3.4-1968" || strcasecmp(s.c_str(), "ASCII") == 0) s = "UTF-8";
  return s;
}

std::string Convert(iconv_t cd, const char* in, size_t n) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char out[16];
  char* ip = const_cast<char*>(in);
  char* op = out;
  size_t il = n, ol = sizeof out;
  if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1) || il != 0) return std::string();
  if (iconv(cd, nullptr, nullptr, &op, &ol) == static_cast<size_t>(-1)) return std::string();
  return std::string(out, static_cast<size_t>(op - out));
}

const Table& GetTable() {
  static Table t;
  if (t.made) return t;
  t.made = true;
  t.single.assign(256, std::string());
  t.pair.assign(65536, std::string());
  iconv_t cd = iconv_open(LocaleCodeset().c_str(), "CP932");
  for (int c = 0x20; c < 0x7F; ++c) t.single[c] = std::string(1, static_cast<char>(c));
  if (cd == reinterpret_cast<iconv_t>(-1)) return t;
  for (int c = 0xA1; c <= 0xDF; ++c) {
    char b = static_cast<char>(c);
    t.single[c] = Convert(cd, &b, 1);
  }
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (!logscan::IsLead(static_cast<unsigned char>(lead))) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      if (!logscan::IsTrail(static_cast<unsigned char>(trail))) continue;
      char b[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      t.pair[lead << 8 | trail] = Convert(cd, b, 2);
    }
  }
  iconv_close(cd);
  return t;
}

void Hex(std::string* out, unsigned char c) {
  static const char digits[] = "0123456789abcdef";
  *out += "\\x";
  *out += digits[c >> 4];
  *out += digits[c & 15];
}

// Escapes that keep one record on one line, whatever a field holds.
bool Control(std::string* out, unsigned char c) {
  switch (c) {
    case '\\': *out += "\\\\"; return true;
    case '\t': *out += "\\t"; return true;
    case '\n': *out += "\\n"; return true;
    case '\r': *out += "\\r"; return true;
    default:
      if (c < 0x20 || c == 0x7F) {
        Hex(out, c);
        return true;
      }
      return false;
  }
}

void Field(std::string* out, const std::string& s, const Table& t) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(s.data());
  const size_t n = s.size();
  for (size_t i = 0; i < n; ++i) {
    unsigned char c = p[i];
    if (c < 0x80) {
      if (!Control(out, c)) *out += static_cast<char>(c);
      continue;
    }
    if (logscan::IsLead(c) && i + 1 < n && logscan::IsTrail(p[i + 1])) {
      const std::string& u = t.pair[c << 8 | p[i + 1]];
      if (u.empty()) {
        Hex(out, c);
        Hex(out, p[i + 1]);
      } else {
        *out += u;
      }
      ++i;
      continue;
    }
    const std::string& u = t.single[c];
    if (u.empty() || logscan::IsLead(c)) Hex(out, c);
    else *out += u;
  }
}

// A path stays the bytes the system gave; only what would break the record is escaped.
void PathField(std::string* out, const char* s) {
  for (; s && *s; ++s)
    if (!Control(out, static_cast<unsigned char>(*s))) *out += *s;
}

void Hex4(std::string* out, unsigned v) {
  char b[8];
  snprintf(b, sizeof b, "%04x", v & 0xFFFF);
  *out += b;
}

bool Write(FILE* f, std::string* buf) {
  bool ok = buf->empty() || fwrite(buf->data(), 1, buf->size(), f) == buf->size();
  buf->clear();
  return ok;
}

}  // namespace

int PrintListing(ReaderContext* rc, FILE* out) {
  const Table& t = GetTable();
  std::string buf;
  bool ok = true;
  char num[96];
  for (BCB* b = rc->firstBoard; b; b = b->next) {
    buf += "B\t";
    Field(&buf, b->name, t);
    snprintf(num, sizeof num, "\t%d\t", b->articleCount);
    buf += num;
    Hex4(&buf, b->flags);
    buf += '\n';
    for (ACB* a = b->firstArticle; a; a = a->threadNext) {
      snprintf(num, sizeof num, "A\t%d\t%d\t", a->number, a->parentNumber);
      buf += num;
      Hex4(&buf, a->flags);
      snprintf(num, sizeof num, "\t%lld\t%u\t%d\t", static_cast<long long>(a->offset), a->length, a->lineNo);
      buf += num;
      PathField(&buf, a->logFile);
      buf += '\t';
      Field(&buf, a->writer, t);
      buf += '\t';
      Field(&buf, a->title, t);
      buf += '\n';
      if (buf.size() > (1 << 20)) ok = Write(out, &buf) && ok;
    }
  }
  ok = Write(out, &buf) && ok;
  if (fflush(out) != 0 || ferror(out)) ok = false;
  return ok ? 0 : 1;
}
