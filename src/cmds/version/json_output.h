#pragma once

#include <memory>

#include "cmds/doc/json_output/json_output.h"

namespace nimbo::cmds::version {

std::shared_ptr<const doc::json_output::JsonOutput> VersionJsonOutput();

}  // namespace nimbo::cmds::version
