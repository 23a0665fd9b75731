#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cli/flag_value.h"

namespace nimbo::cli {

// One flag. Flag sets share Flag objects: a command's persistent flag is the same object in
// the command's own set and in the merged sets of every command below it, so a value given
// on the command line and `changed` are seen through all of them.
struct Flag : std::enable_shared_from_this<Flag> {
  std::string name;
  std::string shorthand;  // one ASCII character, or empty
  std::string usage;
  std::string def_value;         // the default as value->String() gave it at definition
  std::string no_opt_def_value;  // taken when the flag is given without a value ("true" for bools)
  bool changed = false;          // given on the command line
  bool hidden = false;           // left out of flag listings
  std::string deprecated;        // when set, using the flag prints this notice
  std::string shorthand_deprecated;  // when set, using the shorthand prints this notice
  std::map<std::string, std::vector<std::string>> annotations;
  std::unique_ptr<FlagValue> value;
};

}  // namespace nimbo::cli
