/*
 * Turns the emulator's command-line arguments into Options. ParseOptions walks the arguments and
 * accepts each flag as "--name value" or "--name=value". It hands each value to a parser for that
 * kind of flag, and the first Error returned ends parsing with its reason. Method names are
 * checked against the served-method table and status codes against the gRPC code names, and the
 * error messages list the valid choices. Relative paths are made absolute against the given
 * working directory only after all arguments are read.
 */
#include "emulator/options.h"

#include <fmt/format.h>

#include <charconv>
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>

#include "base/grpc_code.h"
#include "emulator/served_methods.h"
#include "text/duration.h"

namespace nimbo::emulator {
namespace {

// A host and port to listen on.
struct ListenAddress {
  std::string host;
  int port;
};

Result<ListenAddress> ParseListen(std::string_view value) {
  size_t colon = value.rfind(':');
  int port = -1;
  // rfind takes the last colon, so in "[::1]:65535" only "65535" is the port and "[::1]" stays the
  // host. colon > 0 refuses an empty host such as ":9876", and with no colon at all port stays -1.
  if (colon != std::string_view::npos && colon > 0) {
    std::string_view digits = value.substr(colon + 1);
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    // A parse error, an overflow or characters left after the digits all reset port to -1. So
    // "80x" or "99999999999" get the same message as a port out of range. "-1" does parse, but the
    // range check below refuses it.
    if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty()) port = -1;
  }
  if (port < 0 || port > 65535) {
    return Error::Format("--listen wants host:port with a port from 0 to 65535, not \"{}\"", value);
  }
  // The port is valid only if a colon was found, so substr always cuts the host off just before
  // that colon.
  return ListenAddress{std::string(value.substr(0, colon)), port};
}

Result<std::chrono::nanoseconds> ParseDelay(std::string_view value) {
  const Result<std::chrono::nanoseconds> delay = text::ParseDuration(value);
  if (!delay.ok()) return Error::Format("--operation-delay: {}", delay.error());
  // A negative duration such as "-1s" parses, so it is refused here.
  if (delay->count() < 0) {
    return Error::Format("--operation-delay must not be negative, not \"{}\"", value);
  }
  return *delay;
}

// The number of a failure status code given by name: the CamelCase name that the request log
// prints ("NotFound") or the upper-case one of gRPC's C++ and C APIs ("NOT_FOUND", "CANCELLED").
std::optional<int> ParseFailureCode(std::string_view name) {
  // Code 0 is skipped, so "OK" never matches here; UnknownCode gives it a message of its own.
  for (int code = 1; code <= grpc_code::kLast; ++code) {
    const std::string camel = GrpcCodeName(code);
    std::string upper;
    for (char c : camel) {
      // Builds the upper-case name from the CamelCase one by adding "_" before each capital except
      // the first. "NotFound" becomes "NOT_FOUND" and "DeadlineExceeded" becomes
      // "DEADLINE_EXCEEDED".
      if (c >= 'A' && c <= 'Z' && !upper.empty()) upper += '_';
      upper += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
    // Code 1 is named "Canceled", which gives "CANCELED" in upper case, so gRPC's spelling
    // "CANCELLED" is accepted as well. Numbers such as "14" and lower-case names never match.
    if (name == camel || name == upper || (code == 1 && name == "CANCELLED")) return code;
  }
  return std::nullopt;
}

Error UnknownCode(std::string_view flag, std::string_view code) {
  if (code == "OK" || code == "Ok") return Error::Format("{}: OK is not a failure", flag);
  std::vector<std::string> names;
  // Lists codes 1 to kLast by their CamelCase names, the form the request log prints.
  for (int c = 1; c <= grpc_code::kLast; ++c) names.push_back(GrpcCodeName(c));
  return Error::Format("{}: unknown status code \"{}\"; the codes are {}", flag, code,
                       fmt::join(names, ", "));
}

Result<std::string> ParseMethod(std::string_view flag, std::string_view name) {
  // Accepts a short name or a full path and gives back the served method's name, so both spellings
  // lead to the same map entries.
  if (std::optional<std::string> method = FindServedMethod(name)) return *method;
  return Error::Format("{}: unknown method \"{}\"; the methods are {}", flag, name,
                       fmt::join(ServedMethods(), ", "));
}

// CODE[:MESSAGE], the message defaulting to one that names the flag.
Result<InjectedStatus> ParseStatus(std::string_view flag, std::string_view value) {
  // Splits at the first colon, so the message may itself hold colons, as in "quota: none left".
  // Without a colon, substr takes the whole value as the code name and the message defaults to one
  // that names the flag.
  const size_t colon = value.find(':');
  const std::string_view name = value.substr(0, colon);
  const std::optional<int> code = ParseFailureCode(name);
  if (!code) return UnknownCode(flag, name);
  InjectedStatus status{*code, colon == std::string_view::npos
                                   ? fmt::format("failure injected by nimbo-emulator {}", flag)
                                   : std::string(value.substr(colon + 1))};
  return status;
}

// A failure to answer for one method.
struct MethodFailure {
  std::string method;
  InjectedFailure failure;
};

// METHOD=CODE[:MESSAGE][*COUNT]. A trailing "*" and digits is the count, also after a message.
Result<MethodFailure> ParseFail(std::string_view value) {
  const size_t eq = value.find('=');
  if (eq == std::string_view::npos) {
    return Error::Format("--fail wants METHOD=CODE[:MESSAGE][*COUNT], not \"{}\"", value);
  }
  Result<std::string> method = ParseMethod("--fail", value.substr(0, eq));
  if (!method.ok()) return method.error();
  std::string_view rest = value.substr(eq + 1);
  InjectedFailure failure;
  // The count is looked for after the last "*", and only if that star comes after the first colon
  // or there is no colon. In "Internal:a: b*c*3" the count is 3 and the message is "a: b*c".
  const size_t star = rest.rfind('*');
  const size_t colon = rest.find(':');
  if (star != std::string_view::npos && (colon == std::string_view::npos || star > colon)) {
    const std::string_view digits = rest.substr(star + 1);
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), failure.count);
    // is_count needs a non-empty run of characters that from_chars reads to the end. It does not
    // read a sign into uint64_t, so "-1" is not a count. A run of digits that overflows, such as
    // 20 nines, still reads to the end and so counts as one, which lets the check below refuse it.
    const bool is_count = !digits.empty() && end == digits.data() + digits.size();
    // A full run of digits that overflowed (ec set) or that is 0 is not a valid count.
    if (is_count && (ec != std::errc() || failure.count == 0)) {
      return Error::Format(
          "--fail: the count after \"*\" must be a whole number from 1, not \"{}\"", digits);
    }
    if (is_count) {
      rest = rest.substr(0, star);
    } else if (colon == std::string_view::npos) {  // no message that the "*" could belong to
      return Error::Format(
          "--fail: the count after \"*\" must be a whole number from 1, not \"{}\"", digits);
    }
  }
  Result<InjectedStatus> status = ParseStatus("--fail", rest);
  if (!status.ok()) return status.error();
  failure.status = *std::move(status);
  return MethodFailure{*std::move(method), std::move(failure)};
}

// Adds a method's failure after those given before for it.
Error AddFailure(std::string_view value, MethodFailure given, Options& options) {
  // operator[] creates an empty list the first time a method is seen.
  std::vector<InjectedFailure>& turns = options.failures[given.method];
  // A count of 0 means "every time", so nothing added after it could ever apply. Refusing it keeps
  // at most one uncounted failure per method, and only at the end of its list.
  if (!turns.empty() && turns.back().count == 0) {
    return Error::Format(
        "--fail: {} already fails every time (an earlier --fail for it has no count), so \"{}\" "
        "would never apply",
        given.method, value);
  }
  turns.push_back(std::move(given.failure));
  return Error();
}

// A method's latency.
struct MethodLatency {
  std::string method;
  std::chrono::nanoseconds latency;
};

// METHOD=DURATION.
Result<MethodLatency> ParseLatency(std::string_view value) {
  const size_t eq = value.find('=');
  if (eq == std::string_view::npos) {
    return Error::Format("--latency wants METHOD=DURATION, not \"{}\"", value);
  }
  Result<std::string> method = ParseMethod("--latency", value.substr(0, eq));
  if (!method.ok()) return method.error();
  const std::string_view text = value.substr(eq + 1);
  const Result<std::chrono::nanoseconds> latency = text::ParseDuration(text);
  if (!latency.ok()) return Error::Format("--latency: {}", latency.error());
  // A negative duration parses, so it is refused here, as with --operation-delay.
  if (latency->count() < 0) {
    return Error::Format("--latency must not be negative, not \"{}\"", text);
  }
  return MethodLatency{*std::move(method), *latency};
}

}  // namespace

std::string Usage() {
  return "Usage: nimbo-emulator [--listen host:port] [--operation-delay duration] "
         "[--project-file path]\n"
         "                      [--fail METHOD=CODE[:MESSAGE][*COUNT]]... "
         "[--latency METHOD=DURATION]...\n"
         "                      [--operation-fail CODE[:MESSAGE]] [--state-file path]\n"
         "\n"
         "Serves the local API service (deployments, their operations and the daemon service)\n"
         "with in-memory state, or with state kept in a file (--state-file). It can fail or\n"
         "answer slowly on purpose (--fail, --latency, --operation-fail); see nimbo-emulator(1).\n"
         "\n"
         "  --listen host:port           where to listen (default 127.0.0.1:9876; port 0 picks a "
         "free port)\n"
         "  --operation-delay duration   how long create and delete operations run (default 1s)\n"
         "  --project-file path          the project file to report (default ./gridara.json)\n"
         "  --fail METHOD=CODE[:MESSAGE][*COUNT]\n"
         "                               answer METHOD with the gRPC status CODE (such as\n"
         "                               Unavailable), COUNT times or else every time, then\n"
         "                               normally; repeatable, a method's failures apply in turn\n"
         "  --latency METHOD=DURATION    hold back each answer of METHOD (repeatable)\n"
         "  --operation-fail CODE[:MESSAGE]\n"
         "                               finish every create and delete operation with this\n"
         "                               error status instead of its result\n"
         "  --state-file path            keep deployments and operations in this file: read at\n"
         "                               start, rewritten whole after every change\n"
         "\n"
         "METHOD is a method name such as CreateDeployment or GetOperation, or its full path as\n"
         "the request log prints it.\n";
}

Result<Options> ParseOptions(const std::vector<std::string>& args, const std::string& cwd) {
  Options options;
  // The default is relative, so it too is made absolute against cwd at the end. An empty
  // state_file means no file was given.
  std::string project_file = "gridara.json";
  std::string state_file;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    // --help is only noted; the other arguments are still parsed and can still fail.
    if (arg == "--help" || arg == "-h") {
      options.help = true;
      continue;
    }
    std::string_view name = arg;
    std::optional<std::string_view> value;
    // Only an argument starting with "--" is split at "=", and the first "=" ends the name. So
    // "--fail=M=C" has the value "M=C".
    if (size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
    }
    // The name is checked before any value is taken, so an unknown flag is reported as unknown
    // rather than as one that lacks a value.
    if (name != "--listen" && name != "--operation-delay" && name != "--project-file" &&
        name != "--fail" && name != "--latency" && name != "--operation-fail" &&
        name != "--state-file") {
      return Error::Format("unknown argument \"{}\"", arg);
    }
    if (!value) {
      // In the separate form, the next argument is the value whatever it looks like, even if it is
      // another flag.
      if (i + 1 == args.size()) return Error::Format("{} needs a value", name);
      value = args[++i];
    }
    if (name == "--listen") {
      Result<ListenAddress> address = ParseListen(*value);
      if (!address.ok()) return address.error();
      options.host = std::move(address->host);
      options.port = address->port;
    } else if (name == "--operation-delay") {
      const Result<std::chrono::nanoseconds> delay = ParseDelay(*value);
      if (!delay.ok()) return delay.error();
      options.operation_delay = *delay;
    } else if (name == "--fail") {
      Result<MethodFailure> failure = ParseFail(*value);
      if (!failure.ok()) return failure.error();
      if (Error error = AddFailure(*value, *std::move(failure), options)) return error;
    } else if (name == "--latency") {
      const Result<MethodLatency> latency = ParseLatency(*value);
      if (!latency.ok()) return latency.error();
      // Keys are short method names, so a short name and a full path for the same method collide
      // here and are reported as given twice.
      if (!options.latencies.emplace(latency->method, latency->latency).second) {
        return Error::Format("--latency: {} is given twice", latency->method);
      }
    } else if (name == "--operation-fail") {
      Result<InjectedStatus> status = ParseStatus("--operation-fail", *value);
      if (!status.ok()) return status.error();
      options.operation_failure = *std::move(status);
    } else if (name == "--state-file") {
      // Checked at once, because an empty state_file later means "no file".
      if (value->empty()) return Error::New("--state-file must not be empty");
      state_file = std::string(*value);
    } else {
      // Only --project-file is left to reach this branch. Here and for --listen,
      // --operation-delay, --operation-fail and --state-file, a later occurrence overwrites an
      // earlier one.
      project_file = std::string(*value);
    }
  }
  // Checked after the loop, so only the last --project-file counts. An empty one followed by a
  // later non-empty one is accepted.
  if (project_file.empty()) return Error::New("--project-file must not be empty");
  auto absolute = [&cwd](const std::string& path) {
    // An absolute path replaces cwd under operator/, and lexically_normal folds ".." without
    // looking at the disk. With cwd "/work/dir", "../p/my.json" becomes "/work/p/my.json".
    return (std::filesystem::path(cwd) / path).lexically_normal().string();
  };
  options.project_file = absolute(project_file);
  if (!state_file.empty()) options.state_file = absolute(state_file);
  return options;
}

}  // namespace nimbo::emulator
