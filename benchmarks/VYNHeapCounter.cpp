/*
 * Routes the replaced global operators through one pair of functions over malloc and free, which
 * keep three shared atomic counters. Both sides measure a block with malloc_usable_size, so
 * freeing takes off what allocating added.
 */
#include "VYNHeapCounter.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Constant-initialized, so allocations made by other files' static constructors already count
// correctly.
std::atomic<std::size_t> inUse{0};
std::atomic<std::size_t> peak{0};
std::atomic<std::size_t> allocations{0};

void* counted(std::size_t size) {
  // malloc(0) may return null, which would pass for exhausted memory here.
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  // fetch_add returns the old total, so the block's size is added again: 100 in use plus 24 gives
  // 124.
  const std::size_t now = inUse.fetch_add(malloc_usable_size(block), std::memory_order_relaxed) +
                          malloc_usable_size(block);
  allocations.fetch_add(1, std::memory_order_relaxed);
  std::size_t high = peak.load(std::memory_order_relaxed);
  // A failed exchange reloads high, so the loop ends once another thread has recorded a peak at
  // least as high.
  while (now > high && !peak.compare_exchange_weak(high, now, std::memory_order_relaxed)) {
  }
  return block;
}

void uncounted(void* block) noexcept {
  if (block == nullptr) return;
  // The size must be read before free, while the block is still valid.
  inUse.fetch_sub(malloc_usable_size(block), std::memory_order_relaxed);
  std::free(block);
}

}  // namespace

namespace vynheap {

std::size_t InUse() { return inUse.load(); }
std::size_t Peak() { return peak.load(); }
std::size_t Allocations() { return allocations.load(); }
void ResetPeak() { peak.store(inUse.load()); }

}  // namespace vynheap

void* operator new(std::size_t size) { return counted(size); }
void* operator new[](std::size_t size) { return counted(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return counted(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return counted(size);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* block) noexcept { uncounted(block); }
void operator delete[](void* block) noexcept { uncounted(block); }
void operator delete(void* block, std::size_t) noexcept { uncounted(block); }
void operator delete[](void* block, std::size_t) noexcept { uncounted(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { uncounted(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { uncounted(block); }
