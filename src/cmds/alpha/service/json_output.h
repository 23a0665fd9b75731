#pragma once

#include <memory>

#include "cmds/doc/json_output/json_output.h"

namespace nimbo::cmds::alpha::service {

std::shared_ptr<const doc::json_output::JsonOutput> HealthCheckJsonOutput();
std::shared_ptr<const doc::json_output::JsonOutput> ProjectInfoJsonOutput();

}  // namespace nimbo::cmds::alpha::service
