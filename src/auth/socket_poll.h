#pragma once

#include <ares.h>

#include <chrono>
#include <vector>

namespace nimbo::auth {

// One socket to wait for, and what it turned out to be ready for.
struct PolledSocket {
  ares_socket_t socket;
  bool want_read = false;
  bool want_write = false;
  bool readable = false;  // also set on an error or hang-up, which a read then reports
  bool writable = false;
};

// Waits until one of `sockets` is ready as wanted or `timeout` passes, and marks the ready
// ones. Works for any socket number, however large (poll, or WSAPoll on Windows; never
// select, whose fixed-size sets cannot hold a descriptor at or above FD_SETSIZE). An
// interrupted wait returns with nothing marked; false only when the system refuses the wait.
bool PollSockets(std::vector<PolledSocket>& sockets, std::chrono::milliseconds timeout);

}  // namespace nimbo::auth
