/*
 * Builds a table of the served methods from the generated descriptors, once and on first use: all
 * methods of two services plus one of the operations service. ServedMethods returns the short
 * names in the order they were added. FindServedMethod maps a short name or a full path back to
 * the short name.
 */
#include "emulator/served_methods.h"

#include <google/protobuf/descriptor.h>

#include <map>

#include "external_protos/corvane/gridara/deployment/v1alpha1/deployment.pb.h"
#include "external_protos/corvane/int/gridd/daemon/daemon.pb.h"
#include "google/longrunning/operations.pb.h"

namespace nimbo::emulator {
namespace {

using google::protobuf::MethodDescriptor;

// Short name -> full path, and the short names in order.
struct Table {
  std::vector<std::string> names;
  std::map<std::string, std::string, std::less<>> paths;

  void Add(const MethodDescriptor& method) {
    names.push_back(method.name());
    // The full path has the form "/package.Service/Method", as gRPC names methods on the wire and
    // as the request log prints them.
    paths.emplace(method.name(), "/" + method.service()->full_name() + "/" + method.name());
  }
};

const Table& Methods() {
  static const Table kTable = [] {
    Table table;
    for (const auto* service :
         {corvane::gridara::deployment::v1alpha1::Deployment::descriptor()
              ->file()
              ->FindServiceByName("DeploymentService"),
          corvane::gridd::daemon::HealthCheckRequest::descriptor()->file()->FindServiceByName(
              "DaemonService")}) {
      for (int i = 0; i < service->method_count(); ++i) table.Add(*service->method(i));
    }
    // The emulator answers only this one of the operations service's methods.
    table.Add(*google::longrunning::Operation::descriptor()
                   ->file()
                   ->FindServiceByName("Operations")
                   ->FindMethodByName("GetOperation"));
    return table;
  }();
  return kTable;
}

}  // namespace

const std::vector<std::string>& ServedMethods() { return Methods().names; }

std::optional<std::string> FindServedMethod(std::string_view name) {
  // A scan over every entry, because a full path is not a key of the map.
  for (const auto& [short_name, path] : Methods().paths) {
    if (name == short_name || name == path) return short_name;
  }
  return std::nullopt;
}

}  // namespace nimbo::emulator
