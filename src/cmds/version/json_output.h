/*
 * Declares the accessor for the shared description of `version`'s JSON output.
 */
#pragma once

#include <memory>

#include "docgen/json_output.h"

namespace nimbo::cmds::version {

std::shared_ptr<const docgen::JsonOutput> VersionJsonOutput();

}  // namespace nimbo::cmds::version
