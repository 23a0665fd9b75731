/*
 * Sets the variable through setenv, replacing any value it already has.
 */
#include <stdlib.h>

#include "base/process_environment.h"

namespace nimbo {

bool SetProcessEnvironmentVariable(const std::string& name, const std::string& value) {
  return setenv(name.c_str(), value.c_str(), /*overwrite=*/1) == 0;
}

}  // namespace nimbo
