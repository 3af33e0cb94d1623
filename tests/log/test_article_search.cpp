// The search engine: the articles whose text holds every word, in the order of the scope, with
// their first matching line; stopping keeps what was found; a log that lost its text is counted.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "log/article_search.h"
#include "log/log_files.h"
#include "model/records.h"
#include "platform/cpus.h"
#include "platform/search_fold.h"

namespace {

struct Log {
  std::string path;
  Board board;
  std::vector<std::unique_ptr<Article>> articles;
  // Each text becomes one article, one after another in the log.
  explicit Log(const std::vector<std::string>& texts) {
    char name[] = "/tmp/revuva-search-test.XXXXXX";
    int fd = mkstemp(name);
    path = name;
    std::string all;
    for (const std::string& t : texts) {
      auto a = std::make_unique<Article>();
      a->offset = static_cast<int64_t>(all.size());
      a->length = static_cast<uint32_t>(t.size());
      a->number = static_cast<int32_t>(articles.size() + 1);
      a->board = &board;
      all += t;
      articles.push_back(std::move(a));
    }
    EXPECT_EQ(write(fd, all.data(), all.size()), static_cast<ssize_t>(all.size()));
    close(fd);
    for (auto& a : articles) a->log = logfiles::Keep(path.c_str(), a->logSize());
  }
  ~Log() { unlink(path.c_str()); }
  std::vector<Article*> scope(std::initializer_list<int> numbers) {
    std::vector<Article*> s;
    for (int n : numbers) s.push_back(articles[n - 1].get());
    return s;
  }
};

std::vector<int> Numbers(const SearchRun& run) {
  std::vector<int> n;
  for (const SearchHit& h : run.hits) n.push_back(h.article->number);
  return n;
}

TEST(ArticleSearch, EveryWordInTheScopesOrderWithTheFirstMatchingLine) {
  Log log({"Subj: one\r\nポインタの話\r\n", "Subj: two\r\nﾎﾟｲﾝﾀと配列\r\n", "Subj: three\r\n配列だけ\r\n",
           "Subj: ﾎﾟｲﾝﾀ four\r\n配列とポインタ\r\n"});
  const auto words = textfold::QueryWords("ポインタ 配列");
  SearchRun run = SearchArticles(log.scope({4, 3, 2, 1}), words, nullptr);
  EXPECT_EQ(Numbers(run), (std::vector<int>{4, 2}));
  ASSERT_EQ(run.hits.size(), 2u);
  EXPECT_EQ(run.hits[0].line, "Subj: ﾎﾟｲﾝﾀ four");  // the earliest match of either word
  EXPECT_EQ(run.hits[1].line, "ﾎﾟｲﾝﾀと配列");
  EXPECT_FALSE(run.stopped);
  EXPECT_EQ(run.unreadable, 0u);
}

TEST(ArticleSearch, OnSeveralThreadsTheResultIsTheSame) {
  // Enough text for several pieces of work, each article with the word or not.
  std::vector<std::string> texts;
  for (int i = 0; i < 3000; ++i)
    texts.push_back(std::string(1500, 'x') + (i % 7 == 0 ? "ＫＥＹ" : "kex") + "\r\n");
  Log log(texts);
  std::vector<Article*> scope;
  for (auto it = log.articles.rbegin(); it != log.articles.rend(); ++it) scope.push_back(it->get());
  cpus::Assume(1);
  SearchRun one = SearchArticles(scope, textfold::QueryWords("key"), nullptr);
  cpus::Assume(4);
  SearchRun four = SearchArticles(scope, textfold::QueryWords("key"), nullptr);
  cpus::Assume(0);
  EXPECT_EQ(one.hits.size(), 429u);
  EXPECT_EQ(Numbers(one), Numbers(four));
}

TEST(ArticleSearch, StoppingKeepsWhatWasFound) {
  Log log({"a hit\r\n", "a hit\r\n", "a hit\r\n", "a hit\r\n"});
  cpus::Assume(1);
  int calls = 0;
  SearchRun run =
      SearchArticles(log.scope({1, 2, 3, 4}), textfold::QueryWords("HIT"), [&](const Board* b, size_t hits) {
        EXPECT_EQ(b, &log.board);
        EXPECT_EQ(hits, static_cast<size_t>(calls));
        return ++calls <= 2;
      });
  cpus::Assume(0);
  EXPECT_TRUE(run.stopped);
  EXPECT_EQ(Numbers(run), (std::vector<int>{1, 2}));
}

TEST(ArticleSearch, TextTheLogNoLongerHoldsIsCounted) {
  Log log({"word\r\n", "word\r\n"});
  log.articles[1]->length = 100;  // runs past the end of the log
  Article gone;
  gone.log = logfiles::Keep("/nonexistent/revuva.log", gone.logSize());
  gone.length = 5;
  std::vector<Article*> scope = log.scope({1, 2});
  scope.push_back(&gone);
  SearchRun run = SearchArticles(scope, textfold::QueryWords("word"), nullptr);
  EXPECT_EQ(Numbers(run), (std::vector<int>{1}));
  EXPECT_EQ(run.unreadable, 2u);
  EXPECT_TRUE(SearchArticles(scope, {}, nullptr).hits.empty());
}

// A log replaced by a pipe since the analysis is not waited on: its articles cannot be read.
TEST(ArticleSearch, ALogReplacedByAPipeIsNotWaitedOn) {
  Log log({"word\r\n", "word\r\n"});
  ASSERT_EQ(unlink(log.path.c_str()), 0);
  ASSERT_EQ(mkfifo(log.path.c_str(), 0600), 0);
  alarm(30);  // a search that waits on the pipe ends the test program rather than holding it
  SearchRun run = SearchArticles(log.scope({1, 2}), textfold::QueryWords("word"), nullptr);
  alarm(0);
  EXPECT_TRUE(run.hits.empty());
  EXPECT_EQ(run.unreadable, 2u);
}

}  // namespace
