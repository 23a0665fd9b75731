#include "cmds/alpha/deployment/page_token_history.h"

#include <functional>

namespace nimbo::cmds::alpha::deployment {

PageTokenHistory::Fingerprint PageTokenHistory::Of(std::string_view token) {
  return Fingerprint{std::hash<std::string_view>{}(token), token.size()};
}

bool PageTokenHistory::Follow(std::string_view token) {
  const Fingerprint print = Of(token);
  if (recent_.contains(print) || (has_checkpoint_ && checkpoint_ == print)) return false;
  recent_.insert(print);
  recent_order_.push_back(print);
  if (recent_order_.size() > kRecentTokens) {
    recent_.erase(recent_order_.front());
    recent_order_.pop_front();
  }
  ++followed_;
  // The checkpoint moves to the 1st, 2nd, 4th, 8th, ... token: once the walk is inside a cycle
  // and the distance to the next move exceeds the cycle's length, the checkpoint token comes
  // round again.
  if ((followed_ & (followed_ - 1)) == 0) {
    checkpoint_ = print;
    has_checkpoint_ = true;
  }
  return true;
}

}  // namespace nimbo::cmds::alpha::deployment
