/*
 * Marks flags as required through an annotation and reads that mark back. The listing and
 * splitting functions walk the set with VisitAll and test each flag with IsFlagRequired, so they
 * all agree on what counts as required.
 */
#include "cli/required.h"

#include <string>

namespace nimbo::cli {
namespace {

FlagSet Split(const FlagSet& flags, bool required) {
  FlagSet out;
  flags.VisitAll([&](Flag& flag) {
    // Adds the same shared flag object, not a new one, so the split sets and the source set point
    // at identical flags.
    if (IsFlagRequired(flag) == required) out.AddFlag(flag.shared_from_this());
  });
  return out;
}

}  // namespace

Error MarkFlagRequired(FlagSet& flags, std::string_view name) {
  return flags.SetAnnotation(name, kRequiredAnnotation, {"true"});
}

bool IsFlagRequired(const Flag& flag) {
  const auto it = flag.annotations.find(std::string(kRequiredAnnotation));
  // An empty value list, or a first value other than exactly "true" (case counts), leaves the flag
  // optional.
  return it != flag.annotations.end() && !it->second.empty() && it->second.front() == "true";
}

std::vector<const Flag*> UnsetRequiredFlags(const FlagSet& flags) {
  std::vector<const Flag*> unset;
  flags.VisitAll([&](Flag& flag) {
    if (IsFlagRequired(flag) && !flag.changed) unset.push_back(&flag);
  });
  return unset;
}

FlagSet RequiredFlagSet(const FlagSet& flags) { return Split(flags, true); }

FlagSet OptionalFlagSet(const FlagSet& flags) { return Split(flags, false); }

}  // namespace nimbo::cli
