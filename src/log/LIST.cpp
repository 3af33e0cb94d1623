// The listing of `--list`: every board in board-list order, each followed by its articles in
// thread order, one record a line, fields separated by TAB.
#include "log/LIST.h"

#include <iconv.h>
#include <langinfo.h>
#include <strings.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "log/LINEREAD.h"
#include "main/REVUVA.h"
#include "platform/TEXT.h"

namespace {

// What each Shift-JIS character becomes in the locale's character set, packed as up to three
// bytes and a length; length 0 means the character cannot be shown and is written as \x escapes.
// Made once with iconv, all characters in one conversion.
struct Table {
  bool made = false;
  std::vector<uint32_t> single;  // 256
  std::vector<uint32_t> pair;    // lead << 8 | trail
};

uint32_t Pack(const char* p, size_t n) {
  if (n == 0 || n > 3) return 0;
  uint32_t v = static_cast<uint32_t>(n) << 24;
  for (size_t i = 0; i < n; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(p[i])) << (8 * i);
  return v;
}

void Unpack(std::string* out, uint32_t v) {
  size_t n = v >> 24;
  for (size_t i = 0; i < n; ++i) *out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::string LocaleCodeset() {
  const char* cs = nl_langinfo(CODESET);
  std::string s = (cs && *cs) ? cs : "UTF-8";
  if (s == "ANSI_X3.4-1968" || strcasecmp(s.c_str(), "ASCII") == 0) s = "UTF-8";
  return s;
}

// Converts the characters of `codes` (each one or two bytes), one conversion for all of them:
// every character is followed by LF, and a character iconv refuses is skipped and left empty.
void ConvertAll(iconv_t cd, const std::vector<uint16_t>& codes, std::vector<uint32_t>* table) {
  std::string in;
  for (uint16_t c : codes) {
    if (c > 0xFF) in += static_cast<char>(c >> 8);
    in += static_cast<char>(c & 0xFF);
    in += '\n';
  }
  std::string out(in.size() * 4 + 16, '\0');
  char* ip = in.data();
  size_t il = in.size();
  char* op = out.data();
  size_t ol = out.size();
  size_t k = 0;                        // the character being converted
  const char* charStart = in.data();  // where it begins in `in`
  char* outStart = op;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  while (il > 0) {
    size_t r = iconv(cd, &ip, &il, &op, &ol);
    // Take every character that was converted whole (each ends with its LF).
    for (char* q = outStart; q < op; ++q)
      if (*q == '\n') {
        if (k < codes.size()) (*table)[codes[k]] = Pack(outStart, static_cast<size_t>(q - outStart));
        ++k;
        charStart += (codes[k - 1] > 0xFF ? 2 : 1) + 1;
        outStart = q + 1;
      }
    if (r != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) break;
    // Refused: skip this character and its LF; it stays empty.
    if (k >= codes.size()) break;
    size_t len = (codes[k] > 0xFF ? 2 : 1) + 1;
    ip = const_cast<char*>(charStart) + len;
    il = in.size() - static_cast<size_t>(ip - in.data());
    charStart = ip;
    op = outStart;
    ol = out.size() - static_cast<size_t>(op - out.data());
    ++k;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
}

const Table& GetTable() {
  static Table t;
  if (t.made) return t;
  t.made = true;
  t.single.assign(256, 0);
  t.pair.assign(65536, 0);
  for (int c = 0x20; c < 0x7F; ++c) {
    char b = static_cast<char>(c);
    t.single[c] = Pack(&b, 1);
  }
  iconv_t cd = iconv_open(LocaleCodeset().c_str(), "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) return t;
  std::vector<uint16_t> singles, pairs;
  for (int c = 0xA1; c <= 0xDF; ++c) singles.push_back(static_cast<uint16_t>(c));
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (!logscan::IsLead(static_cast<unsigned char>(lead))) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail)
      if (logscan::IsTrail(static_cast<unsigned char>(trail))) pairs.push_back(static_cast<uint16_t>(lead << 8 | trail));
  }
  ConvertAll(cd, singles, &t.single);
  ConvertAll(cd, pairs, &t.pair);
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
      uint32_t u = t.pair[c << 8 | p[i + 1]];
      if (u == 0) {
        Hex(out, c);
        Hex(out, p[i + 1]);
      } else {
        Unpack(out, u);
      }
      ++i;
      continue;
    }
    uint32_t u = t.single[c];
    if (u == 0 || logscan::IsLead(c)) Hex(out, c);
    else Unpack(out, u);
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
