// The search's marks line up with the lines the viewer cuts, and its N-walk of a cut match.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log/log_files.h"
#include "article_pager_fixture.h"
#include "platform/search_fold.h"
#include "reader/article_viewer.h"
#include "reader/search.h"

using viewertest::FixturePath;
using viewertest::ReadAll;
using viewertest::World;

namespace {

// For each word: every span of the marks, joined with the spans that continue it on the next
// lines, folds to the word, and the spans start where the viewer's lines hold those bytes.
TEST(SearchMarks, SpansFallOnTheViewersLinesAtEveryWidth) {
  for (int cols : {80, 72, 100}) {
    World w(cols, 25);
    w.log = FixturePath("viewer_lines.log");
    const std::string bytes = ReadAll(w.log);
    Article* a = w.add(1);
    a->log = logfiles::Keep(w.log.c_str(), a->logSize());
    a->offset = 0;
    a->length = static_cast<uint32_t>(bytes.size());
    MenuLine* lines = ReadArticleLines(a, &w.rc);
    ASSERT_NE(lines, nullptr);
    std::vector<std::string> text;
    for (MenuLine* l = lines; l; l = l->next) text.push_back(l->text);
    FreeArticleLines(lines);
    text.pop_back();  // the end-of-article line

    for (const char* word : {"速報", "ａ", "漢", "アイ", "最後"}) {
      const std::vector<std::string> words = textfold::QueryWords(word);
      std::vector<LineMarks> marks = ArticleLineMarks(bytes, words, cols);
      ASSERT_EQ(marks.size(), text.size()) << cols;
      size_t starts = 0, expected = textfold::MatchRanges(bytes, words).size();
      for (size_t i = 0; i < marks.size(); ++i) {
        for (size_t k = 0; k < marks[i].size(); ++k) {
          const MatchSpan& m = marks[i][k];
          ASSERT_LE(static_cast<size_t>(m.to), text[i].size());
          if (m.continued) continue;
          ++starts;
          std::string joined = text[i].substr(m.from, m.to - m.from);
          if (k + 1 == marks[i].size() && i + 1 < marks.size() && !marks[i + 1].empty() &&
              marks[i + 1][0].continued)
            joined += text[i + 1].substr(0, marks[i + 1][0].to);
          EXPECT_EQ(textfold::Fold(joined), words[0]) << word << " line " << i << " at " << cols;
        }
      }
      EXPECT_EQ(starts, expected) << word << " at " << cols;
    }
  }
}

TEST(SearchMarks, AMatchCutByTheEdgeIsOneMatch) {
  // 78 bytes, then 速報 across the 80th column: "速" ends line 1, "報" starts line 2.
  std::string text = std::string(78, 'd') + "速報\r\n";
  auto marks = ArticleLineMarks(text, textfold::QueryWords("速報"), 80);
  ASSERT_EQ(marks.size(), 2u);
  ASSERT_EQ(marks[0].size(), 1u);
  ASSERT_EQ(marks[1].size(), 1u);
  EXPECT_FALSE(marks[0][0].continued);
  EXPECT_EQ(marks[0][0].from, 78);
  EXPECT_TRUE(marks[1][0].continued);
  EXPECT_EQ(marks[1][0].to, 2);
}

}  // namespace
