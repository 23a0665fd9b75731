/*
 * Describes for the docs the JSON printed by `version`: a structured example built from a
 * versionGuaranteedOutput, and a field tree holding the single string field "version". The
 * description is built once in a static, and every call returns the same shared pointer.
 */
#include "cmds/version/json_output.h"

#include "cmds/version/version.h"

namespace nimbo::cmds::version {
namespace {

using docgen::ExampleValue;
using docgen::JsonOutput;
using docgen::Kind;
using docgen::Leaf;
using docgen::TopLevel;

}  // namespace

std::shared_ptr<const JsonOutput> VersionJsonOutput() {
  static const auto kOutput = [] {
    // A fixed sample string for the docs, not the version of the running build.
    auto example = std::make_shared<const versionGuaranteedOutput>("20190905.152225.e2810facc8");
    // The record's one data member, as the documentation sees it.
    ExampleValue structured =
        ExampleValue::OfCustom(example, "version.versionGuaranteedOutput",
                               {{"version", ExampleValue::OfString(example->version)}});
    return std::make_shared<const JsonOutput>(JsonOutput{
        .StructuredExample = std::move(structured),
        .Fields =
            TopLevel({Leaf("version", Kind::kString, "Current version of the nimbo executable.")}),
    });
  }();
  return kOutput;
}

}  // namespace nimbo::cmds::version
