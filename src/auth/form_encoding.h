#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nimbo::auth {

// One value escaped for an application/x-www-form-urlencoded body: letters, digits and
// "-_.~" stay, a space becomes "+", every other byte becomes "%XX" (upper-case hex).
std::string FormEscape(std::string_view value);

// The fields as a form body, "key=value" pairs joined with "&", sorted by key (fields with
// the same key keep their order), keys and values escaped with FormEscape.
std::string EncodeForm(std::vector<std::pair<std::string, std::string>> fields);

}  // namespace nimbo::auth
