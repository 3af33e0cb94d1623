// Article records taken from large blocks: one allocation for thousands of them, laid out in the
// order they were made (the listing and the screens walk them in nearly that order), each with
// its writer and title right after it, so that a record and its texts are read together.
#pragma once
#include "model/records.h"

namespace article_pool {

struct Block;

// Where a thread makes its records: logs analysed at once on several threads have an arena each,
// so that no two threads make records in one block. A thread without one uses the process's.
class Arena {
 public:
  Arena() = default;
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;
  // The records stay; the block being filled is given up to them.
  ~Arena();

 private:
  friend Article* Make(const Article& from);
  Block* current_ = nullptr;
};

// The calling thread makes its records in `arena` while this lives.
class UseArena {
 public:
  explicit UseArena(Arena* arena);
  ~UseArena();
  UseArena(const UseArena&) = delete;
  UseArena& operator=(const UseArena&) = delete;

 private:
  Arena* before_;
};

// A new record copied from `from`, with copies of its writer and title kept beside it (each
// followed by a NUL); the record's views point to the copies. NULL when memory ran out.
Article* Make(const Article& from);
// Gives up a record and its texts. One that was not made here (a plain `new Article`) is deleted.
// A record may be released on any thread once the arena that made it is no longer filled at the
// same time.
void Release(Article* a);

}  // namespace article_pool
