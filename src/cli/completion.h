#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "cli/command.h"

namespace nimbo::cli {

// The annotation that lists the values a flag accepts; completion offers them after the flag.
inline constexpr std::string_view kCompletionValuesAnnotation = "completion_values";

enum class Shell { kBash, kZsh, kFish, kPowerShell };

// The shell with the name users type: "bash", "zsh", "fish" or "powershell".
std::optional<Shell> ShellNamed(std::string_view name);

// A script that teaches `shell` to complete the command line of the tree under `root`: the
// command words at each level (the parser's help command included), the flags each command
// accepts with their shorthands, and after a flag that carries kCompletionValuesAnnotation its
// values. Hidden and deprecated commands and flags are left out. Elsewhere, for instance after
// a flag that takes a file name, the shell falls back to its own file name completion. Names
// and values are single words. Adds the help flag to each command, as running it would.
std::string CompletionScript(Command& root, Shell shell);

}  // namespace nimbo::cli
