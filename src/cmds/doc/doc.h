#pragma once

#include <memory>
#include <string>

#include "base/error.h"
#include "cli/command.h"
#include "globalopts/global_opts.h"

namespace nimbo::cmds::doc {

// The options of `doc`.
struct docCmdOpts {
  std::string outputDir;

  // Defines the required --output-dir/-o on the command.
  void addFlags(cli::Command& cmd);
  // Creates the output directory with its parents.
  Error ensureOutputDirectory() const;
  // Writes the pages of the tree under `root` into the output directory.
  Error generateMarkdownDocs(cli::Command& root) const;
};

// The hidden `doc` command: checks the JSON output descriptions, then writes one Markdown page
// per visible command.
std::unique_ptr<cli::Command> NewDocCmd(globalopts::GlobalOpts* global_opts);

}  // namespace nimbo::cmds::doc
