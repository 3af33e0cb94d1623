// The line reader against itself: passing over lines with skipWhile must give exactly the lines,
// offsets and line numbers that reading every line gives, and never pass a line that stops.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "log/line_reader.h"

using logscan::Line;
using logscan::LineReader;
using logscan::StopSet;

namespace {

struct Seen {
  std::string text;
  int64_t start, no;
};

class TempLog {
 public:
  explicit TempLog(const std::string& bytes) {
    char name[] = "/tmp/revuva-lineread-XXXXXX";
    int fd = mkstemp(name);
    path_ = name;
    EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fd);
    size_ = static_cast<int64_t>(bytes.size());
  }
  ~TempLog() { unlink(path_.c_str()); }
  void open(LineReader* r) const { r->attach(::open(path_.c_str(), O_RDONLY), size_); }

 private:
  std::string path_;
  int64_t size_;
};

std::vector<Seen> AllLines(const TempLog& log) {
  LineReader r;
  log.open(&r);
  std::vector<Seen> v;
  Line l;
  while (r.next(&l)) v.push_back({std::string(l.s, l.n), l.start, l.no});
  return v;
}

// Reads with skipWhile before every line; checks what it passed over against the whole list.
void CheckSkipping(const std::string& bytes, const StopSet& stop) {
  TempLog log(bytes);
  std::vector<Seen> all = AllLines(log);
  LineReader r;
  log.open(&r);
  Line l;
  size_t k = 0;  // index in `all` of the next line
  for (;;) {
    int64_t before = r.linesRead();
    r.skipWhile(stop);
    int64_t passed = r.linesRead() - before;
    ASSERT_LE(k + static_cast<size_t>(passed), all.size());
    for (int64_t j = 0; j < passed; ++j) {
      const Seen& s = all[k + static_cast<size_t>(j)];
      // A line passed over is empty or begins with a byte outside the set, and its raw text
      // began with no CR but for an empty line (the raw bytes are checked through its offset).
      const std::string& raw = bytes;
      unsigned char first = static_cast<unsigned char>(raw[static_cast<size_t>(s.start)]);
      bool emptyCrLf = first == '\r' && raw.compare(static_cast<size_t>(s.start), 2, "\r\n") == 0;
      ASSERT_TRUE(emptyCrLf || !stop.has(first)) << "line " << s.no << " passed over";
    }
    k += static_cast<size_t>(passed);
    if (passed > 0) {
      ASSERT_EQ(r.lastStart(), all[k - 1].start);
    }
    if (!r.next(&l)) break;
    ASSERT_LT(k, all.size());
    EXPECT_EQ(std::string(l.s, l.n), all[k].text);
    EXPECT_EQ(l.start, all[k].start);
    ASSERT_EQ(l.no, all[k].no);
    ++k;
  }
  EXPECT_EQ(k, all.size());
}

std::string RandomLog(std::mt19937& rng, size_t lines) {
  static const std::vector<std::string> firsts = {"a",  "M",  "P", "*",        "\x1b", "0", "9",
                                                  "\r", "\0", " ", "\x82\xa0", "\n",   "x"};
  std::string s;
  for (size_t i = 0; i < lines; ++i) {
    unsigned pick = rng() % 100;
    if (pick < 60) {
      s.append(rng() % 120, 'b');  // plain text, first byte 'b'
    } else if (pick < 75) {
      // nothing: an empty line
    } else if (pick < 77) {
      s.append(5000 + rng() % 200000, 'l');  // longer than a buffer
    } else {
      s += firsts[rng() % firsts.size()];
      s.append(rng() % 40, 'c');
    }
    switch (rng() % 10) {
      case 0:
        s += "\n";
        break;
      case 1:
        s += "\r\r\n";
        break;
      default:
        s += "\r\n";
    }
  }
  if (rng() % 2) s += "last line without an end";
  return s;
}

}  // namespace

TEST(LineReader, StopSetHoldsTheBytesAndCarriageReturn) {
  StopSet set("MP0");
  for (int c = 0; c < 256; ++c)
    EXPECT_EQ(set.has(static_cast<unsigned char>(c)), c == 'M' || c == 'P' || c == '0' || c == '\r') << c;
  EXPECT_TRUE(set.nibbles());
  // More than eight high nibbles: no vector form, the same answers.
  StopSet wide("\x01\x11\x21\x31\x41\x51\x61\x71\x81");
  EXPECT_FALSE(wide.nibbles());
  EXPECT_TRUE(wide.has(0x81));
}

TEST(LineReader, SkippingGivesTheSameLinesAsReadingThem) {
  const StopSet section("*\x1bPM0123456789\0");
  const StopSet none("");
  const StopSet wide("\x01\x11\x21\x31\x41\x51\x61\x71\x81M");
  std::mt19937 rng(7);
  for (int round = 0; round < 40; ++round) {
    std::string log = RandomLog(rng, 200 + rng() % 3000);
    SCOPED_TRACE("round " + std::to_string(round));
    CheckSkipping(log, section);
    CheckSkipping(log, none);
    CheckSkipping(log, wide);
  }
}

TEST(LineReader, SkippingAtTheEdgesOfTheBuffer) {
  // A stop placed at every position around a block and around the end of the first read.
  const StopSet set("M");
  for (size_t at :
       {size_t{30}, size_t{31}, size_t{32}, size_t{63}, size_t{64}, size_t{65}, size_t{66},
        size_t{(1u << 17) - 2}, size_t{(1u << 17) - 1}, size_t{1u << 17}, size_t{(1u << 17) + 1}}) {
    for (const char* eol : {"\r\n", "\n"}) {
      std::string log;
      while (log.size() + 4 < at) log += std::string(1 + log.size() % 37, 't') + eol;
      log.append(at > log.size() ? at - log.size() : 0, 'u');
      log += eol;
      log += "Mark\r\n\r\nafter\r\n";
      SCOPED_TRACE("stop near " + std::to_string(at) + (eol[0] == '\n' ? " LF" : " CR LF"));
      CheckSkipping(log, set);
    }
  }
}

// --- Lines too long to hold ---

namespace {

struct LongCase {
  const char* what;
  std::string line;  // without its line end
  std::vector<std::pair<std::string, bool>> needles;
  std::vector<int64_t> expected;  // the first place of each in the line's text (CRs dropped), or -1
};

}  // namespace

TEST(LineReader, LongLinesAreSearchedAsTheyGoBy) {
  const size_t held = LineReader::kHeldLine;
  std::string plain(3 * held + 12345, 'a');
  std::string across = plain;
  across.replace(held - 3, 6, "NEEDLE");           // across the end of the part held
  across.replace(2 * held + 131069, 6, "NEEDLE");  // a later one does not count
  std::string late = plain;
  late.replace(late.size() - 7, 7, "THE END");  // at the very end
  // Kanji pairs all the way: "KA" after a lead byte is no text of its own.
  std::string pairs;
  while (pairs.size() < 2 * held) pairs += "\x82\xA0";
  std::string onTrail = pairs;
  onTrail.replace(held + 1, 2, "KA");  // would begin on a trail byte
  std::string onLead = pairs + "KA";
  std::string crs = plain;
  for (size_t i = 1; i < crs.size(); i += 97) crs[i] = '\r';  // dropped, as in every line
  crs.insert(crs.size() - 10, "NE\r\rEDLE");
  std::string nul = plain;
  nul[held + 10] = '\0';
  nul.replace(held + 20, 6, "NEEDLE");  // after the NUL: not in the line
  auto crsAt = [&] {
    std::string t;
    for (char c : crs)
      if (c != '\r') t += c;
    return static_cast<int64_t>(t.find("NEEDLE"));
  };
  const LongCase cases[] = {
      {"across the end of the part held",
       across,
       {{"NEEDLE", false}, {"aaaNEE", true}, {"none", false}},
       {static_cast<int64_t>(held - 3), static_cast<int64_t>(held - 6), -1}},
      {"at the end of the line", late, {{"THE END", false}}, {static_cast<int64_t>(late.size() - 7)}},
      {"on a trail byte", onTrail, {{"KA", true}, {"KA", false}}, {-1, static_cast<int64_t>(held + 1)}},
      {"after the last pair", onLead, {{"KA", true}}, {static_cast<int64_t>(pairs.size())}},
      {"with CRs", crs, {{"NEEDLE", false}}, {crsAt()}},
      {"cut at a NUL", nul, {{"NEEDLE", false}, {"", true}}, {-1, 0}},
  };
  for (const LongCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempLog log("first\r\n" + c.line + "\r\nafter\r\n");
    LineReader r;
    std::vector<logscan::LongLine::Needle> needles;
    for (const auto& [text, boundary] : c.needles) needles.push_back({text, boundary, ""});
    r.watch(needles);
    log.open(&r);
    Line l;
    ASSERT_TRUE(r.next(&l));
    EXPECT_EQ(l.whole, nullptr);
    ASSERT_TRUE(r.next(&l));
    ASSERT_NE(l.whole, nullptr);
    EXPECT_EQ(l.no, 2);
    EXPECT_EQ(l.start, 7);
    EXPECT_FALSE(l.lf);
    EXPECT_LE(l.n, held);
    EXPECT_EQ(std::string(l.s, std::min<size_t>(l.n, 5)),
              c.line[0] == '\x82' ? c.line.substr(0, 5) : "aaaaa");
    for (size_t i = 0; i < c.needles.size(); ++i) {
      const int64_t* at = l.whole->first(c.needles[i].first, c.needles[i].second);
      ASSERT_NE(at, nullptr) << i;
      EXPECT_EQ(*at, c.expected[i]) << i;
    }
    EXPECT_EQ(l.whole->first("unwatched", false), nullptr);
    ASSERT_TRUE(r.next(&l));
    EXPECT_EQ(std::string(l.s, l.n), "after");
    EXPECT_EQ(l.no, 3);
    EXPECT_EQ(l.start, static_cast<int64_t>(7 + c.line.size() + 2));
    EXPECT_EQ(l.whole, nullptr);
    EXPECT_FALSE(r.next(&l));
  }
}

// skipWhile stops before a line too long to hold, which next() then gives in pieces.
TEST(LineReader, SkippingStopsBeforeALongLine) {
  std::string bytes = "a\r\nb\r\n" + std::string(LineReader::kHeldLine * 2, 'x') + "\r\nMessage\r\n";
  TempLog log(bytes);
  LineReader r;
  log.open(&r);
  StopSet stop("M");
  Line l;
  r.skipWhile(stop);
  ASSERT_TRUE(r.next(&l));
  while (!l.whole) {
    r.skipWhile(stop);
    ASSERT_TRUE(r.next(&l));
  }
  EXPECT_EQ(l.no, 3);
  EXPECT_EQ(l.start, 6);
  r.skipWhile(stop);
  ASSERT_TRUE(r.next(&l));
  EXPECT_EQ(std::string(l.s, l.n), "Message");
  EXPECT_EQ(l.no, 4);
}

// The numbers of a header's fields: digits from a column, blanks before them when asked, at most
// so many digits, the value held at INT32_MAX.
TEST(ReadNumber, DigitsFromAColumn) {
  struct Case {
    const char* text;
    size_t col;
    bool skipBlanks;
    size_t maxDigits;
    bool read;
    int32_t value;
  };
  const Case cases[] = {
      {"Message  #0298  of", 10, true, 4, true, 298},
      {"Message  #12345", 10, true, 4, true, 1234},  // the fifth digit is not read
      {"#  \t\v\f42x", 1, true, 0, true, 42},
      {"#  42", 1, false, 0, false, 0},  // a blank where no blanks are skipped
      {"Re:294) t", 3, false, 0, true, 294},
      {"Re:) t", 3, false, 0, false, 0},
      {"7", 0, false, 2, true, 7},
      {"123", 1, false, 1, true, 2},
      {"12", 5, true, 0, false, 0},  // the column lies past the text
      {"  ", 0, true, 0, false, 0},
      {"2147483647", 0, false, 0, true, INT32_MAX},
      {"2147483648", 0, false, 0, true, INT32_MAX},
      {"99999999999999999999999", 0, false, 0, true, INT32_MAX},
      {"0000000000000000000042", 0, false, 0, true, 42},
      {"214748364", 0, false, 0, true, 214748364},
  };
  for (const Case& c : cases) {
    int32_t v = -5;
    const std::string text = c.text;
    EXPECT_EQ(logscan::ReadNumber(text.data(), text.size(), c.col, c.skipBlanks, c.maxDigits, &v), c.read)
        << c.text;
    EXPECT_EQ(v, c.read ? c.value : -5) << c.text;
  }
}
