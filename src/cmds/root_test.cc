#include "cmds/root.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/io.h"
#include "globalopts/global_opts.h"
#include "support/exit_called.h"

namespace nimbo::cmds {
namespace {

using Args = std::vector<std::string>;

using testing::ExitCalled;

// nimbo's command tree over memory streams; `make_all` makes every deferred group at once, as
// a tree built eagerly would be.
class Tree {
 public:
  explicit Tree(bool make_all) {
    io_.out = &out_;
    io_.err = &out_;
    io_.argv = {"nimbo"};
    io_.exit = testing::ThrowExitCalled;
    io_.getenv = [](const std::string&) { return std::nullopt; };
    global_opts_ = globalopts::GlobalOpts::NewGlobalOptsWithDefaults(io_);
    root_ = NewRootCmd(global_opts_.get());
    root_->SetOut(&out_);
    root_->SetErr(&out_);
    if (make_all) PathsBelow(*root_, {});
  }

  // The words of every command of the tree, which this makes whole.
  std::vector<Args> Paths() { return PathsBelow(*root_, {}); }

  std::string Run(const Args& args) {
    try {
      root_->ExecuteC(args);
    } catch (const ExitCalled& e) {
      out_ << "[exit " << e.status << "]";
    }
    return out_.str();
  }

 private:
  static std::vector<Args> PathsBelow(cli::Command& cmd, const Args& words) {
    std::vector<Args> paths;
    for (cli::Command* child : cmd.Commands()) {
      Args child_words = words;
      child_words.push_back(child->Name());
      paths.push_back(child_words);
      for (Args& below : PathsBelow(*child, child_words)) paths.push_back(std::move(below));
    }
    return paths;
  }

  std::ostringstream out_;
  Io io_ = Io::Process();
  std::unique_ptr<globalopts::GlobalOpts> global_opts_;
  std::unique_ptr<cli::Command> root_;
};

// A deferred group answers for its children until they are made; every help page must read as
// that of the tree built whole.
TEST(RootCommandTest, EveryHelpPageOfTheDeferredTreeIsThatOfTheWholeTree) {
  std::vector<Args> runs = {{"--help"}, {"help"}, {}};
  for (Args path : Tree(true).Paths()) {
    path.push_back("--help");
    runs.push_back(path);
  }
  ASSERT_GT(runs.size(), 10u);
  EXPECT_NE(Tree(false).Run({"--help"}).find("\nalpha       Experimental"), std::string::npos);
  for (const Args& args : runs) {
    std::string line;
    for (const std::string& word : args) line += word + " ";
    EXPECT_EQ(Tree(false).Run(args), Tree(true).Run(args)) << line;
  }
}

}  // namespace
}  // namespace nimbo::cmds
