#include "support/platform.h"

namespace nimbo::testing {

bool RunningUnderWine() { return false; }

}  // namespace nimbo::testing
