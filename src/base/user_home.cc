/*
 * Finds the home directory for a uid in passwd text by splitting each line on colons and matching
 * the third field numerically.
 */
#include "base/user_home.h"

#include <charconv>
#include <vector>

namespace nimbo {

std::optional<std::string> HomeInPasswdFile(std::string_view passwd, unsigned long uid) {
  while (!passwd.empty()) {
    const std::size_t end = passwd.find('\n');
    std::string_view line = passwd.substr(0, end);
    // A last line without a newline is still read; the empty view then ends the loop.
    passwd = end == std::string_view::npos ? std::string_view() : passwd.substr(end + 1);
    // name:password:uid:gid:gecos:home:shell
    std::vector<std::string_view> fields;
    for (std::size_t colon; (colon = line.find(':')) != std::string_view::npos;) {
      fields.push_back(line.substr(0, colon));
      line.remove_prefix(colon + 1);
    }
    fields.push_back(line);
    // Blank lines and any line that does not have exactly seven fields are skipped.
    if (fields.size() != 7) continue;
    unsigned long line_uid = 0;
    const std::string_view id = fields[2];
    const auto [rest, ec] = std::from_chars(id.data(), id.data() + id.size(), line_uid);
    // The whole field must parse as a number: "10x" or "" never matches uid 10.
    if (ec != std::errc() || rest != id.data() + id.size() || id.empty() || line_uid != uid) {
      continue;
    }
    // The first line with the uid decides; an empty home there gives nullopt without looking
    // further.
    if (fields[5].empty()) return std::nullopt;
    return std::string(fields[5]);
  }
  return std::nullopt;
}

}  // namespace nimbo
