#pragma once

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/result.h"
#include "cli/flag_set.h"

namespace nimbo::cli {

class Command;

// Prints the help page of a command; `args` are the arguments of the run that asked for it.
using HelpFunction = std::function<void(Command& cmd, const std::vector<std::string>& args)>;

// A command of a command tree. A command owns its children. Flags come in two kinds: the
// command's own flags, and persistent flags, which every command below it inherits. Running
// the root finds the command named by the leading words of the arguments, parses the flags,
// and runs the hooks and the command, or prints help.
class Command {
 public:
  using RunFunc = std::function<Error(Command& cmd, const std::vector<std::string>& args)>;

  Command();
  Command(const Command&) = delete;
  Command& operator=(const Command&) = delete;
  ~Command();

  std::string use;  // "name [args]": the first word is the command's name
  std::string short_desc;
  std::string long_desc;
  std::string example;
  std::string deprecated;  // when set, the command is not offered and using it prints this notice
  bool hidden = false;
  std::vector<std::string> aliases;

  // Each gets the command being run and its positional arguments. Without `run` the command
  // only prints its help. Of the `persistent_pre_run` hooks from the command up to the root
  // only the nearest runs; then `pre_run`, the required-flag check and `run`.
  RunFunc run;
  RunFunc pre_run;
  RunFunc persistent_pre_run;

  // Attaches a child; the global normalisation function, if any, is installed on it.
  Command* AddCommand(std::unique_ptr<Command> child);
  using ChildrenMaker = std::function<std::vector<std::unique_ptr<Command>>()>;
  // Leaves the children to `make`, which runs once, when something first asks for them
  // (finding a command, help, completion), so that a command line builds only the groups it
  // selects. They are attached as a tree built bottom-up attaches them: with this command
  // detached from its parent meanwhile, which the listing widths depend on. Until then
  // `any_available` stands for HasAvailableSubCommands(), so that a listing of this command
  // among others does not make them; it must be what the children will give.
  void DeferChildren(ChildrenMaker make, bool any_available) {
    make_children_ = std::move(make);
    deferred_any_available_ = any_available;
  }
  // The children in ascending order of name.
  std::vector<Command*> Commands() const;
  bool HasSubCommands() const { return !Children().empty(); }
  bool HasParent() const { return parent_ != nullptr; }
  Command* Parent() const { return parent_; }
  Command& Root();

  std::string Name() const;
  std::string CommandPath() const;
  // The parent's path and the use text, plus " [flags]" when the command has a visible flag.
  std::string UseLine();
  std::string NameAndAliases() const;
  bool HasAlias(std::string_view name) const;
  bool Runnable() const { return static_cast<bool>(run); }
  // Not hidden, not deprecated, not the help command, and runnable or a group of such.
  bool IsAvailableCommand() const;
  // Listed among its parent's commands by help pages and offered by shell completion: an
  // available command, or the help command.
  bool IsListedInHelp() const;
  bool HasAvailableSubCommands() const;
  // Not runnable, hidden or deprecated, and all children (if any) are such topics too.
  bool IsAdditionalHelpTopicCommand() const;
  bool HasHelpSubCommands() const;
  // Column widths of the children listings: the longest child name (or path) recorded when
  // children were attached to the parent, at least 11.
  std::size_t NamePadding() const;
  std::size_t CommandPathPadding() const;

  // Everything the command parses: its own flags, its own persistent ones and those of its
  // ancestors.
  FlagSet& Flags();
  // The command's own persistent flags.
  FlagSet& PersistentFlags() { return pflags_; }
  // The command's own flags including its own persistent ones and the help flag; on the root
  // the persistent flags are therefore local.
  FlagSet& LocalFlags();
  // The persistent flags of the ancestors that no local flag shadows.
  FlagSet& InheritedFlags();
  bool HasAvailableFlags() { return Flags().HasAvailableFlags(); }
  bool HasAvailableLocalFlags() { return LocalFlags().HasAvailableFlags(); }
  bool HasAvailableInheritedFlags() { return InheritedFlags().HasAvailableFlags(); }
  Error MarkFlagRequired(std::string_view name);
  Error MarkPersistentFlagRequired(std::string_view name);

  // Installs `fn` on the flag sets of this command and of every command below it (now and
  // attached later), renaming the flags already registered.
  void SetGlobalNormalizationFunc(FlagSet::NormalizeFunc fn);

  void SetHelpFunc(HelpFunction fn) { help_func_ = std::move(fn); }
  // The command's own help function, else its nearest ancestor's, else the standard one.
  HelpFunction HelpFunc() const;
  // Adds the "-h, --help" flag unless the command has a flag named help.
  void InitDefaultHelpFlag();
  // Prints the command's help page through HelpFunc().
  void Help();

  // The output for help and usage texts; the parent's unless set, at the root the process's
  // standard output (OutOrStdout) or standard error (OutOrStderr).
  void SetOut(std::ostream* out) { out_ = out; }
  std::ostream& OutOrStdout() const;
  std::ostream& OutOrStderr() const;
  // Where error reports go when they are not silenced; like the output, inherited.
  void SetErr(std::ostream* err) { err_ = err; }
  std::ostream& ErrOrStderr() const;
  // When set (on the failing command or the root) a failure prints no error or usage text.
  void SetSilenceErrors(bool silence) { silence_errors_ = silence; }
  void SetSilenceUsage(bool silence) { silence_usage_ = silence; }

  struct FindResult {
    Command* command;               // the deepest command the leading words name
    std::vector<std::string> args;  // the arguments with those words removed
    Error error;                    // an unknown command word after the root
  };
  FindResult Find(const std::vector<std::string>& args);

  struct ExecuteResult {
    Command* command;  // the command settled on: the root for an unknown command word
    Error error;       // the failure, if any; it concerns `command`
  };
  // Runs the tree from the root with `args` (without the program name).
  ExecuteResult ExecuteC(std::vector<std::string> args);

 private:
  enum class Executed { kRan, kWantsHelp };
  // Parses the flags and runs the hooks and the command, unless help was asked for or the
  // command has nothing to run.
  Result<Executed> Execute(const std::vector<std::string>& args);
  Error ParseFlags(const std::vector<std::string>& args);
  Error ValidateRequiredFlags();
  void MergePersistentFlags();
  void InitDefaultHelpCmd();
  std::vector<std::string> StripFlags(const std::vector<std::string>& args);
  std::vector<std::string> ArgsMinusFirstX(const std::vector<std::string>& args,
                                           const std::string& x);
  Command* FindNext(std::string_view name) const;
  // The children, made first if they were deferred.
  const std::vector<std::unique_ptr<Command>>& Children() const;
  std::string FindSuggestions(std::string_view typed) const;

  Command* parent_ = nullptr;
  // Deferred children are made on first need; they count as part of the command all along.
  mutable std::vector<std::unique_ptr<Command>> children_;
  mutable ChildrenMaker make_children_;
  bool deferred_any_available_ = false;
  Command* help_command_ = nullptr;
  std::size_t max_child_name_len_ = 0;
  std::size_t max_child_path_len_ = 0;

  FlagSet flags_;
  FlagSet pflags_;
  FlagSet lflags_;
  FlagSet iflags_;
  FlagSet parents_pflags_;
  FlagSet::NormalizeFunc global_normalize_;
  bool help_flag_value_ = false;
  // Notices that flag parsing prints; shown after a successful parse.
  std::ostringstream flag_notices_;

  HelpFunction help_func_;
  std::ostream* out_ = nullptr;
  std::ostream* err_ = nullptr;
  bool silence_errors_ = false;
  bool silence_usage_ = false;
};

}  // namespace nimbo::cli
