/*
 * Normalizes '/'-separated paths by text alone: CleanSlashPath drops empty and "." elements, lets
 * ".." remove the element before it, drops ".." above a root and keeps it at the front of a
 * relative path; JoinSlashPath appends a relative path to a directory and cleans the result.
 */
#include "auth/slash_path.h"

#include <vector>

namespace nimbo::auth {

std::string CleanSlashPath(std::string_view path) {
  const bool rooted = path.starts_with('/');
  std::vector<std::string_view> kept;
  size_t leading_parents = 0;  // ".." that stay at the front of a relative path
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view element = path.substr(start, end - start);
    start = end + 1;
    if (element.empty() || element == ".") continue;
    if (element != "..") {
      kept.push_back(element);
    } else if (!kept.empty()) {
      kept.pop_back();
    } else if (!rooted) {
      ++leading_parents;
    }
  }
  std::string out = rooted ? "/" : "";
  for (size_t i = 0; i < leading_parents; ++i) out += i == 0 ? ".." : "/..";
  for (std::string_view element : kept) {
    if (!out.empty() && !out.ends_with('/')) out += '/';
    out += element;
  }
  // Nothing left means the current directory: "a/.." gives ".".
  return out.empty() ? "." : out;
}

std::string JoinSlashPath(std::string_view dir, std::string_view relative) {
  // An empty dir joined with an empty path stays empty rather than becoming ".".
  if (dir.empty()) return relative.empty() ? "" : CleanSlashPath(relative);
  std::string joined(dir);
  joined += '/';
  joined += relative;
  return CleanSlashPath(joined);
}

}  // namespace nimbo::auth
