// Helpers of the analysis tests: logs written from lines (Shift-JIS literals), analysed into boards
// of their own, and the standard output of a stretch of code.
#pragma once
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "log/chain_threads.h"
#include "log/listing.h"
#include "log/log_scanner.h"
#include "log/progress.h"
#include "log/sort_articles.h"
#include "model/records.h"
#include "platform/text.h"

namespace logtest {

inline std::string Join(std::initializer_list<std::string> lines, const char* eol = "\r\n") {
  std::string s;
  for (const std::string& l : lines) s += l + eol;
  return s;
}

struct LogRun {
  BoardList boards;
  ScanSettings settings;
  AttentionNode* attentionStrings = nullptr;  // what settings.attentionList points to
  std::vector<const char*> logFiles;
  std::deque<std::string> paths;  // stable: articles point to these names
  std::string dir;

  LogRun() {
    char tmpl[] = "/tmp/revuva-logtest-XXXXXX";
    dir = mkdtemp(tmpl);
    SetAnalysisProgress(false);
    // Outputs compared or pinned must not depend on time: no status line unless a test asks.
    progress::SetStatusInterval(-1);
  }
  ~LogRun() {
    FreeBoards(&boards);
    for (AttentionNode* n = attentionStrings; n;) {
      AttentionNode* nn = n->next;
      delete n;
      n = nn;
    }
    for (const std::string& p : paths) unlink(p.c_str());
    rmdir(dir.c_str());
    SetAnalysisProgress(true);
  }

  const char* write(const std::string& bytes, const char* name = nullptr) {
    std::string p = dir + "/" + (name ? name : ("log" + std::to_string(paths.size()) + ".log"));
    FILE* f = fopen(p.c_str(), "wb");
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    paths.push_back(p);
    return paths.back().c_str();
  }
  int analyse(const std::string& bytes) { return ScanLog(&boards, settings, write(bytes)); }
  void attention(std::initializer_list<const char*> words) {
    AttentionNode** tail = &attentionStrings;
    while (*tail) tail = &(*tail)->next;
    for (const char* w : words) {
      *tail = new AttentionNode{nullptr, w};
      tail = &(*tail)->next;
    }
    settings.attentionList = attentionStrings;
    settings.flags |= FlagAttention;
  }
  Board* board(const std::string& name) {
    for (Board* b = boards.firstBoard; b; b = b->next)
      if (b->name == name) return b;
    return nullptr;
  }
  std::vector<std::string> boardNames() {
    std::vector<std::string> v;
    for (Board* b = boards.firstBoard; b; b = b->next) v.push_back(b->name);
    return v;
  }
  static std::vector<Article*> articles(Board* b) {
    std::vector<Article*> v;
    for (Article* a = b ? b->firstArticle : nullptr; a; a = a->next) v.push_back(a);
    return v;
  }
  static std::vector<int> numbers(Board* b) {
    std::vector<int> v;
    for (Article* a : articles(b)) v.push_back(a->number);
    return v;
  }
  void sortAndChain() {
    for (Board* b = boards.firstBoard; b; b = b->next) {
      SortArticles(&b->firstArticle, &b->lastArticle);
      ChainThreads(b->firstArticle);
    }
  }
  std::string listing() {
    sortAndChain();
    char* buf = nullptr;
    size_t len = 0;
    FILE* f = open_memstream(&buf, &len);
    PrintListing(&boards, f);
    fclose(f);
    std::string s(buf, len);
    free(buf);
    return s;
  }
};

// Everything written to descriptor `out` (1 or 2) while `fn` runs.
template <typename Fn>
std::string CaptureFd(int out, Fn fn) {
  fflush(stdout);
  fflush(stderr);
  char tmpl[] = "/tmp/revuva-stdout-XXXXXX";
  int fd = mkstemp(tmpl);
  int saved = dup(out);
  dup2(fd, out);
  fn();
  fflush(stdout);
  fflush(stderr);
  text::FlushOut();
  dup2(saved, out);
  close(saved);
  std::string s;
  lseek(fd, 0, SEEK_SET);
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) s.append(buf, static_cast<size_t>(n));
  close(fd);
  unlink(tmpl);
  return s;
}
template <typename Fn>
std::string CaptureStdout(Fn fn) {
  return CaptureFd(1, fn);
}
template <typename Fn>
std::string CaptureStderr(Fn fn) {
  return CaptureFd(2, fn);
}

// An article header as the host prints it: number at column 10, writer after column 24, the
// board on the time line at column 24, the subject, and three more lines.
inline std::string Header(int no, const std::string& writer, int board, const std::string& title,
                          const std::string& subj) {
  char b[64];
  snprintf(b, sizeof b, "Message  #%04d  of 9999  ", no);
  return Join({std::string(b) + writer,
               "Time: 96/05/01 21:03:11 Section " + std::to_string(board) + " " + title, "Subj: " + subj,
               "----", "", ""});
}

}  // namespace logtest
