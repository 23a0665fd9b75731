/*
 * Stores the arguments in the process Io, then runs the command tree.
 */
#include "base/allocator_arenas.h"
#include "base/io.h"
#include "cmds/entry.h"

int main(int argc, char** argv) {
  nimbo::LimitAllocatorArenas();
  nimbo::Io& io = nimbo::Io::Process();
  io.argv.assign(argv, argv + argc);
  nimbo::cmds::Main(io);
  return 0;
}
