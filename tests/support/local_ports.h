#pragma once

namespace nimbo::testing {

// A TCP port on 127.0.0.1 on which nothing listens: the kernel picked it free a moment ago
// and it has been closed again, so connecting to it is refused.
int ClosedLocalPort();

}  // namespace nimbo::testing
