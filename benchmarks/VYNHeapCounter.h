#ifndef VYNHeapCounter_H
#define VYNHeapCounter_H

#include <cstddef>

// The benchmark program replaces the global operator new and delete with counting ones, so
// that every allocation of the program and of the libraries it loads is counted: the bytes in
// use (as the allocator sizes each block), the highest that count reached, and the number of
// allocations made.
namespace vynheap {

std::size_t InUse();
std::size_t Peak();
std::size_t Allocations();
/// Starts a new peak from what is in use now.
void ResetPeak();

}  // namespace vynheap

#endif
