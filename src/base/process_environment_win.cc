#include <stdlib.h>

#include "base/process_environment.h"

namespace nimbo {

bool SetProcessEnvironmentVariable(const std::string& name, const std::string& value) {
  // Sets the C library's copy and the process's own.
  return _putenv_s(name.c_str(), value.c_str()) == 0;
}

}  // namespace nimbo
