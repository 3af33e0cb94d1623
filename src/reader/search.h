// Search across the articles: the words asked for in a line input, a progress pane that Esc
// stops, and the results as a list from which the viewer opens each article with its matches.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "reader/article_pager.h"

struct ReaderContext;

int SearchFromBoardMenu(ReaderContext* rc);  // every board
int SearchFromTree(ReaderContext* rc);       // the board of the open tree
int SearchFromArticle(ReaderContext* rc);    // selectedData first, then the rest of its board

// The matches of the (folded) words on each screen line of an article's text, cut as the viewer
// cuts it at `cols` columns.
std::vector<LineMarks> ArticleLineMarks(std::string_view text, const std::vector<std::string>& words,
                                        int cols);
