#include "docgen/man.h"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

#include "cli/layout_text.h"
#include "cli/required.h"
#include "docgen/page_files.h"
#include "docgen/roff.h"
#include "docgen/walk.h"

namespace nimbo::docgen {
namespace {

// Paragraphs separated by blank lines, each as roff text, joined by .PP requests.
std::string Paragraphs(std::string_view text) {
  std::vector<std::string> paragraphs;
  std::string current;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    if (cli::TrimRightSpace(std::string(line)).empty()) {
      if (!current.empty()) paragraphs.push_back(std::move(current));
      current.clear();
    } else {
      if (!current.empty()) current += '\n';
      current += RoffText(cli::TrimRightSpace(std::string(line)));
    }
    start = end + 1;
  }
  if (!current.empty()) paragraphs.push_back(std::move(current));
  std::string out;
  for (const std::string& paragraph : paragraphs) {
    if (!out.empty()) out += "\n.PP\n";
    out += paragraph;
  }
  return out;
}

// One tagged paragraph per visible flag: "-s, --name value" in bold and italic, then its usage.
std::string FlagList(const cli::FlagSet& flags) {
  std::string out;
  for (const cli::FlagUsage& flag : flags.UsageEntries()) {
    out += ".TP\n";
    if (!flag.shorthand.empty()) out += "\\fB" + RoffCode("-" + flag.shorthand) + "\\fR, ";
    out += "\\fB" + RoffCode("--" + flag.name) + "\\fR";
    if (!flag.value.empty()) out += "\\fI" + RoffCode(flag.value) + "\\fR";
    out += "\n" + Paragraphs(flag.usage) + "\n";
  }
  return out;
}

void AddSection(std::string& page, std::string_view heading, const std::string& body) {
  if (body.empty()) return;
  page += fmt::format(".SH {}\n{}", heading, body);
}

// The command path in bold and what the command line takes after it.
std::string Synopsis(cli::Command& cmd) {
  const std::string path = "\\fB" + RoffCode(cmd.CommandPath()) + "\\fR";
  std::vector<std::string> lines;
  if (cmd.Runnable()) {
    const std::size_t space = cmd.use.find(' ');
    std::string line = path;
    if (space != std::string::npos) line += " " + RoffCode(cmd.use.substr(space + 1));
    if (cmd.LocalFlags().HasAvailableFlags()) line += " [flags]";
    lines.push_back(line);
  }
  if (cmd.HasAvailableSubCommands()) lines.push_back(path + " [command]");
  std::string out;
  for (const std::string& line : lines) {
    if (!out.empty()) out += ".br\n";
    out += line + "\n";
  }
  return out;
}

std::string SeeAlso(cli::Command& cmd) {
  std::vector<std::string> names;
  if (cmd.HasParent()) names.push_back(ManPageName(cmd.Parent()->CommandPath()));
  for (cli::Command* child : cmd.Commands()) {
    if (child->IsAvailableCommand()) names.push_back(ManPageName(child->CommandPath()));
  }
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    out += fmt::format(".BR {} (1){}\n", RoffCode(names[i]), i + 1 < names.size() ? "," : "");
  }
  return out;
}

}  // namespace

std::string ManPageName(std::string_view cmd_path) {
  std::string name(cmd_path);
  std::replace(name.begin(), name.end(), ' ', '-');
  std::replace(name.begin(), name.end(), '_', '-');
  return name;
}

std::string ManPage(cli::Command& cmd) {
  const std::string name = ManPageName(cmd.CommandPath());
  std::string upper = name;
  std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  });
  std::string page = ".\\\" Generated from the command tree of " + RoffText(cmd.Root().Name()) +
                     "; do not edit.\n";
  page += fmt::format(".TH \"{}\" \"1\" \"\" \"{}\" \"User Commands\"\n", RoffCode(upper),
                      RoffText(cmd.Root().Name()));
  AddSection(page, "NAME", RoffCode(name) + " \\- " + RoffText(cmd.short_desc) + "\n");
  AddSection(page, "SYNOPSIS", Synopsis(cmd));
  std::string description = Paragraphs(cmd.short_desc);
  if (const std::string more = Paragraphs(cmd.long_desc); !more.empty()) {
    description += "\n.PP\n" + more;
  }
  AddSection(page, "DESCRIPTION", description + "\n");

  cli::FlagSet& local = cmd.LocalFlags();
  const std::string required = FlagList(cli::RequiredFlagSet(local));
  const std::string optional = FlagList(cli::OptionalFlagSet(local));
  std::string options;
  if (!required.empty()) options += ".SS \"Required flags\"\n" + required;
  if (!optional.empty()) options += ".SS \"Optional flags\"\n" + optional;
  AddSection(page, "OPTIONS", options);
  AddSection(page, "\"GLOBAL OPTIONS\"", FlagList(cmd.InheritedFlags()));

  if (!cli::TrimRightSpace(cmd.example).empty()) {
    AddSection(page, "EXAMPLES",
               ".PP\n.RS 4\n.nf\n" + RoffCode(cli::TrimRightSpace(cmd.example)) + "\n.fi\n.RE\n");
  }
  AddSection(page, "\"SEE ALSO\"", SeeAlso(cmd));
  return page;
}

Error WriteManPages(cli::Command& cmd, const std::string& dir) {
  return VisitDocumentedCommands(cmd, [&](cli::Command& c) -> Error {
    std::string path = ManPageName(c.CommandPath()) + ".1";
    if (!dir.empty()) path = dir.back() == '/' ? dir + path : dir + "/" + path;
    return WriteFile(path, ManPage(c));
  });
}

}  // namespace nimbo::docgen
