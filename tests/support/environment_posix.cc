/*
 * Sets the variable through POSIX setenv, replacing any existing value; nonzero means failure.
 */
#include <stdlib.h>

#include "support/environment.h"

namespace nimbo::testing {

bool SetEnv(const std::string& name, const std::string& value) {
  return ::setenv(name.c_str(), value.c_str(), 1) == 0;
}

}  // namespace nimbo::testing
