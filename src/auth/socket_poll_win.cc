/*
 * PollSockets over WSAPoll. It follows the same steps as the poll version, using WSAPoll's
 * normal-data read and write flags.
 */
#include <winsock2.h>

#include <algorithm>
#include <climits>

#include "auth/socket_poll.h"

namespace nimbo::auth {

bool PollSockets(std::vector<PolledSocket>& sockets, std::chrono::milliseconds timeout) {
  std::vector<WSAPOLLFD> fds;
  fds.reserve(sockets.size());
  for (const PolledSocket& s : sockets) {
    fds.push_back(
        {s.socket,
         static_cast<SHORT>((s.want_read ? POLLRDNORM : 0) | (s.want_write ? POLLWRNORM : 0)), 0});
  }
  // A negative time-out becomes 0 and a longer one stops at INT_MAX, the range of WSAPoll's int
  // argument.
  const int wait_ms = static_cast<int>(std::clamp<long long>(timeout.count(), 0, INT_MAX));
  // WSAPoll with no socket fails instead of waiting.
  if (fds.empty()) {
    // With no sockets, the call still waits the whole time-out, as poll does with no descriptors.
    Sleep(static_cast<DWORD>(wait_ms));
    return true;
  }
  const int ready = WSAPoll(fds.data(), static_cast<ULONG>(fds.size()), wait_ms);
  // Only an interrupted wait counts as success. The flags are left untouched in that case.
  if (ready == SOCKET_ERROR) return WSAGetLastError() == WSAEINTR;
  for (size_t i = 0; i < fds.size(); ++i) {
    // Every entry's two flags are overwritten, so a result from an earlier call never lingers.
    sockets[i].readable = (fds[i].revents & (POLLRDNORM | POLLERR | POLLHUP)) != 0;
    sockets[i].writable = (fds[i].revents & POLLWRNORM) != 0;
  }
  return true;
}

}  // namespace nimbo::auth
