#include "base/io.h"

#include <cstdlib>

namespace nimbo {

void Io::Exit(int status) const {
  exit(status);
  std::abort();
}

}  // namespace nimbo
