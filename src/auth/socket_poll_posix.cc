/*
 * PollSockets over POSIX poll: one pollfd is built per entry in the same order, poll waits once,
 * and the returned events are copied back onto the entry with the same index.
 */
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "auth/socket_poll.h"

namespace nimbo::auth {

bool PollSockets(std::vector<PolledSocket>& sockets, std::chrono::milliseconds timeout) {
  std::vector<pollfd> fds;
  fds.reserve(sockets.size());
  for (const PolledSocket& s : sockets) {
    fds.push_back({s.socket,
                   static_cast<short>((s.want_read ? POLLIN : 0) | (s.want_write ? POLLOUT : 0)),
                   0});
  }
  // poll takes an int: a negative time-out becomes 0, so poll returns at once instead of waiting
  // forever, and a longer one stops at INT_MAX.
  const int wait_ms = static_cast<int>(std::clamp<long long>(timeout.count(), 0, INT_MAX));
  const int ready = poll(fds.data(), fds.size(), wait_ms);
  // Only EINTR counts as success here. It returns before the loop, so the flags keep whatever they
  // held before the call.
  if (ready < 0) return errno == EINTR;
  for (size_t i = 0; i < fds.size(); ++i) {
    sockets[i].readable = (fds[i].revents & (POLLIN | POLLERR | POLLHUP)) != 0;
    sockets[i].writable = (fds[i].revents & POLLOUT) != 0;
  }
  return true;
}

}  // namespace nimbo::auth
