// AFL++ harness over the whole analysis: scanning, joining logs analysed at once, sorting,
// chaining and the listing. The first byte of an input chooses the settings (bit 0: attention
// strings, bit 1: the -v listing, bit 2: progress output at all); the whole input is the log
// (seeds put the settings byte on a line of its own). The log, its second half and the log again
// are analysed as the logs of one start, once one after another and once several at once, each
// log split into stretches of a few dozen bytes: the progress output (stdout and stderr) and the
// listing must be the same.
#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "log/chain_threads.h"
#include "log/listing.h"
#include "log/analyse_logs.h"
#include "log/log_scanner.h"
#include "log/progress.h"
#include "log/sort_articles.h"
#include "model/records.h"
#include "platform/cpus.h"
#include "platform/memory.h"
#include "platform/text.h"

#ifdef REVUVA_AFL_PERSISTENT
__AFL_FUZZ_INIT();
#endif

// What the reader relies on: both orders run through every article of a board exactly once.
static void CheckBoards(BoardList* boards) {
  for (Board* b = boards->firstBoard; b; b = b->next) {
    int n = 0, t = 0;
    for (Article* a = b->firstArticle; a; a = a->next) {
      ++n;
      if (a->next && a->next->number < a->number) abort();
      if (a->next && a->next->prev != a) abort();
      if (a->board != b) abort();
    }
    for (Article* a = b->firstArticle; a; a = a->threadNext) {
      if (++t > n) abort();
      if (a->threadNext && a->threadNext->threadPrev != a) abort();
    }
    if (t != n || n != b->articleCount) abort();
  }
}

struct Outcome {
  int code = 0;
  std::string out, err, listing;
};

static std::string ReadBack(int fd) {
  std::string s;
  lseek(fd, 0, SEEK_SET);
  char buf[65536];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) s.append(buf, static_cast<size_t>(n));
  return s;
}

// The logs analysed as a start would (one after another when `oneByOne`, else several at once and
// joined), then sorted, chained and listed (on threads unless `oneByOne`); the progress output and
// the listing are kept.
static Outcome Analyse(const std::vector<LogJob>& jobs, bool progress, bool oneByOne) {
  Outcome o;
  BoardList boards;
  std::vector<const char*> logFiles;
  SetAnalysisProgress(progress);
  mem::FailAfter(oneByOne ? LONG_MAX : -1);  // a budget that never ends keeps one thread
  char outPath[] = "/tmp/revuva-fuzz-out-XXXXXX";
  int outFd = mkstemp(outPath);
  char errPath[] = "/tmp/revuva-fuzz-err-XXXXXX";
  int errFd = mkstemp(errPath);
  int saved = dup(STDOUT_FILENO);
  int savedErr = dup(STDERR_FILENO);
  dup2(outFd, STDOUT_FILENO);
  dup2(errFd, STDERR_FILENO);
  o.code = AnalyseLogs(&boards, &logFiles, jobs, progress);
  SetAnalysisProgress(false);
  text::FlushOut();
  dup2(saved, STDOUT_FILENO);
  dup2(savedErr, STDERR_FILENO);
  close(saved);
  close(savedErr);
  o.out = ReadBack(outFd);
  o.err = ReadBack(errFd);
  close(outFd);
  close(errFd);
  unlink(outPath);
  unlink(errPath);
  char* buf = nullptr;
  size_t len = 0;
  FILE* f = open_memstream(&buf, &len);
  if (o.code == 0) {
    if (oneByOne) {
      for (Board* b = boards.firstBoard; b; b = b->next) {
        SortArticles(&b->firstArticle, &b->lastArticle);
        ChainThreads(b->firstArticle);
      }
      PrintListing(&boards, f);
    } else {
      SortChainAndPrintListing(&boards, f);
    }
    CheckBoards(&boards);
  }
  fclose(f);
  o.listing.assign(buf, len);
  free(buf);
  mem::FailAfter(-1);
  FreeBoards(&boards);
  return o;
}

// The log, its second half and the log again: numbers shown again across logs, free-board visits
// numbered on. Both ways of analysing them must agree byte for byte.
static void RunOne(const char* whole, const char* half, unsigned mode) {
  std::vector<std::string> attention;
  if (mode & 1) attention = {"ZNB", "ﾃｽﾄ", "漢字", "B"};
  uint16_t flags = (mode & 1 ? FlagAttention : 0) | (mode & 2 ? FlagVerbose : 0);
  std::vector<LogJob> jobs = {{whole, flags, attention},
                              {half, static_cast<uint16_t>(flags ^ FlagVerbose), {}},
                              {whole, flags, attention}};
  bool progress = (mode & 4) != 0;
  Outcome one = Analyse(jobs, progress, true);
  Outcome many = Analyse(jobs, progress, false);
  if (one.code != many.code || one.out != many.out || one.err != many.err || one.listing != many.listing)
    abort();
}

static void WriteLogs(const unsigned char* data, size_t len, const char* whole, const char* half) {
  FILE* f = fopen(whole, "wb");
  if (!f) abort();
  fwrite(data, 1, len, f);
  fclose(f);
  f = fopen(half, "wb");
  if (!f) abort();
  fwrite(data + len / 2, 1, len - len / 2, f);
  fclose(f);
}

static unsigned FirstByte(const char* name) {
  FILE* f = fopen(name, "rb");
  if (!f) return 0;
  int c = fgetc(f);
  fclose(f);
  return c == EOF ? 0 : static_cast<unsigned>(c);
}

int main(int argc, char** argv) {
  text::InitLocale();
  cpus::Assume(4);       // afl-fuzz binds each instance to one processor: the threads are wanted here
  SetSplitSizes(1, 48);  // every log split, wherever it holds a channel mark
  progress::SetStatusInterval(-1);  // outputs compared must not depend on time
  int devnull = open("/dev/null", O_WRONLY);
  if (devnull >= 0) dup2(devnull, STDOUT_FILENO);
  char whole[] = "/tmp/revuva-fuzz-XXXXXX";
  char half[] = "/tmp/revuva-fuzz-half-XXXXXX";
  int fd = mkstemp(whole);
  int fd2 = mkstemp(half);
  if (fd < 0 || fd2 < 0) return 1;
  close(fd);
  close(fd2);
#ifdef REVUVA_AFL_PERSISTENT
  __AFL_INIT();
  unsigned char* buf = __AFL_FUZZ_TESTCASE_BUF;
  while (__AFL_LOOP(10000)) {
    size_t len = __AFL_FUZZ_TESTCASE_LEN;
    WriteLogs(buf, len, whole, half);
    RunOne(whole, half, len ? buf[0] : 0);
  }
#else
  for (int i = 1; i < argc; ++i) {
    std::string data;
    if (FILE* f = fopen(argv[i], "rb")) {
      char b[65536];
      size_t n;
      while ((n = fread(b, 1, sizeof b, f)) > 0) data.append(b, n);
      fclose(f);
    }
    WriteLogs(reinterpret_cast<const unsigned char*>(data.data()), data.size(), whole, half);
    RunOne(whole, half, FirstByte(argv[i]));
  }
#endif
  unlink(whole);
  unlink(half);
  return 0;
}
