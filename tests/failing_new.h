/* failing_new.h -- memory that runs out on demand, for a test program's sweeps over failed allocations */
#ifndef VORELK_TESTS_FAILING_NEW_H
#define VORELK_TESTS_FAILING_NEW_H

#include <cstddef>
#include <cstdlib>
#include <new>

// Replaces the program's operator new: include it in one source file of a test
// program only. Armed, the n-th allocation from now throws std::bad_alloc, so a
// sweep over n fails each allocation of an operation in turn.
// GCC pairs the replaced new and delete below with malloc and free once it
// inlines them, and warns of a mismatch there is not.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
long g_allocations_left = -1;  // -1: never fail
}  // namespace

void* operator new(std::size_t size) {
  if (g_allocations_left == 0) throw std::bad_alloc();
  if (g_allocations_left > 0) --g_allocations_left;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

#endif
