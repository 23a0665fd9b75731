#include "globalopts/version.h"

#include "globalopts_build_settings.h"

namespace nimbo::globalopts {

const std::string Version = NIMBO_BUILD_VERSION;
const std::string DefaultUserAgent = "nimbo/" + Version;

}  // namespace nimbo::globalopts
