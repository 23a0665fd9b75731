/*
 * Resolves a host to IP addresses: a literal address is returned as it is, and a name is looked up
 * with c-ares on a fresh channel for each call. ResolveHost starts the query with OnAnswer as the
 * callback, which fills a Lookup on the stack. AwaitAnswer then polls the channel's sockets and
 * drives its timers until the callback marks the lookup done or the deadline cancels it. The
 * channel is destroyed before the Lookup goes out of scope.
 */
#include "auth/host_resolver.h"

#include <ares.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <optional>
#include <string_view>

#include "auth/socket_poll.h"

namespace nimbo::auth {
namespace {

// Filled by OnAnswer. `done` ends AwaitAnswer's loop, and ResolveHost reads status and addresses
// only after destroying the channel.
struct Lookup {
  bool done = false;
  int status = ARES_SUCCESS;
  std::vector<boost::asio::ip::address> addresses;
};

void OnAnswer(void* arg, int status, int /*timeouts*/, ares_addrinfo* answer) {
  auto* lookup = static_cast<Lookup*>(arg);
  lookup->done = true;
  lookup->status = status;
  // A lookup that ends without an answer leaves addresses empty, and status says why.
  if (answer == nullptr) return;
  for (const ares_addrinfo_node* node = answer->nodes; node != nullptr; node = node->ai_next) {
    if (node->ai_family == AF_INET) {
      sockaddr_in in{};
      // Copied out rather than cast, so no alignment of ai_addr is assumed; families other than
      // IPv4 and IPv6 are skipped.
      std::memcpy(&in, node->ai_addr, sizeof in);
      std::array<unsigned char, 4> bytes{};
      std::memcpy(bytes.data(), &in.sin_addr, bytes.size());
      lookup->addresses.emplace_back(boost::asio::ip::address_v4(bytes));
    } else if (node->ai_family == AF_INET6) {
      sockaddr_in6 in6{};
      std::memcpy(&in6, node->ai_addr, sizeof in6);
      std::array<unsigned char, 16> bytes{};
      std::memcpy(bytes.data(), &in6.sin6_addr, bytes.size());
      // The scope id is kept so that a link-local IPv6 address still names its interface.
      lookup->addresses.emplace_back(boost::asio::ip::address_v6(bytes, in6.sin6_scope_id));
    }
  }
  ares_freeaddrinfo(answer);
}

// The address that `host` spells, if it is one.
std::optional<boost::asio::ip::address> AsLiteral(std::string_view host) {
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
    if (host.find(':') == std::string_view::npos) return std::nullopt;  // "[1.2.3.4]"
  }
  boost::system::error_code not_an_address;
  const boost::asio::ip::address address =
      boost::asio::ip::make_address(std::string(host), not_an_address);
  if (not_an_address) return std::nullopt;
  return address;
}

// Lets c-ares send, receive and retry until the lookup ends or `deadline` passes. Fails, with
// the lookup cancelled, when the deadline passes or the system refuses to wait.
Error AwaitAnswer(ares_channel channel, const Lookup& lookup,
                  std::chrono::steady_clock::time_point deadline) {
  while (!lookup.done) {
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) {
      ares_cancel(channel);  // answers the lookup with ARES_ECANCELLED
      return Error::New("no answer in time");
    }
    std::array<ares_socket_t, ARES_GETSOCK_MAXNUM> sockets{};
    // Each bit pair says whether c-ares wants socket i read or written; sockets with neither are
    // left out.
    const int bits = ares_getsock(channel, sockets.data(), static_cast<int>(sockets.size()));
    std::vector<PolledSocket> polled;
    for (int i = 0; i < ARES_GETSOCK_MAXNUM; ++i) {
      const bool read = ARES_GETSOCK_READABLE(bits, i);
      const bool write = ARES_GETSOCK_WRITABLE(bits, i);
      if (read || write) polled.push_back({sockets[static_cast<size_t>(i)], read, write});
    }
    // Waits at most until c-ares's next retry or the deadline, whichever is sooner.
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(left).count();
    // Seconds are capped at an hour to fit a timeval; e.g. 2.5 s left gives {2, 500000}.
    timeval most{static_cast<long>(std::min<long long>(micros / 1000000, 3600)),
                 static_cast<long>(micros % 1000000)};
    timeval wait{};
    // ares_timeout returns `most`, or `wait` filled in when its own next retry is sooner.
    const timeval* chosen = ares_timeout(channel, &most, &wait);
    // Rounded up, so 1500 microseconds waits 2 ms, and a remainder under a millisecond never
    // becomes a zero wait that spins.
    const auto timeout = std::chrono::ceil<std::chrono::milliseconds>(
        std::chrono::seconds(chosen->tv_sec) + std::chrono::microseconds(chosen->tv_usec));
    if (!PollSockets(polled, timeout)) {
      ares_cancel(channel);
      return Error::New("cannot wait for the DNS servers' answer");
    }
    bool any = false;
    for (const PolledSocket& s : polled) {
      if (!s.readable && !s.writable) continue;
      any = true;
      ares_process_fd(channel, s.readable ? s.socket : ARES_SOCKET_BAD,
                      s.writable ? s.socket : ARES_SOCKET_BAD);
    }
    // Nothing ready: c-ares still handles its time-outs and retries.
    if (!any) ares_process_fd(channel, ARES_SOCKET_BAD, ARES_SOCKET_BAD);
  }
  return Error();
}

}  // namespace

Result<std::vector<boost::asio::ip::address>> ResolveHost(
    const std::string& host, std::chrono::steady_clock::time_point deadline,
    const std::string& dns_servers) {
  if (const std::optional<boost::asio::ip::address> literal = AsLiteral(host)) {
    return std::vector<boost::asio::ip::address>{*literal};
  }
  // c-ares is initialised once per process; the status is kept so that every later call reports
  // the same failure.
  static std::once_flag initialised;
  static int init_status = ARES_SUCCESS;
  std::call_once(initialised, [] { init_status = ares_library_init(ARES_LIB_INIT_ALL); });
  if (init_status != ARES_SUCCESS) return Error::New(ares_strerror(init_status));

  ares_channel channel = nullptr;
  // With an option mask of 0 the zeroed options are ignored, and the channel takes the system's
  // configuration.
  ares_options options{};
  if (const int status = ares_init_options(&channel, &options, 0); status != ARES_SUCCESS) {
    return Error::New(ares_strerror(status));
  }
  if (!dns_servers.empty()) {
    if (const int status = ares_set_servers_ports_csv(channel, dns_servers.c_str());
        status != ARES_SUCCESS) {
      ares_destroy(channel);
      return Error::New(ares_strerror(status));
    }
  }
  Lookup lookup;
  ares_addrinfo_hints hints{};
  hints.ai_family = AF_UNSPEC;
  // If the callback already ran within this call, done is set and AwaitAnswer returns at once.
  ares_getaddrinfo(channel, host.c_str(), nullptr, &hints, OnAnswer, &lookup);
  Error unanswered = AwaitAnswer(channel, lookup, deadline);
  // Destroying the channel ends any pending query before `lookup` leaves scope, so no callback can
  // write into it afterwards.
  ares_destroy(channel);
  if (unanswered) return unanswered;
  if (lookup.status != ARES_SUCCESS) return Error::New(ares_strerror(lookup.status));
  // Success with only nodes of other families leaves the list empty, which is an error here.
  if (lookup.addresses.empty()) return Error::New("no address for the name");
  return lookup.addresses;
}

}  // namespace nimbo::auth
