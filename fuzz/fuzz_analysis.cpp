// AFL++ harness over the whole analysis of one log: scanning, sorting, chaining and the listing.
// The first byte of an input chooses the settings (bit 0: attention strings, bit 1: the -v
// listing, bit 2: progress output at all); the whole input is the log (seeds put the settings
// byte on a line of its own). The log is analysed twice, as two logs of one run.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "log/CHAIN.h"
#include "log/LIST.h"
#include "log/ONEFILE.h"
#include "log/SORT.h"
#include "main/REVUVA.h"
#include "platform/TEXT.h"

#ifdef REVUVA_AFL_PERSISTENT
__AFL_FUZZ_INIT();
#endif

static void FreeAll(ReaderContext* rc) {
  FreeBoards(rc);
  for (AttentionNode* n = rc->attentionList; n;) {
    AttentionNode* nn = n->next;
    delete n;
    n = nn;
  }
}

static void RunOne(const char* path, FILE* sink, unsigned mode) {
  ReaderContext rc;
  if (mode & 1) {
    const char* words[] = {"ZNB", "ﾃｽﾄ", "漢字", "B"};
    AttentionNode** tail = &rc.attentionList;
    for (const char* w : words) {
      *tail = new AttentionNode{nullptr, w};
      tail = &(*tail)->next;
    }
    rc.flags |= FlagAttention;
  }
  if (mode & 2) rc.flags |= FlagVerbose;
  SetAnalysisProgress((mode & 4) != 0);
  rc.logFiles.push_back(path);
  if (OneFile(&rc, path) == 0 && OneFile(&rc, path) == 0) {
    for (BCB* b = rc.firstBoard; b; b = b->next) {
      SortACB(&b->firstArticle, &b->lastArticle);
      ChainACB(b->firstArticle);
      // What the reader relies on: both orders run through every article exactly once.
      int n = 0, t = 0;
      for (ACB* a = b->firstArticle; a; a = a->next) {
        ++n;
        if (a->next && a->next->number < a->number) abort();
        if (a->next && a->next->prev != a) abort();
      }
      for (ACB* a = b->firstArticle; a; a = a->threadNext) {
        if (++t > n) abort();
        if (a->threadNext && a->threadNext->threadPrev != a) abort();
      }
      if (t != n || n != b->articleCount) abort();
    }
    PrintListing(&rc, sink);
  }
  FreeAll(&rc);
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
  FILE* sink = fopen("/dev/null", "w");
  int devnull = open("/dev/null", O_WRONLY);
  if (devnull >= 0) dup2(devnull, STDOUT_FILENO);
#ifdef REVUVA_AFL_PERSISTENT
  char path[] = "/tmp/revuva-fuzz-XXXXXX";
  int fd = mkstemp(path);
  if (fd < 0) return 1;
  close(fd);
  __AFL_INIT();
  unsigned char* buf = __AFL_FUZZ_TESTCASE_BUF;
  while (__AFL_LOOP(10000)) {
    size_t len = __AFL_FUZZ_TESTCASE_LEN;
    FILE* f = fopen(path, "wb");
    if (!f) return 1;
    fwrite(buf, 1, len, f);
    fclose(f);
    RunOne(path, sink, len ? buf[0] : 0);
  }
  unlink(path);
#else
  for (int i = 1; i < argc; ++i) RunOne(argv[i], sink, FirstByte(argv[i]));
#endif
  return 0;
}
