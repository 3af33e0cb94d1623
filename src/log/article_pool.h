// Article records taken from large blocks: one allocation for thousands of them, laid out in the
// order they were made (the listing and the screens walk them in nearly that order), each with
// its writer and title right after it, so that a record and its texts are read together.
#pragma once
#include "model/records.h"

#include <string_view>

namespace article_pool {

struct Block;

// Where a thread makes its records: logs analysed at once on several threads have an arena each,
// so that no two threads make records in one block. A thread without one uses the process's.
class Arena {
 public:
  Arena() = default;
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;
  // The records stay; the block being filled is given up to them, the room of the records
  // released here to the other threads.
  ~Arena();

  // Room of released records, by size (in steps of 8 bytes, up to 1 KB), to be made again.
  static constexpr size_t kClasses = 129;
  struct Slot {
    Slot* next;
  };

 private:
  friend Article* Make(const Article& from, std::string_view writer, std::string_view title);
  friend void Release(Article* a);
  friend void Share();
  friend void Trim();
  // The room kept here, of every size, goes to the room the threads share.
  void shareRoom();
  Block* current_ = nullptr;
  bool filledOne_ = false;  // a block was filled here: the next ones get huge pages
  Slot* free_[kClasses] = {};
  Slot* freeTail_[kClasses] = {};  // the last slot of each list, when it has one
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

// A new record copied from `from`, with copies of `writer` and `title` kept right after it (each
// followed by a NUL), which it views. NULL when memory ran out.
Article* Make(const Article& from, std::string_view writer, std::string_view title);
// Gives up a record and its texts. One that was not made here (a plain `new Article`) is deleted.
// A record may be released on any thread once the arena that made it is no longer filled at the
// same time. The room of a record of up to 1 KB with its texts is kept for a record of the same
// size (on the releasing thread's arena first, then on any thread's): a board whose numbers are
// shown again and again replaces its records without growing.
void Release(Article* a);
// The room released by the threads without an arena of their own goes to every thread (after
// joining a log analysed apart, say).
void Share();
// The room kept for records to come is given back, blocks left empty with it. Only while no other
// thread makes or releases records.
void Trim();

}  // namespace article_pool
