/*
 * Checks that the deployment schema file and its import cli.proto are absent from the generated
 * pool until a generated type's descriptor() is first called. It then checks that this call
 * registers both files, that lookups by name return the same descriptors as the generated classes,
 * and that a method's command annotation can be read.
 */
#include <google/protobuf/descriptor.h>
#include <gtest/gtest.h>

#include "cli/cli.pb.h"
#include "external_protos/corvane/gridara/deployment/v1alpha1/deployment.pb.h"

namespace nimbo::schema {
namespace {

namespace deployment = corvane::gridara::deployment::v1alpha1;
using google::protobuf::DescriptorPool;

constexpr char kDeploymentFile[] =
    "external_protos/corvane/gridara/deployment/v1alpha1/deployment.proto";

// The schema files are registered in the generated pool on first use, not at start-up
// (cmake/DeferDescriptors.cmake); once registered, they read as before, annotations included.
TEST(DeferredDescriptorsTest, ASchemaFileIsRegisteredWithItsImportsOnFirstUse) {
  const DescriptorPool* pool = DescriptorPool::generated_pool();
  // Checked before the descriptor() call below, which is the first use that should register the
  // file.
  EXPECT_EQ(pool->FindFileByName(kDeploymentFile), nullptr)
      << "registered at start-up: protoc's output no longer has the shape the build expects";
  EXPECT_EQ(pool->FindFileByName("cli/cli.proto"), nullptr);

  const google::protobuf::Descriptor* request = deployment::ListDeploymentsRequest::descriptor();
  ASSERT_NE(request, nullptr);
  EXPECT_EQ(pool->FindFileByName(kDeploymentFile), request->file());
  // The deployment file's import is registered along with it, though nothing here asked for it by
  // name.
  EXPECT_NE(pool->FindFileByName("cli/cli.proto"), nullptr);
  EXPECT_EQ(pool->FindMessageTypeByName("corvane.gridara.deployment.v1alpha1.Deployment"),
            deployment::Deployment::descriptor());
  const google::protobuf::MethodDescriptor* list =
      request->file()->FindServiceByName("DeploymentService")->FindMethodByName("ListDeployments");
  ASSERT_NE(list, nullptr);
  // The extension is readable only if cli.proto was registered before the deployment file's
  // options were parsed.
  EXPECT_TRUE(list->options().HasExtension(::cli::command));
}

}  // namespace
}  // namespace nimbo::schema
