// nimbo-man-pages <directory>: writes the manual pages of nimbo's command tree into the
// directory. A build tool (cmake/Packaging.cmake runs it); it is not installed, so nimbo itself
// gains no command or flag for it.
#include <iostream>
#include <memory>

#include "base/io.h"
#include "cmds/root.h"
#include "docgen/man.h"
#include "docgen/page_files.h"
#include "globalopts/global_opts.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: nimbo-man-pages <directory>\n";
    return 2;
  }
  std::unique_ptr<nimbo::globalopts::GlobalOpts> global_opts =
      nimbo::globalopts::GlobalOpts::NewGlobalOptsWithDefaults(nimbo::Io::Process());
  std::unique_ptr<nimbo::cli::Command> root = nimbo::cmds::NewRootCmd(global_opts.get());
  nimbo::Error err = nimbo::docgen::MkdirAll(argv[1]);
  if (!err) err = nimbo::docgen::WriteManPages(*root, argv[1]);
  if (err) {
    std::cerr << "nimbo-man-pages: " << err.text() << "\n";
    return 1;
  }
  return 0;
}
