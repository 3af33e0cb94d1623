#include "log/ACBPOOL.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <unordered_set>
#include <utility>

#include "platform/MEMORY.h"

namespace acbpool {
namespace {

// Blocks are aligned to their size, so a record finds its block by masking its address. A block
// is given back when its last record is released. Its pages are made present at once (one call
// instead of a page fault for every 4 KB).
constexpr size_t kBlock = 1024 * 1024;

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

struct Block {
  size_t live = 0;  // records made and not yet released
  size_t used = 0;  // slots handed out
};

constexpr size_t kFirst = (sizeof(Block) + alignof(ACB) - 1) / alignof(ACB) * alignof(ACB);
constexpr size_t kSlots = (kBlock - kFirst) / sizeof(ACB);

Block* g_current = nullptr;
// The blocks alive: a record outside them came from somewhere else.
std::unordered_set<uintptr_t>* g_blocks = nullptr;

ACB* Slot(Block* b, size_t i) {
  return reinterpret_cast<ACB*>(reinterpret_cast<char*>(b) + kFirst + i * sizeof(ACB));
}

Block* NewBlock() {
  if (!mem::Available(kBlock)) return nullptr;
  // Twice the size mapped, the aligned block kept.
  void* m = mmap(nullptr, 2 * kBlock, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (m == MAP_FAILED) return nullptr;
  uintptr_t raw = reinterpret_cast<uintptr_t>(m);
  uintptr_t aligned = (raw + kBlock - 1) & ~static_cast<uintptr_t>(kBlock - 1);
  if (aligned > raw) munmap(m, aligned - raw);
  if (raw + 2 * kBlock > aligned + kBlock) munmap(reinterpret_cast<void*>(aligned + kBlock), raw + 2 * kBlock - aligned - kBlock);
  void* p = reinterpret_cast<void*>(aligned);
  madvise(p, kBlock, MADV_POPULATE_WRITE);  // a kernel without it faults the pages in as usual
  try {
    if (!g_blocks) g_blocks = new std::unordered_set<uintptr_t>();
    g_blocks->insert(reinterpret_cast<uintptr_t>(p));
  } catch (const std::bad_alloc&) {
    munmap(p, kBlock);
    return nullptr;
  }
  return new (p) Block();
}

void DropBlock(Block* b) {
  g_blocks->erase(reinterpret_cast<uintptr_t>(b));
  if (g_blocks->empty()) {
    delete g_blocks;
    g_blocks = nullptr;
  }
  b->~Block();
  munmap(b, kBlock);
}

}  // namespace

ACB* Make(ACB&& from) {
  if (!g_current || g_current->used == kSlots) {
    Block* b = NewBlock();
    if (!b) return nullptr;
    Block* full = g_current;
    g_current = b;
    if (full && full->live == 0) DropBlock(full);
  }
  ACB* a = new (Slot(g_current, g_current->used)) ACB(std::move(from));
  ++g_current->used;
  ++g_current->live;
  return a;
}

void Release(ACB* a) {
  if (!a) return;
  uintptr_t base = reinterpret_cast<uintptr_t>(a) & ~static_cast<uintptr_t>(kBlock - 1);
  if (!g_blocks || !g_blocks->count(base)) {
    delete a;
    return;
  }
  Block* b = reinterpret_cast<Block*>(base);
  a->~ACB();
  if (--b->live > 0) return;
  if (b == g_current) {
    // Empty and current: its slots are used again from the start.
    b->used = 0;
    return;
  }
  DropBlock(b);
}

}  // namespace acbpool
