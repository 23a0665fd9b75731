#pragma once

#include <string>
#include <string_view>

namespace nimbo::auth {

// Lexical clean-up of a path whose only separator is "/": repeated slashes collapse, "."
// elements go, each ".." removes the element before it (at the root it is dropped; in a
// relative path with nothing left to remove it stays), no trailing slash except for the root
// itself; an empty result is ".". Every other character, backslashes included, is left alone.
std::string CleanSlashPath(std::string_view path);

// `dir` and `relative` joined with "/" and cleaned; an empty `dir` gives `relative` cleaned
// (and "" when both are empty).
std::string JoinSlashPath(std::string_view dir, std::string_view relative);

}  // namespace nimbo::auth
