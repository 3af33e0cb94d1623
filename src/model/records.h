// The records of the analysis: articles, boards, their flag bits, the two boards that are not
// numbered, and the attention strings. Every layer above the platform reads them.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct Article;
struct Board;
class BoardIndex;

// Settings bits the analysis reads (the reader keeps them in its flags word, beside its own).
constexpr uint16_t FlagVerbose = 0x0004;    // detailed progress listing
constexpr uint16_t FlagAttention = 0x0040;  // attention strings are looked for
constexpr uint16_t FlagDebug = 0x8000;      // -debug: taken and kept, read by nothing

// Board::flags
constexpr uint16_t BoardMail = 0x0001;
constexpr uint16_t BoardFreePost = 0x0002;
constexpr uint16_t BoardMarked = 0x0004;

// Article::flags
constexpr uint16_t ArticleRead = 0x0001;
constexpr uint16_t ArticleChainSpare = 0x0002;  // cleared by the chainer, no other use
constexpr uint16_t ArticleMarked = 0x0004;
constexpr uint16_t ArticleInTree = 0x0008;
constexpr uint16_t ArticleRoot = 0x0010;
constexpr uint16_t ArticleAttention = 0x0040;
constexpr uint16_t ArticlePrinted = 0x0080;

// Names of the two boards that are not numbered; a board is identified by its name, byte for byte.
inline constexpr const char MailBoardName[] = "《 電子メール 》";
inline constexpr const char FreeBoardName[] = "《 気軽な伝言板 》";

struct AttentionNode {
  AttentionNode* next = nullptr;
  std::string text;  // Shift-JIS
};

// A log as the analysis read it: the command-line argument that named it, and its size then (the
// viewer shows where an article stands in it). The analysis keeps one for each log
// (log/log_files.h).
struct LogFile {
  const char* path = nullptr;
  int64_t size = 0;
};

// An article holds no text: it records where its text lies in its log. The fields the sorting,
// chaining and walking of a board read come first, together.
struct Article {
  Article* next = nullptr;
  Article* prev = nullptr;
  Article* threadNext = nullptr;
  Article* threadPrev = nullptr;
  int32_t number = 0;         // kept as read: mail IDs run to five digits
  int32_t parentNumber = -1;  // -1: answers none
  uint32_t length = 0;        // bytes of text from offset; never cut to 16 bits
  uint16_t flags = 0;
  int64_t offset = 0;  // of the header line in its log
  int64_t lineNo = 0;  // real line number (from 1) where an editor opens the article
  Board* board = nullptr;
  const LogFile* log = nullptr;  // one for all the articles of a log
  // The writer and the title, Shift-JIS, one after the other where `texts` points, each followed
  // by a NUL: one pointer instead of a view of each (the record is most of the memory an article
  // takes). The analysis keeps them right after the record (log/article_pool); a record made
  // otherwise views texts its maker keeps alive as long as the record (SetTexts).
  const char* texts = kNoTexts;
  uint32_t writerSize = 0;  // a line is never held longer than a megabyte
  uint32_t titleSize = 0;

  static constexpr char kNoTexts[2] = {};
  std::string_view writer() const { return {texts, writerSize}; }
  std::string_view title() const { return {texts + writerSize + 1, titleSize}; }
  // Views the writer and the title laid out at `at` as above.
  void viewTexts(const char* at, size_t writer, size_t title) {
    texts = at;
    writerSize = static_cast<uint32_t>(writer);
    titleSize = static_cast<uint32_t>(title);
  }
  // The log's name as the command line gave it, and its size when analysed; NULL and 0 for a
  // record of no log.
  const char* logFile() const { return log ? log->path : nullptr; }
  int64_t logSize() const { return log ? log->size : 0; }
};

// Lays `writer` and `title` out in `storage` as a record holds them and points `a` at them: for a
// record made outside the analysis, whose maker keeps `storage` unchanged as long as the record.
inline void SetTexts(Article* a, std::string_view writer, std::string_view title, std::string* storage) {
  storage->assign(writer);
  storage->push_back('\0');
  storage->append(title);
  storage->push_back('\0');
  a->viewTexts(storage->data(), writer.size(), title.size());
}

struct Board {
  Board* next = nullptr;
  Board* prev = nullptr;
  Article* firstArticle = nullptr;
  Article* lastArticle = nullptr;
  int32_t articleCount = 0;
  uint16_t flags = 0;
  std::string name;  // "#%02d %s", or one of the two names above
};

// The boards in the order the logs named them.
struct BoardList {
  Board* firstBoard = nullptr;
  Board* lastBoard = nullptr;
  // The boards by name (model/board_index.h), for the analysis; made on first use.
  std::shared_ptr<BoardIndex> boardIndex;
};
