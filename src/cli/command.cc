/*
 * Implements a tree of commands, each with its own flags, persistent flags shared with its
 * descendants, children that may be made late, and hooks. ExecuteC always starts at the root: Find
 * walks the words that are not flags down to the deepest matching child, and Execute parses that
 * command's flags, merged with its ancestors' persistent ones, then runs the pre-run hooks and
 * `run`, or shows help. Output and errors go to the nearest command that set a stream, else to the
 * process's. Help and usage text come from the nearest HelpFunc and UsageString.
 */
#include "cli/command.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <ostream>

#include "base/io.h"
#include "cli/help.h"
#include "cli/required.h"
#include "cli/shell_start.h"
#include "text/ascii.h"
#include "text/edit_distance.h"
#include "text/go_quote.h"

namespace nimbo::cli {
namespace {

// Help columns for names and paths are never narrower than this, even when every child name is
// shorter.
constexpr std::size_t kMinPadding = 11;
// A mistyped word gets a suggestion when it is within two edits of an available child's name or a
// prefix of it, ignoring ASCII case.
constexpr std::size_t kSuggestionDistance = 2;

// A long flag without "=" that takes its value from the next argument.
bool TakesNextArgLong(std::string_view s, const FlagSet& flags) {
  if (!s.starts_with("--") || s.find('=') != std::string_view::npos) return false;
  const Flag* flag = flags.Lookup(s.substr(2));
  // An unknown flag is assumed to take the next argument; a known one does only when its
  // no_opt_def_value is empty.
  return flag == nullptr || flag->no_opt_def_value.empty();
}

// A lone shorthand "-f" that takes its value from the next argument.
bool TakesNextArgShort(std::string_view s, const FlagSet& flags) {
  // Only an exact two-character "-x" counts; any longer shorthand argument keeps its value inside
  // itself.
  if (s.size() != 2 || s[0] != '-' || s[1] == '=') return false;
  const Flag* flag = flags.ShorthandLookup(s.substr(1, 1));
  return flag == nullptr || flag->no_opt_def_value.empty();
}

// How `%#q` prints a list of texts: [`a` `b`].
std::string BackquotedList(const std::vector<std::string>& words) {
  std::vector<std::string> quoted;
  quoted.reserve(words.size());
  for (const std::string& word : words) quoted.push_back(text::QuoteBackquoted(word));
  return fmt::format("[{}]", fmt::join(quoted, " "));
}

}  // namespace

Command::Command() {
  // Every flag set writes its notices into flag_notices_, from which ParseFlags later copies them
  // to the command's output.
  for (FlagSet* set : {&flags_, &pflags_, &lflags_, &iflags_, &parents_pflags_}) {
    set->SetOutput(&flag_notices_);
  }
}

Command::~Command() = default;

Command* Command::AddCommand(std::unique_ptr<Command> child) {
  Children();  // deferred children keep their place before this one
  Command* raw = child.get();
  raw->parent_ = this;
  // parent_ is set first because CommandPath climbs it; the two maxima set the help padding of
  // every child.
  max_child_path_len_ = std::max(max_child_path_len_, raw->CommandPath().size());
  max_child_name_len_ = std::max(max_child_name_len_, raw->Name().size());
  // A child added after SetGlobalNormalizationFunc still receives the function.
  if (global_normalize_) raw->SetGlobalNormalizationFunc(global_normalize_);
  children_.push_back(std::move(child));
  return raw;
}

const std::vector<std::unique_ptr<Command>>& Command::Children() const {
  if (make_children_) {
    // make_children_ is cleared before make() runs, so the Children() call inside each AddCommand
    // returns at once instead of making the children again.
    ChildrenMaker make = std::move(make_children_);
    make_children_ = nullptr;
    // Making the children late changes nothing that the command shows, hence const.
    auto* self = const_cast<Command*>(this);
    Command* parent = self->parent_;
    self->parent_ = nullptr;
    for (std::unique_ptr<Command>& child : make()) self->AddCommand(std::move(child));
    self->parent_ = parent;
  }
  return children_;
}

std::vector<Command*> Command::Commands() const {
  const std::vector<std::unique_ptr<Command>>& children = Children();
  std::vector<Command*> out;
  out.reserve(children.size());
  for (const auto& child : children) out.push_back(child.get());
  // The stable sort keeps creation order among children whose names are equal.
  std::stable_sort(out.begin(), out.end(),
                   [](const Command* a, const Command* b) { return a->Name() < b->Name(); });
  return out;
}

Command& Command::Root() { return parent_ ? parent_->Root() : *this; }

// The name is the first word of `use`: "help [command]" gives "help", and a use with no space is
// the whole text.
std::string Command::Name() const { return use.substr(0, use.find(' ')); }

std::string Command::CommandPath() const {
  return parent_ ? parent_->CommandPath() + " " + Name() : Name();
}

std::string Command::UseLine() {
  std::string line = parent_ ? parent_->CommandPath() + " " + use : use;
  // For example, a use of "get NAME" under a root named "app" gives "app get NAME [flags]" when
  // the command has available flags.
  if (HasAvailableFlags() && line.find("[flags]") == std::string::npos) line += " [flags]";
  return line;
}

std::string Command::NameAndAliases() const {
  if (aliases.empty()) return Name();
  return fmt::format("{}, {}", Name(), fmt::join(aliases, ", "));
}

bool Command::HasAlias(std::string_view name) const {
  return std::find(aliases.begin(), aliases.end(), name) != aliases.end();
}

bool Command::IsAvailableCommand() const {
  if (!deprecated.empty() || hidden) return false;
  // The help command that the parent made for itself is not counted as an available command.
  if (parent_ != nullptr && parent_->help_command_ == this) return false;
  return Runnable() || HasAvailableSubCommands();
}

// The help command is still listed, though IsAvailableCommand excludes it.
bool Command::IsListedInHelp() const { return IsAvailableCommand() || Name() == "help"; }

bool Command::HasAvailableSubCommands() const {
  // While the children are still deferred, deferred_any_available_ answers without making them.
  if (make_children_) return deferred_any_available_;
  const std::vector<std::unique_ptr<Command>>& children = Children();
  return std::any_of(children.begin(), children.end(),
                     [](const auto& child) { return child->IsAvailableCommand(); });
}

bool Command::IsAdditionalHelpTopicCommand() const {
  // A topic is a visible, non-runnable command whose children are all topics; one without children
  // qualifies, since all_of over nothing is true.
  if (Runnable() || !deprecated.empty() || hidden) return false;
  // An available command is no help topic, and neither is a group that has one.
  if (make_children_ && deferred_any_available_) return false;
  const std::vector<std::unique_ptr<Command>>& children = Children();
  return std::all_of(children.begin(), children.end(),
                     [](const auto& child) { return child->IsAdditionalHelpTopicCommand(); });
}

bool Command::HasHelpSubCommands() const {
  const std::vector<std::unique_ptr<Command>>& children = Children();
  return std::any_of(children.begin(), children.end(),
                     [](const auto& child) { return child->IsAdditionalHelpTopicCommand(); });
}

std::size_t Command::NamePadding() const {
  // The padding is the parent's longest child name, with 11 as the floor: children "get" and
  // "describe-all" give 12, and names of up to 11 characters give 11.
  return parent_ ? std::max(kMinPadding, parent_->max_child_name_len_) : kMinPadding;
}

std::size_t Command::CommandPathPadding() const {
  return parent_ ? std::max(kMinPadding, parent_->max_child_path_len_) : kMinPadding;
}

void Command::MergePersistentFlags() {
  if (global_normalize_) parents_pflags_.SetNormalizeFunc(global_normalize_);
  // Runs at each call, gathering the persistent flags of every ancestor from the parent upward
  // before folding them and this command's own into flags_.
  for (Command* p = parent_; p != nullptr; p = p->parent_) parents_pflags_.AddFlagSet(p->pflags_);
  flags_.AddFlagSet(pflags_);
  flags_.AddFlagSet(parents_pflags_);
}

FlagSet& Command::Flags() {
  MergePersistentFlags();
  return flags_;
}

FlagSet& Command::LocalFlags() {
  MergePersistentFlags();
  if (global_normalize_) lflags_.SetNormalizeFunc(global_normalize_);
  auto add = [this](Flag& flag) {
    // A flag of an ancestor counts as local only when the command shadows it.
    if (lflags_.Lookup(flag.name) == nullptr && &flag != parents_pflags_.Lookup(flag.name)) {
      lflags_.AddFlag(flag.shared_from_this());
    }
  };
  // flags_ is visited before pflags_, and the Lookup above adds each name only once.
  flags_.VisitAll(add);
  pflags_.VisitAll(add);
  return lflags_;
}

FlagSet& Command::InheritedFlags() {
  const FlagSet& local = LocalFlags();
  if (global_normalize_) iflags_.SetNormalizeFunc(global_normalize_);
  parents_pflags_.VisitAll([&](Flag& flag) {
    // The inherited flags are the ancestors' persistent flags that no local flag shadows, which is
    // why LocalFlags is computed first.
    if (iflags_.Lookup(flag.name) == nullptr && local.Lookup(flag.name) == nullptr) {
      iflags_.AddFlag(flag.shared_from_this());
    }
  });
  return iflags_;
}

Error Command::MarkFlagRequired(std::string_view name) {
  return cli::MarkFlagRequired(Flags(), name);
}

Error Command::MarkPersistentFlagRequired(std::string_view name) {
  // Marks the flag in this command's persistent set rather than in the merged set that Flags()
  // returns.
  return cli::MarkFlagRequired(pflags_, name);
}

void Command::SetGlobalNormalizationFunc(FlagSet::NormalizeFunc fn) {
  flags_.SetNormalizeFunc(fn);
  pflags_.SetNormalizeFunc(fn);
  global_normalize_ = fn;
  // Reaches children already added; later ones get the function through AddCommand.
  for (const auto& child : children_) child->SetGlobalNormalizationFunc(fn);
}

HelpFunction Command::HelpFunc() const {
  // The command's own help function wins, then the nearest ancestor's, then StandardHelp.
  if (help_func_) return help_func_;
  if (parent_) return parent_->HelpFunc();
  return StandardHelp;
}

void Command::InitDefaultHelpFlag() {
  MergePersistentFlags();
  // A command that already has a "help" flag, its own or merged from an ancestor, keeps it.
  if (flags_.Lookup("help") != nullptr) return;
  const std::string name = Name();
  // For a command named "get" the usage reads "help for get".
  flags_.BoolVar(&help_flag_value_, "help", "h", false,
                 "help for " + (name.empty() ? std::string("this command") : name));
}

void Command::Help() { HelpFunc()(*this, {}); }

std::ostream& Command::OutOrStdout() const {
  // Both this and OutOrStderr prefer out_ and climb through the ancestors; they differ only in the
  // process stream used at the root.
  if (out_) return *out_;
  return parent_ ? parent_->OutOrStdout() : *Io::Process().out;
}

std::ostream& Command::OutOrStderr() const {
  if (out_) return *out_;
  return parent_ ? parent_->OutOrStderr() : *Io::Process().err;
}

std::ostream& Command::ErrOrStderr() const {
  if (err_) return *err_;
  return parent_ ? parent_->ErrOrStderr() : *Io::Process().err;
}

// The words that are not flags or flag values, up to "--". A flag that may take the next
// argument as its value swallows it, except when it is the last but one argument.
std::vector<std::string> Command::StripFlags(const std::vector<std::string>& args) {
  std::vector<std::string> words;
  // For ["--name", "x"] the loop below stops at the flag and no words come back; for ["--name",
  // "x", "get"] the "x" is skipped and "get" is a word.
  if (args.empty()) return words;
  const FlagSet& flags = Flags();
  for (std::size_t i = 0; i < args.size();) {
    const std::string& s = args[i++];
    if (s == "--") break;
    if (TakesNextArgLong(s, flags) || TakesNextArgShort(s, flags)) {
      if (args.size() - i <= 1) break;
      ++i;
      continue;
    }
    // Empty arguments and anything starting with "-" are never words.
    if (!s.empty() && !s.starts_with('-')) words.push_back(s);
  }
  return words;
}

// `args` without the first occurrence of the command word `x` outside flag values.
std::vector<std::string> Command::ArgsMinusFirstX(const std::vector<std::string>& args,
                                                  const std::string& x) {
  if (args.empty()) return args;
  const FlagSet& flags = Flags();
  for (std::size_t pos = 0; pos < args.size(); ++pos) {
    const std::string& s = args[pos];
    if (s == "--") break;
    // Unlike StripFlags, this skips the flag's value even when it is the last argument.
    if (TakesNextArgLong(s, flags) || TakesNextArgShort(s, flags)) {
      ++pos;
      continue;
    }
    // Only the first match is removed: ["a", "get", "get"] with x "get" gives ["a", "get"].
    if (!s.starts_with('-') && s == x) {
      std::vector<std::string> out(args.begin(), args.begin() + static_cast<std::ptrdiff_t>(pos));
      out.insert(out.end(), args.begin() + static_cast<std::ptrdiff_t>(pos) + 1, args.end());
      return out;
    }
  }
  return args;
}

Command* Command::FindNext(std::string_view name) const {
  for (const auto& child : Children()) {
    // Goes through Children() in creation order, not the sorted Commands(), and returns the first
    // child whose name or alias matches.
    if (child->Name() == name || child->HasAlias(name)) return child.get();
  }
  return nullptr;
}

std::string Command::FindSuggestions(std::string_view typed) const {
  const std::string lower_typed = text::AsciiLower(typed);
  std::string out;
  for (const auto& child : Children()) {
    if (!child->IsAvailableCommand()) continue;
    const std::string name = child->Name();
    const std::string lower_name = text::AsciiLower(name);
    // So "gte" and "ge" both suggest "get", the first by edit distance and the second as a prefix.
    if (text::EditDistance(lower_typed, lower_name) <= kSuggestionDistance ||
        lower_name.starts_with(lower_typed)) {
      out += "\t" + name + "\n";
    }
  }
  // Empty when no child is close, so the error text gains nothing.
  return out.empty() ? out : "\n\nDid you mean this?\n" + out;
}

Command::FindResult Command::Find(const std::vector<std::string>& args) {
  Command* cmd = this;
  std::vector<std::string> rest = args;
  while (true) {
    // Each round removes the matched word from `rest` but keeps the flags; the walk stops at the
    // first word that names no child of the current command.
    const std::vector<std::string> words = cmd->StripFlags(rest);
    if (words.empty()) break;
    Command* next = cmd->FindNext(words.front());
    if (next == nullptr) break;
    rest = cmd->ArgsMinusFirstX(rest, words.front());
    cmd = next;
  }
  Error error;
  // Under the root a word that names no command is an error; under a group it is an argument.
  if (cmd->HasSubCommands() && !cmd->HasParent()) {
    const std::vector<std::string> words = cmd->StripFlags(rest);
    if (!words.empty()) {
      // Only the first leftover word is reported, with suggestions drawn from the root's available
      // children.
      error = Error::Format("unknown command {} for {}{}", text::Quote(words.front()),
                            text::Quote(cmd->CommandPath()), cmd->FindSuggestions(words.front()));
    }
  }
  return {cmd, std::move(rest), std::move(error)};
}

void Command::InitDefaultHelpCmd() {
  // Made only for a command that has children, and at most once.
  if (!HasSubCommands() || help_command_ != nullptr) return;
  auto help = std::make_unique<Command>();
  help->use = "help [command]";
  help->short_desc = "Help about any command";
  help->long_desc = "Help provides help for any command in the application.\nSimply type " +
                    Name() + " help [path to command] for full details.";
  help->run = [](Command& self, const std::vector<std::string>& topic) -> Error {
    // The topic is resolved from the root, so "app help get sub" shows the help of "sub".
    FindResult found = self.Root().Find(topic);
    if (found.error) {
      self.OutOrStderr() << "Unknown help topic " << BackquotedList(topic) << "\n";
      self.Root().OutOrStderr() << UsageString(self.Root());
    } else {
      // The help flag is set up first, so the shown help lists it among the command's flags.
      found.command->InitDefaultHelpFlag();
      found.command->Help();
    }
    // An unknown topic prints usage but still counts as success.
    return {};
  };
  help_command_ = AddCommand(std::move(help));
}

Error Command::ParseFlags(const std::vector<std::string>& args) {
  const std::size_t before = flag_notices_.str().size();
  Error error = Flags().Parse(args);
  // The notices are printed only when this parse succeeded and added text to the buffer.
  if (!error && flag_notices_.str().size() > before) {
    OutOrStderr() << flag_notices_.str();
  }
  return error;
}

Error Command::ValidateRequiredFlags() {
  const std::vector<const Flag*> unset = UnsetRequiredFlags(Flags());
  if (unset.empty()) return {};
  std::vector<std::string_view> names;
  for (const Flag* flag : unset) names.push_back(flag->name);
  // For unset flags "a" and "b" this reads: required flag(s) "a", "b" not set.
  return Error::RequiredFlagsMissing(
      fmt::format("required flag(s) \"{}\" not set", fmt::join(names, "\", \"")));
}

Result<Command::Executed> Command::Execute(const std::vector<std::string>& args) {
  if (!deprecated.empty()) {
    // A deprecated command still runs after the notice.
    OutOrStderr() << "Command " << text::Quote(Name()) << " is deprecated, " << deprecated << "\n";
  }
  // The help flag must exist before parsing, or "-h" and "--help" would be unknown flags.
  InitDefaultHelpFlag();
  if (Error e = ParseFlags(args)) return e;

  const Result<bool> help = Flags().GetBool("help");
  if (!help.ok()) {
    // A "help" flag declared with another type makes every run of the command fail.
    OutOrStderr() << "\"help\" flag declared as non-bool. Please correct your code\n";
    return help.error();
  }
  // A command that is not Runnable shows help instead of running.
  if (*help || !Runnable()) return Executed::kWantsHelp;

  const std::vector<std::string> positional = Flags().Args();
  // Only the nearest command that has persistent_pre_run runs it, and it receives this command,
  // not its owner.
  for (Command* p = this; p != nullptr; p = p->parent_) {
    if (p->persistent_pre_run) {
      if (Error e = p->persistent_pre_run(*this, positional)) return e;
      break;
    }
  }
  if (pre_run) {
    if (Error e = pre_run(*this, positional)) return e;
  }
  // Required flags are checked only after the pre-run hooks have run and before `run`.
  if (Error e = ValidateRequiredFlags()) return e;
  if (Error e = run(*this, positional)) return e;
  return Executed::kRan;
}

Command::ExecuteResult Command::ExecuteC(std::vector<std::string> args) {
  // Whatever command this is called on, execution starts at the root.
  if (parent_ != nullptr) return Root().ExecuteC(std::move(args));
  ExitIfStartedFromGraphicalShell(*this);
  // The help command is added before Find, so "help" resolves as a child of the root.
  InitDefaultHelpCmd();

  FindResult found = Find(args);
  Command& cmd = *found.command;
  if (found.error) {
    // Only the found command's silence setting applies to a lookup error.
    if (!cmd.silence_errors_) {
      cmd.ErrOrStderr() << "Error: " << found.error.text() << "\n"
                        << "Run '" << cmd.CommandPath() << " --help' for usage.\n";
    }
    return {&cmd, std::move(found.error)};
  }

  const Result<Executed> executed = cmd.Execute(found.args);
  if (executed.ok() && *executed == Executed::kWantsHelp) {
    // Help receives the original arguments, not those left after the command words were removed.
    cmd.HelpFunc()(cmd, args);
    return {&cmd, {}};
  }
  const Error& error = executed.error();
  if (error) {
    // Either the found command or the root silencing errors is enough to suppress the message.
    if (!cmd.silence_errors_ && !silence_errors_) {
      ErrOrStderr() << "Error: " << error.text() << "\n";
    }
    // The usage goes to the root's output, or its standard error when none is set.
    if (!cmd.silence_usage_ && !silence_usage_) OutOrStderr() << UsageString(cmd) << "\n";
  }
  // The command is returned together with its error, which is empty when the run succeeded.
  return {&cmd, error};
}

}  // namespace nimbo::cli
