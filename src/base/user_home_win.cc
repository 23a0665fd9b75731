#include "base/user_home.h"

namespace nimbo {

// Windows keeps no password database; the profile comes from LOCALAPPDATA alone.
std::optional<std::string> HomeOfCurrentUser() { return std::nullopt; }

}  // namespace nimbo
