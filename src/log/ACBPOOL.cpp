#include "log/ACBPOOL.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <unordered_set>

#include "platform/MEMORY.h"

namespace acbpool {
namespace {

// Blocks are aligned to kBlock, so a record finds its block by masking its address (a record
// always lies in the first kBlock bytes of its block). A block is given back when its last record
// is released. Its pages are made present at once (one call instead of a page fault for every
// 4 KB). A record whose texts do not fit a block gets a block of its own, as large as it needs.
constexpr size_t kBlock = 1024 * 1024;
constexpr size_t kLine = 64;  // records start on a cache line

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

static_assert(std::is_trivially_destructible_v<ACB>, "records are given up without a destructor");

struct Block {
  size_t size = 0;  // bytes mapped
  size_t live = 0;  // records made and not yet released
  size_t used = 0;  // bytes handed out, from the block's start
};

constexpr size_t Round(size_t n) { return (n + kLine - 1) / kLine * kLine; }
constexpr size_t kFirst = Round(sizeof(Block));

Block* g_current = nullptr;
// The blocks alive: a record outside them came from somewhere else.
std::unordered_set<uintptr_t>* g_blocks = nullptr;
// The block a record was last released from: the records of a board are released one after
// another and mostly share blocks, so the set is seldom asked.
uintptr_t g_lastReleased = 0;

Block* NewBlock(size_t need) {
  size_t size = need <= kBlock - kFirst ? kBlock : (kFirst + need + kBlock - 1) / kBlock * kBlock;
  if (!mem::Available(size)) return nullptr;
  // Twice the size mapped, the aligned block kept.
  size_t span = size + kBlock;
  void* m = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (m == MAP_FAILED) return nullptr;
  uintptr_t raw = reinterpret_cast<uintptr_t>(m);
  uintptr_t aligned = (raw + kBlock - 1) & ~static_cast<uintptr_t>(kBlock - 1);
  if (aligned > raw) munmap(m, aligned - raw);
  if (raw + span > aligned + size) munmap(reinterpret_cast<void*>(aligned + size), raw + span - aligned - size);
  void* p = reinterpret_cast<void*>(aligned);
  madvise(p, size, MADV_POPULATE_WRITE);  // a kernel without it faults the pages in as usual
  try {
    if (!g_blocks) g_blocks = new std::unordered_set<uintptr_t>();
    g_blocks->insert(reinterpret_cast<uintptr_t>(p));
  } catch (const std::bad_alloc&) {
    munmap(p, size);
    return nullptr;
  }
  Block* b = new (p) Block();
  b->size = size;
  b->used = kFirst;
  return b;
}

void DropBlock(Block* b) {
  if (g_lastReleased == reinterpret_cast<uintptr_t>(b)) g_lastReleased = 0;
  g_blocks->erase(reinterpret_cast<uintptr_t>(b));
  if (g_blocks->empty()) {
    delete g_blocks;
    g_blocks = nullptr;
  }
  munmap(b, b->size);
}

char* Keep(char* at, std::string_view* text) {
  if (!text->empty()) memcpy(at, text->data(), text->size());
  at[text->size()] = '\0';
  *text = std::string_view(at, text->size());
  return at + text->size() + 1;
}

}  // namespace

ACB* Make(const ACB& from) {
  const size_t need = Round(sizeof(ACB) + from.writer.size() + 1 + from.title.size() + 1);
  Block* b = g_current;
  if (!b || b->size - b->used < need) {
    b = NewBlock(need);
    if (!b) return nullptr;
    if (need <= kBlock - kFirst) {
      Block* full = g_current;
      g_current = b;
      if (full && full->live == 0) DropBlock(full);
    }
    // A block of one large record is never current: it goes when that record does.
  }
  char* at = reinterpret_cast<char*>(b) + b->used;
  b->used += need;
  ++b->live;
  ACB* a = new (at) ACB(from);
  char* texts = at + sizeof(ACB);
  texts = Keep(texts, &a->writer);
  Keep(texts, &a->title);
  return a;
}

void Release(ACB* a) {
  if (!a) return;
  uintptr_t base = reinterpret_cast<uintptr_t>(a) & ~static_cast<uintptr_t>(kBlock - 1);
  if (base != g_lastReleased) {
    if (!g_blocks || !g_blocks->count(base)) {
      delete a;
      return;
    }
    g_lastReleased = base;
  }
  Block* b = reinterpret_cast<Block*>(base);
  if (--b->live > 0) return;
  if (b == g_current) {
    // Empty and current: its room is used again from the start.
    b->used = kFirst;
    return;
  }
  DropBlock(b);
}

}  // namespace acbpool
