/*
 * Implements the hidden doc command. Its options object holds the output directory that the
 * required flag fills in. When run, it validates every registered JSON output, creates the
 * directory, and then writes Markdown for the whole command tree starting from the root.
 */
#include "cmds/doc/doc.h"

#include "cmds/json_outputs.h"
#include "docgen/markdown.h"
#include "docgen/page_files.h"

namespace nimbo::cmds::doc {

void docCmdOpts::addFlags(cli::Command& cmd) {
  cmd.Flags().StringVar(&outputDir, "output-dir", "o", "",
                        "Directory to output the generated documentation files to.");
  // The flag was just defined, so marking it cannot fail.
  (void)cmd.MarkFlagRequired("output-dir");
}

Error docCmdOpts::ensureOutputDirectory() const {
  if (Error err = docgen::MkdirAll(outputDir)) {
    return Error::Format("failed to create output directory: {}: {}", outputDir, err);
  }
  return Error();
}

Error docCmdOpts::generateMarkdownDocs(cli::Command& root) const {
  if (Error err = docgen::genMarkdownTree(root, outputDir, RegisteredJsonOutputs())) {
    return Error::Format("Failed to generate markdown documentation: {}", err);
  }
  return Error();
}

std::unique_ptr<cli::Command> NewDocCmd(globalopts::GlobalOpts* /*global_opts*/) {
  // The options are shared so that the flag, which writes into outputDir, and the run lambda use
  // the same object; the lambda keeps it alive.
  auto opts = std::make_shared<docCmdOpts>();
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "doc";
  cmd->short_desc = "Generate Markdown documentation for this tool.";
  cmd->hidden = true;
  // Validation comes first, so a bad JSON output description stops the run before any directory is
  // created.
  cmd->run = [opts](cli::Command& c, const std::vector<std::string>&) -> Error {
    if (Error err = RegisteredJsonOutputs().ValidateJsonOutputs()) return err;
    if (Error err = opts->ensureOutputDirectory()) return err;
    return opts->generateMarkdownDocs(c.Root());
  };
  opts->addFlags(*cmd);
  return cmd;
}

}  // namespace nimbo::cmds::doc
