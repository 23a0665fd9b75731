#include "emulator/options.h"

#include <charconv>
#include <filesystem>
#include <optional>
#include <string_view>

#include "text/duration.h"

namespace nimbo::emulator {
namespace {

Error ParseListen(std::string_view value, Options* out) {
  size_t colon = value.rfind(':');
  int port = -1;
  if (colon != std::string_view::npos && colon > 0) {
    std::string_view digits = value.substr(colon + 1);
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty()) port = -1;
  }
  if (port < 0 || port > 65535) {
    return Error::Format("--listen wants host:port with a port from 0 to 65535, not \"{}\"", value);
  }
  out->host = std::string(value.substr(0, colon));
  out->port = port;
  return {};
}

Error ParseDelay(std::string_view value, Options* out) {
  const Result<std::chrono::nanoseconds> delay = text::ParseDuration(value);
  if (!delay.ok()) return Error::Format("--operation-delay: {}", delay.error());
  if (delay->count() < 0) {
    return Error::Format("--operation-delay must not be negative, not \"{}\"", value);
  }
  out->operation_delay = *delay;
  return {};
}

}  // namespace

std::string Usage() {
  return "Usage: nimbo-emulator [--listen host:port] [--operation-delay duration] "
         "[--project-file path]\n"
         "\n"
         "Serves the local API service (deployments, their operations and the daemon service)\n"
         "with in-memory state.\n"
         "\n"
         "  --listen host:port           where to listen (default 127.0.0.1:9876; port 0 picks a "
         "free port)\n"
         "  --operation-delay duration   how long create and delete operations run (default 1s)\n"
         "  --project-file path          the project file to report (default ./gridara.json)\n";
}

Result<Options> ParseOptions(const std::vector<std::string>& args, const std::string& cwd) {
  Options options;
  Options* out = &options;
  std::string project_file = "gridara.json";
  for (size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    if (arg == "--help" || arg == "-h") {
      out->help = true;
      continue;
    }
    std::string_view name = arg;
    std::optional<std::string_view> value;
    if (size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
    }
    if (name != "--listen" && name != "--operation-delay" && name != "--project-file") {
      return Error::Format("unknown argument \"{}\"", arg);
    }
    if (!value) {
      if (i + 1 == args.size()) return Error::Format("{} needs a value", name);
      value = args[++i];
    }
    Error error;
    if (name == "--listen") {
      error = ParseListen(*value, out);
    } else if (name == "--operation-delay") {
      error = ParseDelay(*value, out);
    } else {
      project_file = std::string(*value);
    }
    if (error) return error;
  }
  if (project_file.empty()) return Error::New("--project-file must not be empty");
  options.project_file = (std::filesystem::path(cwd) / project_file).lexically_normal().string();
  return options;
}

}  // namespace nimbo::emulator
