#pragma once

#include <string_view>
#include <vector>

#include "base/error.h"
#include "cli/flag_set.h"

namespace nimbo::cli {

// The annotation that marks a flag as required; a command refuses to run while a flag that
// carries it with first value "true" was not given.
inline constexpr std::string_view kRequiredAnnotation = "required_flag";

// Marks the flag `name` of `flags` as required.
Error MarkFlagRequired(FlagSet& flags, std::string_view name);

// Whether the flag carries the required mark with first value "true".
bool IsFlagRequired(const Flag& flag);

// The required flags of `flags` that the command line did not set, by name in ascending order.
std::vector<const Flag*> UnsetRequiredFlags(const FlagSet& flags);

// New sets holding the same flag objects as `flags`: exactly the required ones, respectively
// exactly the others, hidden flags included.
FlagSet RequiredFlagSet(const FlagSet& flags);
FlagSet OptionalFlagSet(const FlagSet& flags);

}  // namespace nimbo::cli
