// The thread tree lines of one board.
#pragma once
#include <cstddef>
#include <cstdint>
struct ReaderContext;
struct Article;
struct MenuLine;
struct Board;
struct MenuKey;

// The keys of a tree line; the mail board's answer R and W with a mail reply.
constexpr int TreeKeyCount = 11;
extern const MenuKey TreeKeys[TreeKeyCount];
extern const MenuKey MailTreeKeys[TreeKeyCount];
const MenuKey* TreeKeysFor(const Board* board);

MenuLine* BuildTreeLines(ReaderContext* rc, Article* first, int* count);
void FreeTreeLines(MenuLine* first);
uint8_t ArticleColor(const Article* a);
uint8_t ArticleColorForFlags(uint16_t flags);
int FormatWriterTitle(ReaderContext* rc, const Article* a, char* dest, int room, int response);
int ClearTreeReadFlags(ReaderContext* rc);
int ClearTreeMarks(ReaderContext* rc);
