// Search across the articles: the words asked for in a line input, a progress pane that Esc
// stops, and the results as a list from which the viewer opens each article with its matches.
#pragma once
struct ReaderContext;

int SearchFromBoardMenu(ReaderContext* rc);  // every board
int SearchFromTree(ReaderContext* rc);       // the board of the open tree
int SearchFromArticle(ReaderContext* rc);    // selectedData first, then the rest of its board
