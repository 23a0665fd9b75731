#include "docgen/markdown.h"

#include <fmt/format.h>

#include "base/result.h"
#include "cli/layout_text.h"
#include "cli/required.h"
#include "docgen/page_files.h"
#include "docgen/walk.h"

namespace nimbo::docgen {
namespace {

// The parent's path and the use text, with " [flags]" when the command defines a visible flag
// itself; inherited flags do not count.
std::string UseLine(cli::Command& cmd) {
  std::string line = cmd.HasParent() ? cmd.Parent()->CommandPath() + " " + cmd.use : cmd.use;
  if (cmd.LocalFlags().HasAvailableFlags()) line += " [flags]";
  return line;
}

void AddFlagSection(std::string& page, std::string_view heading, const cli::FlagSet& flags) {
  if (!flags.HasAvailableFlags()) return;
  page += fmt::format("### {}\n\n```shell\n", heading);
  page += flags.FlagUsages();
  page += "```\n\n";
}

}  // namespace

std::string escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '\'':
        out += "&#39;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&#34;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string filePath(std::string_view cmd_path, std::string_view dir) {
  std::string name(cmd_path);
  for (char& c : name) {
    if (c == ' ' || c == '_') c = '-';
  }
  name += ".md";
  if (dir.empty()) return name;
  if (dir.back() == '/') return std::string(dir) + name;
  return std::string(dir) + "/" + name;
}

void addFlags(std::string& page, cli::Command& cmd) {
  cli::FlagSet& local = cmd.LocalFlags();
  AddFlagSection(page, "Required flags", cli::RequiredFlagSet(local));
  AddFlagSection(page, "Optional flags", cli::OptionalFlagSet(local));
  AddFlagSection(page, "Global flags", cmd.InheritedFlags());
}

void addSubCommands(std::string& page, cli::Command& cmd) {
  page += "### Subcommands\n\n";
  for (cli::Command* child : cmd.Commands()) {
    if (!child->IsAvailableCommand()) continue;
    page += fmt::format("- [{}]({})\n", child->CommandPath(), filePath(child->CommandPath(), ""));
  }
  page += "\n\n";
}

Result<std::string> addJsonOutput(const JsonOutput& output) {
  Result<std::string> snippet = RenderCodeSnippet(output.StructuredExample);
  if (!snippet.ok()) return Error::Format("failed to render code snippet: {}", snippet.error());
  std::string section = "### JSON Output\n";
  section +=
      "The CLI will print the following output in the form of a json object if you run this "
      "command with the `--json` flag. \n\n";
  section += fmt::format("#### Example output\n\n```shell\n{}\n```\n\n", *snippet);
  section += "#### Fields\n\n";
  section += "| Field name | Type | Description |\n";
  section += "| :--- | :--- | :--- |\n";
  for (const leafNodeField& leaf : GetLeafNodeChildFields("", *output.Fields, {})) {
    section += fmt::format("| `{}` | {} | {} |\n", leaf.FullName, KindName(leaf.FieldInfo->Kind),
                           leaf.FieldInfo->Description);
  }
  return section;
}

Result<std::string> genMarkdown(cli::Command& cmd, const OutputRegistry& registry) {
  const std::string path = cmd.CommandPath();
  std::string page = "[//]: # (Auto generated - DO NOT EDIT!)\n";
  page += fmt::format("## {}\n\n", path);
  page += escaped(cmd.short_desc) + "\n\n";
  if (!cli::TrimRightSpace(cmd.long_desc).empty()) {
    page += "### Description\n\n" + escaped(cmd.long_desc) + "\n\n";
  }
  if (cmd.Runnable() && !cmd.HasSubCommands()) {
    page += fmt::format("```shell\n{}\n```\n\n", UseLine(cmd));
  }
  if (!cmd.example.empty()) {
    page += fmt::format("### Examples\n\n```shell\n{}\n```\n\n", cmd.example);
  }
  addFlags(page, cmd);
  if (cmd.HasSubCommands()) addSubCommands(page, cmd);
  if (const JsonOutput* output = registry.Lookup(path)) {
    Result<std::string> section = addJsonOutput(*output);
    if (!section.ok()) {
      return Error::Format("failed to generate json response section for command {}: {}", path,
                           section.error());
    }
    page += *section;
  }
  return page;
}

Error genMarkdownTree(cli::Command& cmd, const std::string& dir, const OutputRegistry& registry) {
  return VisitDocumentedCommands(cmd, [&](cli::Command& c) -> Error {
    Result<std::string> page = genMarkdown(c, registry);
    if (!page.ok()) return page.error();
    return WriteFile(filePath(c.CommandPath(), dir), *page);
  });
}

}  // namespace nimbo::docgen
