#pragma once

#include "docgen/output_registry.h"

namespace nimbo::cmds {

// Registers the descriptions of the tool's six commands that print results.
void registerJsonOutputs(docgen::OutputRegistry& registry);

// The tool's registry, filled on first use (only `doc` reads it) and read-only afterwards.
const docgen::OutputRegistry& RegisteredJsonOutputs();

}  // namespace nimbo::cmds
