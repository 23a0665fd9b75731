// Fills the emulator's deployment service with 10,000 deployments, reports the memory that
// took, and times the ListDeployments handler for pages of 50 (no network: the service's method
// is called directly).
#include <fmt/format.h>
#include <grpcpp/server_context.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "emulator/deployment_service.h"

namespace {

namespace dep = corvane::gridara::deployment::v1alpha1;
using nimbo::emulator::DeploymentServiceImpl;
using Clock = std::chrono::steady_clock;

// With 10,000 deployments and pages of 50, a full or BASIC walk takes 10,000 / 50 = 200 pages when
// every page is full. The tag filter matches 1,000 deployments, so its walk takes 20 pages. Five
// walks per query then give 1,000 or 100 timings.
constexpr int kDeployments = 10'000;
constexpr int kPageSize = 50;
constexpr int kWalks = 5;

// A field of /proc/self/status in kB ("VmRSS", "VmHWM").
long StatusKb(const std::string& field) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);) {
    // The rfind at position 0 is a prefix test. std::stol skips the spaces after the colon and
    // stops at " kB", so "VmRSS:   20480 kB" gives 20480.
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
  }
  // If the file or the field is not there, -1 comes back, and the memory figures printed below are
  // built from that value.
  return -1;
}

// Converts kB to MB by dividing by 1024, so 2048 kB gives 2.0.
double Mb(long kb) { return static_cast<double>(kb) / 1024.0; }

dep::CreateDeploymentRequest CreateRequest(int i) {
  dep::CreateDeploymentRequest request;
  dep::Deployment* d = request.mutable_deployment();
  d->set_project_name("bench_project");
  // The zero padding keeps every name five digits long: i = 7 gives "deployment_00007". Because 0
  // to 9,999 all fit in five digits, the 10,000 names are distinct.
  d->set_name(fmt::format("deployment_{:05}", i));
  d->add_tag("bench");
  // i % 10 spreads ten shard tags evenly. "shard_3" lands on i = 3, 13, 23, … and so on 1,000
  // deployments.
  d->add_tag(fmt::format("shard_{}", i % 10));
  d->mutable_launch_config()->set_config_json(
      R"({"template": "small", "dimensionsInWorldUnits": {"x": 100, "z": 100}})");
  dep::WorkerFlag* flag = d->add_worker_flags();
  flag->set_worker_type("physics");
  flag->set_key("tick_rate");
  flag->set_value("60");
  dep::WorkerCapacity* capacity = d->add_worker_connection_capacities();
  capacity->set_worker_type("physics");
  capacity->set_max_capacity(10);
  return request;
}

// Walks all pages of the query and gives each page's handler time in microseconds.
std::vector<double> WalkPages(DeploymentServiceImpl& service, dep::ListDeploymentsRequest request) {
  std::vector<double> times;
  do {
    dep::ListDeploymentsResponse page;
    grpc::ServerContext context;
    // The timed span holds only the handler call. Building the request and checking the status
    // fall outside it.
    auto start = Clock::now();
    grpc::Status status = service.ListDeployments(&context, &request, &page);
    auto took = Clock::now() - start;
    if (!status.ok()) {
      std::cerr << "ListDeployments failed: " << status.error_message() << "\n";
      std::exit(1);
    }
    times.push_back(std::chrono::duration<double, std::micro>(took).count());
    // The next request carries the token the page returned. The loop ends once the service returns
    // an empty token, so every walk times at least one page, even when nothing matches.
    request.set_page_token(page.next_page_token());
  } while (!request.page_token().empty());
  return times;
}

void Report(const std::string& label, std::vector<double> times) {
  // Sorting lets the median and p99 be read by index. The vector is taken by value and is moved in
  // by the caller.
  std::sort(times.begin(), times.end());
  double mean =
      std::accumulate(times.begin(), times.end(), 0.0) / static_cast<double>(times.size());
  // With 1,000 timings, the median is times[500] and p99 is times[990]. WalkPages always yields at
  // least one timing, so neither index is out of range.
  std::cout << fmt::format("{}: {} pages, mean {:.1f} µs, median {:.1f} µs, p99 {:.1f} µs\n", label,
                           times.size(), mean, times[times.size() / 2],
                           times[times.size() * 99 / 100]);
}

}  // namespace

int main() {
  long rss_before = StatusKb("VmRSS");
  nimbo::emulator::DeploymentStore deployments([] { return std::chrono::system_clock::now(); });
  nimbo::emulator::OperationStore operations;
  nimbo::emulator::LineWriter log(std::cerr);
  nimbo::emulator::StateKeeper state("", deployments, operations, log);
  nimbo::emulator::Faults faults{nimbo::emulator::Options()};
  nimbo::emulator::TimerQueue timers;
  // The operation delay is zero, so create operations are finished as soon as the timer queue runs
  // them. The fill loop still waits for that below.
  DeploymentServiceImpl service(deployments, operations, state, faults, timers,
                                std::chrono::nanoseconds(0));

  auto fill_start = Clock::now();
  std::string last_operation;
  for (int i = 0; i < kDeployments; ++i) {
    dep::CreateDeploymentRequest request = CreateRequest(i);
    google::longrunning::Operation op;
    grpc::ServerContext context;
    // Any rejected create ends the benchmark with exit code 1 before anything is measured.
    if (grpc::Status status = service.CreateDeployment(&context, &request, &op); !status.ok()) {
      std::cerr << "CreateDeployment failed: " << status.error_message() << "\n";
      return 1;
    }
    last_operation = op.name();
  }
  // Polls every millisecond until the last create's operation reports done. The fill time and the
  // "after" memory therefore include finishing the operations.
  while (!operations.Get(last_operation)->done()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  auto fill_took = std::chrono::duration<double, std::milli>(Clock::now() - fill_start).count();
  long rss_after = StatusKb("VmRSS");

  // The per-deployment figure divides the growth in kB by 10,000: a growth of 20,000 kB prints as
  // 2.00 kB each. Peak is VmHWM, the resident high-water mark.
  std::cout << fmt::format(
      "{} deployments (and their finished operations): resident memory {:.1f} MB -> {:.1f} MB "
      "(+{:.1f} MB, {:.2f} kB each), peak {:.1f} MB; filled in {:.0f} ms\n",
      kDeployments, Mb(rss_before), Mb(rss_after), Mb(rss_after - rss_before),
      static_cast<double>(rss_after - rss_before) / kDeployments, Mb(StatusKb("VmHWM")), fill_took);

  dep::ListDeploymentsRequest full;
  full.set_project_name("bench_project");
  full.set_page_size(kPageSize);
  // The BASIC and filtered requests start as copies of the full one, so all three share project
  // and page size.
  dep::ListDeploymentsRequest basic = full;
  basic.set_view(dep::BASIC);
  dep::ListDeploymentsRequest filtered = full;  // one deployment in ten answers it
  filtered.add_filters()->mutable_tags_property_filter()->set_tag("shard_3");

  for (const auto& [label, request] :
       {std::pair{"ListDeployments page of 50, FULL view", full},
        std::pair{"ListDeployments page of 50, BASIC view", basic},
        std::pair{"ListDeployments page of 50, tag filter matching 1 in 10", filtered}}) {
    std::vector<double> times;
    // Timings from all kWalks walks are pooled before they are reported.
    for (int walk = 0; walk < kWalks; ++walk) {
      std::vector<double> one = WalkPages(service, request);
      times.insert(times.end(), one.begin(), one.end());
    }
    Report(label, std::move(times));
  }
  return 0;
}
