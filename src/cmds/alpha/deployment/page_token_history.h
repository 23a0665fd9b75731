#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string_view>
#include <unordered_set>

namespace nimbo::cmds::alpha::deployment {

// The page tokens one list walk has followed, to stop a server that leads the walk in a circle.
// Memory stays flat however long the walk: it remembers fingerprints of the most recent tokens,
// which catches a repeat at once in any cycle up to that many pages, plus one checkpoint token
// moved at every power of two of the walk's length, which catches a cycle of any length within
// a few rounds of it.
class PageTokenHistory {
 public:
  static constexpr std::size_t kRecentTokens = 4096;

  // Records `token` as followed; false when the walk followed it before.
  bool Follow(std::string_view token);

 private:
  struct Fingerprint {
    std::size_t hash = 0;
    std::size_t size = 0;
    bool operator==(const Fingerprint&) const = default;
  };
  struct FingerprintHash {
    std::size_t operator()(const Fingerprint& f) const { return f.hash ^ (f.size * 31); }
  };
  static Fingerprint Of(std::string_view token);

  std::deque<Fingerprint> recent_order_;
  std::unordered_set<Fingerprint, FingerprintHash> recent_;
  Fingerprint checkpoint_;
  bool has_checkpoint_ = false;
  std::uint64_t followed_ = 0;
};

}  // namespace nimbo::cmds::alpha::deployment
