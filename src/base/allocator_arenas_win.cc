#include "base/allocator_arenas.h"

namespace nimbo {

// The Windows heap keeps no arena per thread: there is nothing to limit.
void LimitAllocatorArenas() {}

}  // namespace nimbo
