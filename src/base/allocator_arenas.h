#pragma once

namespace nimbo {

// Keeps the heap to one arena. gRPC's threads would otherwise each get an arena of their own,
// and every new arena touches fresh pages, which a short run pays for in page faults and gains
// nothing from. Call at the start of main, before any thread starts.
void LimitAllocatorArenas();

}  // namespace nimbo
