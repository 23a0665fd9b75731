#include "auth/host_resolver.h"

#include <ares.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>

namespace nimbo::auth {
namespace {

struct Lookup {
  bool done = false;
  int status = ARES_SUCCESS;
  std::vector<boost::asio::ip::address> addresses;
};

void OnAnswer(void* arg, int status, int /*timeouts*/, ares_addrinfo* answer) {
  auto* lookup = static_cast<Lookup*>(arg);
  lookup->done = true;
  lookup->status = status;
  if (answer == nullptr) return;
  for (const ares_addrinfo_node* node = answer->nodes; node != nullptr; node = node->ai_next) {
    if (node->ai_family == AF_INET) {
      sockaddr_in in{};
      std::memcpy(&in, node->ai_addr, sizeof in);
      std::array<unsigned char, 4> bytes{};
      std::memcpy(bytes.data(), &in.sin_addr, bytes.size());
      lookup->addresses.emplace_back(boost::asio::ip::address_v4(bytes));
    } else if (node->ai_family == AF_INET6) {
      sockaddr_in6 in6{};
      std::memcpy(&in6, node->ai_addr, sizeof in6);
      std::array<unsigned char, 16> bytes{};
      std::memcpy(bytes.data(), &in6.sin6_addr, bytes.size());
      lookup->addresses.emplace_back(boost::asio::ip::address_v6(bytes, in6.sin6_scope_id));
    }
  }
  ares_freeaddrinfo(answer);
}

}  // namespace

Result<std::vector<boost::asio::ip::address>> ResolveHost(
    const std::string& host, std::chrono::steady_clock::time_point deadline) {
  static std::once_flag initialised;
  static int init_status = ARES_SUCCESS;
  std::call_once(initialised, [] { init_status = ares_library_init(ARES_LIB_INIT_ALL); });
  if (init_status != ARES_SUCCESS) return Error::New(ares_strerror(init_status));

  ares_channel channel = nullptr;
  ares_options options{};
  if (const int status = ares_init_options(&channel, &options, 0); status != ARES_SUCCESS) {
    return Error::New(ares_strerror(status));
  }
  Lookup lookup;
  ares_addrinfo_hints hints{};
  hints.ai_family = AF_UNSPEC;
  ares_getaddrinfo(channel, host.c_str(), nullptr, &hints, OnAnswer, &lookup);
  bool timed_out = false;
  while (!lookup.done) {
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) {
      timed_out = true;
      ares_cancel(channel);  // answers the lookup with ARES_ECANCELLED
      break;
    }
    fd_set readers;
    fd_set writers;
    FD_ZERO(&readers);
    FD_ZERO(&writers);
    const int count = ares_fds(channel, &readers, &writers);
    // Waits at most until c-ares's next retry or the deadline, whichever is sooner.
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(left).count();
    timeval most{static_cast<long>(std::min<long long>(micros / 1000000, 3600)),
                 static_cast<long>(micros % 1000000)};
    timeval wait{};
    timeval* chosen = ares_timeout(channel, &most, &wait);
    if (count > 0) select(count, &readers, &writers, nullptr, chosen);
    ares_process(channel, &readers, &writers);
  }
  ares_destroy(channel);
  if (timed_out) return Error::New("no answer in time");
  if (lookup.status != ARES_SUCCESS) return Error::New(ares_strerror(lookup.status));
  if (lookup.addresses.empty()) return Error::New("no address for the name");
  return lookup.addresses;
}

}  // namespace nimbo::auth
