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
  static const std::vector<std::string> firsts = {"a", "M", "P", "*", "\x1b", "0", "9", "\r", "\0", " ",
                                                  "\x82\xa0", "\n", "x"};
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
      case 0: s += "\n"; break;
      case 1: s += "\r\r\n"; break;
      default: s += "\r\n";
    }
  }
  if (rng() % 2) s += "last line without an end";
  return s;
}

}  // namespace

TEST(LineReader, StopSetHoldsTheBytesAndCarriageReturn) {
  StopSet set("MP0");
  for (int c = 0; c < 256; ++c) EXPECT_EQ(set.has(static_cast<unsigned char>(c)), c == 'M' || c == 'P' || c == '0' || c == '\r') << c;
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
  for (size_t at : {size_t{30}, size_t{31}, size_t{32}, size_t{63}, size_t{64}, size_t{65}, size_t{66},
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
