/*
 * Table test of MemberName: each row pairs a field name with the expected member, covering
 * underscores, digits, a leading underscore and capitals.
 */
#include "schema/names.h"

#include <gtest/gtest.h>

namespace nimbo::schema {
namespace {

TEST(MemberNameTest, RaisesEachWordOfTheFieldName) {
  struct Case {
    const char* field;
    const char* member;
  };
  const Case cases[] = {
      {"id", "Id"},
      {"project_name", "ProjectName"},
      {"worker_connection_capacities", "WorkerConnectionCapacities"},
      {"deployment_stopped_status_filter", "DeploymentStoppedStatusFilter"},
      {"_private", "XPrivate"},
      {"v1alpha1", "V1Alpha1"},
      {"field_1a", "Field_1A"},
      {"already_Upper", "Already_Upper"},
  };
  // Streaming the field name makes a failure message name its row.
  for (const Case& c : cases) EXPECT_EQ(MemberName(c.field), c.member) << c.field;
}

}  // namespace
}  // namespace nimbo::schema
