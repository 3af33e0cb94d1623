// The article pool: records handed out from large blocks, and given back one by one or all at once.
#include "log/article_pool.h"
#include "log/short_texts.h"

#include <sys/mman.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <type_traits>
#include <unordered_set>
#include <vector>

#include "platform/memory.h"

namespace article_pool {

// Blocks are aligned to kBlock, so a record finds its block by masking its address (a record
// always lies in the first kBlock bytes of its block). A block is given back when its last record
// is released, unless an arena is still filling it. Its pages are made present a stretch at a time
// as records reach them (one call instead of a page fault for every 4 KB, and no page of a block
// that a small log leaves mostly empty). A record whose texts do not fit a block gets a block of
// its own, as large as it needs.
struct Block {
  size_t size = 0;           // bytes mapped
  size_t used = 0;           // bytes handed out, from the block's start
  size_t present = 0;        // bytes made present, from the block's start
  size_t live = 0;           // records made and not yet released
  Arena* filling = nullptr;  // the arena making records here
  bool huge = false;         // given huge pages
};

namespace {

// The size of a huge page: a block whose arena is known to fill blocks gets its pages that way.
constexpr size_t kBlock = 2 * 1024 * 1024;
constexpr size_t kStretch = 16 * 1024;  // made present at a time
// Records start on 8 bytes, their alignment: on cache-line starts the records of short articles
// took a third more memory (its pages' clearing a fifth of the analysis of one log on one CPU),
// on 16 bytes some 3% more.
constexpr size_t kRecordAlign = alignof(Article);
static_assert(kRecordAlign == 8, "the size classes count in steps of 8 bytes");

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

static_assert(std::is_trivially_destructible_v<Article>, "records are given up without a destructor");

constexpr size_t Round(size_t n) { return (n + kRecordAlign - 1) / kRecordAlign * kRecordAlign; }
constexpr size_t kFirst = Round(sizeof(Block));

Arena g_process;
thread_local Arena* t_arena = nullptr;

// Room released and kept for records of the same size: each arena's own, and the room shared by
// the threads, given a list at a time and taken a whole list at a time. Each list's last slot is
// kept with it: a list is given without a walk to its end (a walk of all the records replaced, a
// cache miss each, on the joining thread). A slot kept counts as a live record of its block, so
// that the block stays while the slot may be made again.
struct SharedRoom {
  std::mutex lock;
  Arena::Slot* head[Arena::kClasses] = {};
  Arena::Slot* tail[Arena::kClasses] = {};
  std::atomic<bool> any[Arena::kClasses] = {};  // read without the lock by a maker that has none
};
SharedRoom g_shared;

void ShareList(size_t c, Arena::Slot* head, Arena::Slot* tail) {
  if (!head) return;
  std::lock_guard<std::mutex> lock(g_shared.lock);
  tail->next = g_shared.head[c];
  if (!g_shared.head[c]) g_shared.tail[c] = tail;
  g_shared.head[c] = head;
  g_shared.any[c].store(true, std::memory_order_relaxed);
}

// The shared room of class c, all of it, as a list and its last slot.
Arena::Slot* TakeShared(size_t c, Arena::Slot** tail) {
  std::lock_guard<std::mutex> lock(g_shared.lock);
  Arena::Slot* head = g_shared.head[c];
  *tail = g_shared.tail[c];
  g_shared.head[c] = g_shared.tail[c] = nullptr;
  g_shared.any[c].store(false, std::memory_order_relaxed);
  return head;
}

// The size class of a record of `need` bytes (a multiple of kRecordAlign), or kClasses when too large.
constexpr size_t ClassOf(size_t need) {
  return need / kRecordAlign < Arena::kClasses ? need / kRecordAlign : Arena::kClasses;
}
size_t Need(size_t writer, size_t title);

// The blocks alive: a record outside them came from somewhere else. Shared by the threads.
std::mutex g_lock;
std::unordered_set<uintptr_t>* g_blocks = nullptr;
// The regions blocks of the usual size are taken from (see TakeBlockRoom), by their starts: a
// record in one is the pool's, told without the lock (the joining thread releases a record of
// another stretch's block for every number shown again). Regions stay mapped to the end.
constexpr size_t kMaxRegions = 256;
std::atomic<uintptr_t> g_regions[kMaxRegions] = {};
std::atomic<size_t> g_regionCount{0};
// Counts the blocks given back, so that a thread's note of a live block can be checked.
std::atomic<uint64_t> g_dropped{0};
// The block this thread last released a record from, while no block was given back since: the
// records of a board are released one after another and mostly share blocks.
thread_local uintptr_t t_lastReleased = 0;
thread_local uint64_t t_lastDropped = 0;

// Blocks of the usual size come from regions of address space mapped kRegion blocks at a time, and
// a block given back keeps its place for the next one (its pages returned): mapping and unmapping
// lock the whole address space, which threads making records at once would otherwise wait on.
constexpr size_t kRegion = 32;
constexpr size_t kRegionBytes = kRegion * kBlock;
char* g_region = nullptr;  // under g_lock: the region blocks are taken from, and how many are left
size_t g_regionLeft = 0;
std::vector<void*>* g_spare = nullptr;  // under g_lock: blocks given back

// `size` bytes of address space aligned to kBlock (a larger stretch mapped, the rest given back).
void* MapAligned(size_t size) {
  size_t span = size + kBlock;
  void* m = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (m == MAP_FAILED) return nullptr;
  uintptr_t raw = reinterpret_cast<uintptr_t>(m);
  uintptr_t aligned = (raw + kBlock - 1) & ~static_cast<uintptr_t>(kBlock - 1);
  if (aligned > raw) munmap(m, aligned - raw);
  if (raw + span > aligned + size)
    munmap(reinterpret_cast<void*>(aligned + size), raw + span - aligned - size);
  return reinterpret_cast<void*>(aligned);
}

bool InRegion(uintptr_t p) {
  const size_t n = g_regionCount.load(std::memory_order_acquire);
  for (size_t i = 0; i < n; ++i)
    if (p - g_regions[i].load(std::memory_order_relaxed) < kRegionBytes) return true;
  return false;
}

void* TakeBlockRoom() {
  if (g_spare && !g_spare->empty()) {
    void* p = g_spare->back();
    g_spare->pop_back();
    return p;
  }
  if (g_regionLeft == 0) {
    g_region = static_cast<char*>(MapAligned(kRegionBytes));
    if (!g_region) return nullptr;
    g_regionLeft = kRegion;
    // Past the table's end a region's blocks are told by the set alone.
    const size_t n = g_regionCount.load(std::memory_order_relaxed);
    if (n < kMaxRegions) {
      g_regions[n].store(reinterpret_cast<uintptr_t>(g_region), std::memory_order_relaxed);
      g_regionCount.store(n + 1, std::memory_order_release);
    }
  }
  void* p = g_region;
  g_region += kBlock;
  --g_regionLeft;
  return p;
}

Block* NewBlock(size_t need, bool huge) {
  const bool usual = need <= kBlock - kFirst;
  size_t size = usual ? kBlock : (kFirst + need + kBlock - 1) / kBlock * kBlock;
  if (!mem::Available(size)) return nullptr;
  void* p = nullptr;
  try {
    std::lock_guard<std::mutex> lock(g_lock);
    if (!g_blocks) g_blocks = new std::unordered_set<uintptr_t>();
    if (!g_spare) g_spare = new std::vector<void*>();
    p = usual ? TakeBlockRoom() : MapAligned(size);
    if (!p) return nullptr;
    g_blocks->insert(reinterpret_cast<uintptr_t>(p));
  } catch (const std::bad_alloc&) {
    return nullptr;  // the room taken stays unused
  }
  // An arena that filled a block fills the next one too: its pages come in huge pages where the
  // kernel has them, a fault for the whole block instead of one for every few KB. The first block
  // of an arena (a small log's, often hardly used) keeps small pages, made present as it fills.
  huge = huge && usual && madvise(p, size, MADV_HUGEPAGE) == 0;
  Block* b = new (p) Block();
  b->size = size;
  b->used = kFirst;
  b->huge = huge;
  // The page of the header is present now anyway; a huge block is made present whole.
  b->present = huge || kStretch > size ? size : kStretch;
  madvise(p, b->present, MADV_POPULATE_WRITE);  // a kernel without it faults pages in as usual
  return b;
}

// The pages up to `end` present.
void MakePresent(Block* b, size_t end) {
  if (end <= b->present) return;
  size_t to = (end + kStretch - 1) / kStretch * kStretch;
  if (to > b->size) to = b->size;
  madvise(reinterpret_cast<char*>(b) + b->present, to - b->present, MADV_POPULATE_WRITE);
  b->present = to;
}

void DropBlock(Block* b) {
  const size_t size = b->size;
  if (size == kBlock) {
    const bool huge = b->huge;
    madvise(b, size, MADV_DONTNEED);              // the pages go, the place stays
    if (huge) madvise(b, size, MADV_NOHUGEPAGE);  // for an arena's first block, maybe
  }
  std::lock_guard<std::mutex> lock(g_lock);
  g_blocks->erase(reinterpret_cast<uintptr_t>(b));
  if (g_blocks->empty()) {
    delete g_blocks;
    g_blocks = nullptr;
  }
  g_dropped.fetch_add(1, std::memory_order_relaxed);
  if (size != kBlock) {
    munmap(b, size);
    return;
  }
  try {
    g_spare->push_back(b);
  } catch (const std::bad_alloc&) {
    munmap(b, size);
  }
}

bool IsBlock(uintptr_t base) {
  // Only a live record is released: one in a region lies in a live block.
  if (InRegion(base)) return true;
  uint64_t dropped = g_dropped.load(std::memory_order_relaxed);
  if (base == t_lastReleased && dropped == t_lastDropped) return true;
  std::lock_guard<std::mutex> lock(g_lock);
  if (!g_blocks || !g_blocks->count(base)) return false;
  t_lastReleased = base;
  t_lastDropped = g_dropped.load(std::memory_order_relaxed);
  return true;
}

// Where the block of a record of the pool begins.
inline uintptr_t BlockStart(const void* record) {
  return reinterpret_cast<uintptr_t>(record) & ~static_cast<uintptr_t>(kBlock - 1);
}

// A record of `b` was given up for good: an empty block still being filled is used again from its
// start, any other empty block goes.
inline void OneRecordFewer(Block* b) {
  if (--b->live > 0) return;
  if (b->filling) b->used = kFirst;
  else DropBlock(b);
}

// The arena stops filling its block; the block goes now if no record is left in it.
void GiveUp(Block* b) {
  b->filling = nullptr;
  if (b->live == 0) DropBlock(b);
}

// A record copied from `from` at `at`, its texts right after it.
Article* Place(char* at, const Article& from, std::string_view writer, std::string_view title) {
  Article* a = new (at) Article(from);
  char* texts = at + sizeof(Article);
  short_texts::Copy(texts, writer.data(), writer.size());
  texts[writer.size()] = '\0';
  short_texts::Copy(texts + writer.size() + 1, title.data(), title.size());
  texts[writer.size() + 1 + title.size()] = '\0';
  a->viewTexts(texts, writer.size(), title.size());
  return a;
}

size_t Need(size_t writer, size_t title) { return Round(sizeof(Article) + writer + 1 + title + 1); }

}  // namespace

void Arena::shareRoom() {
  for (size_t c = 0; c < kClasses; ++c) {
    ShareList(c, free_[c], freeTail_[c]);
    free_[c] = freeTail_[c] = nullptr;
  }
}

Arena::~Arena() {
  if (current_) GiveUp(current_);
  if (this != &g_process) shareRoom();
}

UseArena::UseArena(Arena* arena) : before_(t_arena) { t_arena = arena; }
UseArena::~UseArena() { t_arena = before_; }

Article* Make(const Article& from, std::string_view writer, std::string_view title) {
  Arena* arena = t_arena ? t_arena : &g_process;
  const size_t need = Need(writer.size(), title.size());
  const size_t c = ClassOf(need);
  if (c < Arena::kClasses) {
    if (!arena->free_[c] && g_shared.any[c].load(std::memory_order_relaxed))
      arena->free_[c] = TakeShared(c, &arena->freeTail_[c]);
    if (Arena::Slot* slot = arena->free_[c]) {
      arena->free_[c] = slot->next;
      if (!slot->next) arena->freeTail_[c] = nullptr;
      return Place(reinterpret_cast<char*>(slot), from, writer, title);
    }
  }
  Block* b = arena->current_;
  if (!b || b->size - b->used < need) {
    b = NewBlock(need, arena->filledOne_);
    if (!b) return nullptr;
    if (need <= kBlock - kFirst) {
      if (arena->current_) {
        GiveUp(arena->current_);
        arena->filledOne_ = true;
      }
      arena->current_ = b;
      b->filling = arena;
    }
    // A block of one large record is never filled further: it goes when that record does.
  }
  char* at = reinterpret_cast<char*>(b) + b->used;
  b->used += need;
  MakePresent(b, b->used);
  ++b->live;
  return Place(at, from, writer, title);
}

void Release(Article* a) {
  if (!a) return;
  const uintptr_t base = BlockStart(a);
  if (!IsBlock(base)) {
    delete a;
    return;
  }
  // The size of its room, from the texts kept right after it.
  const size_t c = ClassOf(Need(a->writerSize, a->titleSize));
  if (c < Arena::kClasses && a->texts == reinterpret_cast<char*>(a) + sizeof(Article)) {
    Arena* arena = t_arena ? t_arena : &g_process;
    auto* slot = reinterpret_cast<Arena::Slot*>(a);
    if (!arena->free_[c]) arena->freeTail_[c] = slot;
    slot->next = arena->free_[c];
    arena->free_[c] = slot;
    return;
  }
  OneRecordFewer(reinterpret_cast<Block*>(base));
}

void Share() { g_process.shareRoom(); }

void Trim() {
  Share();
  Arena::Slot* all[Arena::kClasses];
  for (size_t c = 0; c < Arena::kClasses; ++c) {
    Arena::Slot* tail;
    all[c] = TakeShared(c, &tail);
  }
  for (Arena::Slot* list : all) {
    while (Arena::Slot* slot = list) {
      list = slot->next;
      OneRecordFewer(reinterpret_cast<Block*>(BlockStart(slot)));
    }
  }
}

}  // namespace article_pool
