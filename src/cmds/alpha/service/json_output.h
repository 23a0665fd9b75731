/*
 * Declares the documentation JSON outputs of the local service's health-check and project-info
 * commands.
 */
#pragma once

#include <memory>

#include "docgen/json_output.h"

namespace nimbo::cmds::alpha::service {

std::shared_ptr<const docgen::JsonOutput> HealthCheckJsonOutput();
std::shared_ptr<const docgen::JsonOutput> ProjectInfoJsonOutput();

}  // namespace nimbo::cmds::alpha::service
