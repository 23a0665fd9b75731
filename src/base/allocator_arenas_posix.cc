/*
 * Limits glibc's malloc to a single arena through mallopt.
 */
#include <malloc.h>

#include "base/allocator_arenas.h"

namespace nimbo {

void LimitAllocatorArenas() { ::mallopt(M_ARENA_MAX, 1); }

}  // namespace nimbo
