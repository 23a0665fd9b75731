#include "auth/proxy_settings.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/network_v4.hpp>
#include <boost/asio/ip/network_v6.hpp>
#include <cctype>

#include "text/ascii.h"
#include "text/host_port.h"

namespace nimbo::auth {
namespace {

namespace ip = boost::asio::ip;

// The value of the first of the two variables that is set and not empty, its name in `*name`.
std::string FirstSet(const ProxySettings::EnvLookup& getenv, const std::string& upper,
                     const std::string& lower, std::string* name) {
  for (const std::string* candidate : {&upper, &lower}) {
    std::string value = getenv(*candidate).value_or("");
    if (!value.empty()) {
      *name = *candidate;
      return value;
    }
  }
  return "";
}

std::optional<ip::address> AsAddress(std::string_view host) {
  boost::system::error_code not_an_address;
  ip::address address = ip::make_address(std::string(host), not_an_address);
  if (not_an_address) return std::nullopt;
  return address;
}

bool IsLoopback(std::string_view host, const std::optional<ip::address>& address) {
  if (!address) return host == "localhost" || host.ends_with(".localhost");
  if (address->is_v6() && address->to_v6().is_v4_mapped()) {
    return ip::make_address_v4(ip::v4_mapped, address->to_v6()).is_loopback();
  }
  return address->is_loopback();
}

// Whether `range` ("10.0.0.0/8", "fd00::/8") holds `address`.
bool InRange(std::string_view range, const ip::address& address) {
  boost::system::error_code ec;
  if (address.is_v4()) {
    const ip::network_v4 net = ip::make_network_v4(std::string(range), ec);
    return !ec &&
           ip::network_v4(address.to_v4(), net.prefix_length()).canonical() == net.canonical();
  }
  const ip::network_v6 net = ip::make_network_v6(std::string(range), ec);
  return !ec && ip::network_v6(address.to_v6(), net.prefix_length()).canonical() == net.canonical();
}

// Whether the NO_PROXY entry covers `host` (in lower case, without a final dot) on `port`.
bool Covers(std::string_view entry, std::string_view host,
            const std::optional<ip::address>& address, std::string_view port) {
  if (entry == "*") return true;
  std::string_view pattern = entry;
  std::string_view entry_port;
  if (entry.starts_with('[')) {
    const size_t close = entry.find(']');
    if (close == std::string_view::npos) return false;
    pattern = entry.substr(1, close - 1);
    const std::string_view after = entry.substr(close + 1);
    if (!after.empty() && !after.starts_with(':')) return false;
    if (!after.empty()) entry_port = after.substr(1);
  } else if (std::count(entry.begin(), entry.end(), ':') == 1) {
    const size_t colon = entry.find(':');
    pattern = entry.substr(0, colon);
    entry_port = entry.substr(colon + 1);
  }
  if (!entry_port.empty() && entry_port != port) return false;
  if (pattern.find('/') != std::string_view::npos) return address && InRange(pattern, *address);
  if (const std::optional<ip::address> entry_address = AsAddress(pattern)) {
    return address == entry_address;
  }
  if (pattern.starts_with("*.")) {
    pattern.remove_prefix(2);
  } else if (pattern.starts_with('.')) {
    pattern.remove_prefix(1);
  }
  if (pattern.ends_with('.')) pattern.remove_suffix(1);
  if (pattern.empty()) return false;
  return host == pattern || (host.size() > pattern.size() && host.ends_with(pattern) &&
                             host[host.size() - pattern.size() - 1] == '.');
}

std::optional<std::string> PercentDecode(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      out += s[i];
      continue;
    }
    if (i + 2 >= s.size() || !std::isxdigit(static_cast<unsigned char>(s[i + 1])) ||
        !std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
      return std::nullopt;
    }
    out += static_cast<char>(std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16));
    i += 2;
  }
  return out;
}

std::string PercentEncode(std::string_view s) {
  std::string out;
  for (const char c : s) {
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_' ||
        c == '~') {
      out += c;
    } else {
      out += fmt::format("%{:02X}", static_cast<unsigned char>(c));
    }
  }
  return out;
}

// The proxy that `value` names, or why it names none.
Result<Proxy> ParseProxy(std::string_view value) {
  std::string_view rest = value;
  const size_t scheme_end = rest.find("://");
  if (scheme_end != std::string_view::npos) {
    const std::string scheme = text::AsciiLower(rest.substr(0, scheme_end));
    if (scheme != "http") {
      // What precedes "://" may be user information instead (a password holding "://" in a
      // value without a scheme): only a known scheme is named.
      constexpr std::array<std::string_view, 5> kKnown = {"https", "socks4", "socks4a", "socks5",
                                                          "socks5h"};
      if (std::find(kKnown.begin(), kKnown.end(), scheme) == kKnown.end()) {
        return Error::New("its scheme is not http, and only an http:// proxy can tunnel");
      }
      return Error::Format("its scheme is \"{}\", and only an http:// proxy can tunnel", scheme);
    }
    rest.remove_prefix(scheme_end + 3);
  }
  if (rest.ends_with('/')) rest.remove_suffix(1);
  if (rest.find_first_of("/?#") != std::string_view::npos) {
    return Error::New("a path follows the address");
  }
  Proxy proxy;
  const size_t at = rest.rfind('@');
  if (at != std::string_view::npos) {
    std::optional<std::string> credentials = PercentDecode(rest.substr(0, at));
    if (!credentials) return Error::New("its user information holds a bad percent-encoding");
    proxy.credentials = *std::move(credentials);
    rest.remove_prefix(at + 1);
  }
  const bool has_port = !rest.ends_with(']') && rest.find(':') != std::string_view::npos;
  std::optional<text::HostPort> address =
      text::ParseHostPort(has_port ? std::string(rest) : std::string(rest) + ":80");
  if (!address) return Error::New("it names no host[:port], such as http://proxy.example:3128");
  proxy.host = std::move(address->host);
  proxy.port = std::move(address->port);
  return proxy;
}

}  // namespace

std::string Proxy::Url() const {
  std::string user_info;
  if (!credentials.empty()) {
    const size_t colon = credentials.find(':');
    user_info = PercentEncode(credentials.substr(0, colon));
    if (colon != std::string::npos) user_info += ":" + PercentEncode(credentials.substr(colon + 1));
    user_info += "@";
  }
  return "http://" + user_info + Address();
}

std::string Proxy::Address() const {
  return host.find(':') == std::string::npos ? host + ":" + port : "[" + host + "]:" + port;
}

ProxySettings ProxySettings::FromEnvironment(const EnvLookup& getenv) {
  ProxySettings settings;
  settings.proxy_ = FirstSet(getenv, "HTTPS_PROXY", "https_proxy", &settings.variable_);
  std::string ignored;
  const std::string direct = FirstSet(getenv, "NO_PROXY", "no_proxy", &ignored);
  size_t start = 0;
  while (start <= direct.size()) {
    const size_t comma = std::min(direct.find(',', start), direct.size());
    std::string_view entry = std::string_view(direct).substr(start, comma - start);
    while (!entry.empty() && (entry.front() == ' ' || entry.front() == '\t'))
      entry.remove_prefix(1);
    while (!entry.empty() && (entry.back() == ' ' || entry.back() == '\t')) entry.remove_suffix(1);
    if (!entry.empty()) settings.direct_.push_back(text::AsciiLower(entry));
    start = comma + 1;
  }
  return settings;
}

Result<std::optional<Proxy>> ProxySettings::For(std::string_view host,
                                                std::string_view port) const {
  if (proxy_.empty()) return std::optional<Proxy>();
  std::string name = text::AsciiLower(host);
  if (name.ends_with('.')) name.pop_back();
  const std::optional<ip::address> address = AsAddress(name);
  if (IsLoopback(name, address)) return std::optional<Proxy>();
  for (const std::string& entry : direct_) {
    if (Covers(entry, name, address, port)) return std::optional<Proxy>();
  }
  Result<Proxy> proxy = ParseProxy(proxy_);
  if (!proxy.ok()) {
    return Error::Format("{} does not hold a usable proxy address: {}", variable_,
                         proxy.error().text());
  }
  return std::optional<Proxy>(*std::move(proxy));
}

}  // namespace nimbo::auth
