/*
 * Fixes the build's version and the user-agent string that both connections send, both computed
 * once at static initialisation.
 */
#include "globalopts/version.h"

#include <fmt/format.h>

#include "base/platform.h"
#include "globalopts_build_settings.h"

namespace nimbo::globalopts {

const std::string Version = NIMBO_BUILD_VERSION;
const std::string DefaultUserAgent =
    fmt::format("nimbo/{} ({}; {})", Version, kSystemName, kProcessorName);

}  // namespace nimbo::globalopts
