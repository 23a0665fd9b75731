#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "base/error.h"
#include "base/result.h"
#include "cli/command.h"
#include "docgen/json_output.h"
#include "docgen/output_registry.h"

namespace nimbo::docgen {

// Writes the page of `cmd` and of every visible command below it into `dir`, each page after
// those of its descendants. Pages written before a failure stay.
Error genMarkdownTree(cli::Command& cmd, const std::string& dir, const OutputRegistry& registry);

// The Markdown page of one command: title, descriptions, usage line, examples, flags,
// subcommands and, when one is registered for it, the JSON output.
Result<std::string> genMarkdown(cli::Command& cmd, const OutputRegistry& registry);

// The required, optional and global flag sections; a section with no visible flag is left out.
void addFlags(std::string& page, cli::Command& cmd);

// Links to the pages of the visible children.
void addSubCommands(std::string& page, cli::Command& cmd);

// The section with the example of the JSON output and the table of its documented fields.
Result<std::string> addJsonOutput(const JsonOutput& output);

// The page file of a command path: words joined by "-", "_" replaced by "-", ".md" appended,
// below `dir` unless it is empty.
std::string filePath(std::string_view cmd_path, std::string_view dir);

// Escapes & ' < > and " as HTML entities.
std::string escaped(std::string_view text);

}  // namespace nimbo::docgen
