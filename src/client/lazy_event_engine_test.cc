#include "client/lazy_event_engine.h"

#include <google/protobuf/wrappers.pb.h>
#include <grpcpp/grpcpp.h>
#include <gtest/gtest.h>

#include <future>
#include <vector>

#include "client/connection.h"
#include "support/local_ports.h"

namespace nimbo::client {
namespace {

using namespace std::chrono_literals;
namespace ee = grpc_event_engine::experimental;

TEST(LazyEventEngineTest, StartsTheBuiltInEngineOnFirstUse) {
  grpc_init();  // the built-in engine runs on gRPC's core, as in a process that made a channel
  LazyEventEngine engine;
  EXPECT_FALSE(engine.IsWorkerThread());
  EXPECT_FALSE(engine.started());

  std::promise<void> ran;
  engine.Run([&ran] { ran.set_value(); });
  EXPECT_EQ(ran.get_future().wait_for(10s), std::future_status::ready);
  EXPECT_TRUE(engine.started());
}

// What the lazy start relies on: gRPC asks the factory for its engines, and creating a channel
// starts none of them. A refused call (which does start one) reads as with the built-in engine.
TEST(LazyEventEngineTest, GrpcTakesItsEnginesFromTheFactoryAndAChannelStartsNone) {
  std::vector<LazyEventEngine*> made;  // gRPC keeps its engines until the process ends
  ee::SetEventEngineFactory([&made] {
    auto engine = std::make_unique<LazyEventEngine>();
    made.push_back(engine.get());
    return engine;
  });
  const std::string target = "127.0.0.1:" + std::to_string(testing::ClosedLocalPort());
  const Connection connection(grpc::CreateChannel(target, grpc::InsecureChannelCredentials()),
                              false, nullptr);
  ASSERT_FALSE(made.empty()) << "gRPC no longer makes its engines with the factory";
  for (const LazyEventEngine* engine : made) EXPECT_FALSE(engine->started());

  grpc::ClientContext ctx;
  ctx.set_deadline(std::chrono::system_clock::now() + 10s);
  google::protobuf::StringValue request, response;
  Error err = connection.Call("/nimbo.test.Echo/Echo", &ctx, request, &response);

  ASSERT_TRUE(err.grpc_status().has_value()) << err.text();
  EXPECT_EQ(err.grpc_status()->code, 14);
  EXPECT_TRUE(err.grpc_status()->message.starts_with("failed to connect to all addresses"))
      << err.grpc_status()->message;
}

}  // namespace
}  // namespace nimbo::client
