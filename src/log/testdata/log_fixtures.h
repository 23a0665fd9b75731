#pragma once

#include <string>
#include <utility>

#include "log/logger.h"
#include "log/testdata/log_fixture.pb.h"

namespace nimbo::log::testdata {

// A result value with fixed renderings, like the version command's.
class FixedResult : public CustomGuaranteedMessage {
 public:
  FixedResult(std::string json, std::string text)
      : json_(std::move(json)), text_(std::move(text)) {}
  std::string JSON() const override { return json_; }
  std::string String() const override { return text_; }

 private:
  std::string json_;
  std::string text_;
};

// The list response the output demo prints: one deployment, every other field at its default.
inline ListDeploymentsResponse DemoResponse() {
  ListDeploymentsResponse response;
  Deployment* d = response.add_deployments();
  d->set_id("Guaranteeed dummy id");
  d->set_project_name("Guaranteeed dummy project name");
  d->set_name("Guaranteeed dummy deployment name");
  d->set_status(STOPPED);
  return response;
}

}  // namespace nimbo::log::testdata
