// What only the Windows program does, as a process: the check for a start from the graphical
// shell, the refresh-token file below LOCALAPPDATA, UTF-8 arguments, file names and variables,
// and trust in the system's certificate store.
// clang-format off
#include <windows.h>
#include <wincrypt.h>
// clang-format on

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/emulator_process.h"
#include "e2e/platform_methods.h"
#include "e2e/process.h"
#include "support/connect_proxy.h"
#include "support/fake_grpc_server.h"
#include "support/fake_token_endpoint.h"
#include "support/files.h"
#include "support/temp_dir.h"
#include "support/test_certificates.h"

namespace nimbo::testing {
namespace {

// Every forward slash becomes a backslash and nothing else changes, so paths built with '/' reach
// the program in the Windows form.
std::string Backslashed(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

// The stand-in for the graphical shell: a launcher named explorer.exe.
std::string ShellLauncher() { return BuildDir() + "/tests/shell/explorer.exe"; }

// The clock spans the whole run, including the program's pause; the 30-second timeout bounds it if
// the pause never ends.
TEST(GraphicalShellStartTest, AStartFromTheShellSaysToUseAConsoleWaitsAndFails) {
  const auto start = std::chrono::steady_clock::now();
  ProcessOptions options;
  options.timeout = std::chrono::seconds(30);
  ProcessResult r = RunProcess(ShellLauncher(), {NimboBinary(), "version"}, options);
  const auto waited = std::chrono::steady_clock::now() - start;

  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_EQ(r.out,
            "This is a command line tool.\n\nYou need to open cmd.exe and run it from there.\n");
  EXPECT_EQ(r.err, "");
  EXPECT_GE(waited, std::chrono::seconds(5));  // long enough to read the text
}

// NO_COLOR=1 makes the outputs of the two starts comparable byte for byte.
TEST(GraphicalShellStartTest, AStartFromAConsoleShellOrAnotherProgramIsNotCaught) {
  ProcessOptions no_colour;
  no_colour.env["NO_COLOR"] = "1";
  // cmd.exe /c gets the backslashed path of the program, as a user typing it would.
  ProcessResult from_console = RunProcess("C:\\windows\\system32\\cmd.exe",
                                          {"/c", Backslashed(NimboBinary()), "version"}, no_colour);
  EXPECT_EQ(from_console.status, 0) << from_console.out << from_console.err;
  EXPECT_THAT(from_console.out, ::testing::StartsWith("CLI version: "));

  ProcessResult from_program = RunNimbo({"version"}, no_colour);  // its parent: this test
  EXPECT_EQ(from_program.status, 0) << from_program.out << from_program.err;
  // A start from cmd.exe and a direct start print the same text.
  EXPECT_EQ(from_program.out, from_console.out);
}

// The cloud mode of the built program: its servers are fixed at build time, so a proxy takes
// their names to the test's servers. Each server has a certificate from a CA of its own.
class CloudProcessTest : public ::testing::Test {
 protected:
  // Every other method answers empty by default; the two fixed host names on port 443 are routed
  // through the proxy to the local token endpoint and gRPC server.
  CloudProcessTest() {
    AnswerEveryMethodEmptyByDefault(server_);
    proxy_.Route(NIMBO_TEST_AUTH_HOST ":443", tokens_.port());
    proxy_.Route(NIMBO_TEST_CLOUD_HOST ":443", static_cast<uint16_t>(server_.port()));
  }

  ProcessResult RunCloudList(ProcessOptions options) {
    // try_emplace keeps any value a test already set; otherwise HTTPS_PROXY names the proxy and
    // both spellings of the no-proxy variable get nullopt.
    options.env.try_emplace("HTTPS_PROXY", proxy_.url());
    options.env.try_emplace("NO_PROXY", std::nullopt);
    options.env.try_emplace("no_proxy", std::nullopt);
    return RunNimbo({"alpha", "deployment", "list", "-p", "my_project", "--cloud"}, options);
  }

  // Both certificate sets name both hosts, so they differ only in their CA, and trusting one CA
  // covers only one server.
  static constexpr char kSan[] = "DNS:" NIMBO_TEST_CLOUD_HOST ",DNS:" NIMBO_TEST_AUTH_HOST;

  // Members are built in declaration order: the certificates must exist before tokens_ and
  // server_, which take them.
  TempDir dir_;
  TestCertificates token_certs_{kSan};
  TestCertificates api_certs_{kSan};
  FakeTokenEndpoint tokens_{token_certs_};
  FakeGrpcServer server_{FakeGrpcServer::Transport::kTls, api_certs_};
  ConnectProxy proxy_;
};

class RefreshTokenFileTest : public CloudProcessTest {
 protected:
  // Trusting both CAs through SSL_CERT_FILE.
  ProcessOptions Trusting() {
    // Both CA PEMs go into one file, and SSL_CERT_FILE gets the path that Write returns.
    ProcessOptions options;
    options.env["SSL_CERT_FILE"] =
        dir_.Write("cas.pem", token_certs_.ca_pem() + api_certs_.ca_pem());
    return options;
  }
};

// Each case writes the case's name as the token, so the request body shows which file was read;
// HOME names a directory where no token file is written.
TEST_F(RefreshTokenFileTest, IsReadFromLocalAppDataWhateverItsSeparatorsAndCharacters) {
  struct Case {
    const char* name;
    std::string folder;  // below the test's directory
  };
  const Case cases[] = {
      {"backslashes", "AppData\\Local"},
      {"non-ASCII", "Zo\u00eb \u65e5\u672c\\AppData\\Local"},
  };
  for (const Case& c : cases) {
    // LOCALAPPDATA is built with backslashes, while the file itself is written through '/' paths.
    const std::string local_app_data = Backslashed(dir_.path()) + "\\" + c.folder;
    dir_.Write(std::string(c.folder) + "/.corvane/oauth2/oauth2_refresh_token", c.name);
    ProcessOptions options = Trusting();
    options.env["LOCALAPPDATA"] = local_app_data;
    options.env["HOME"] = dir_.path() + "/not-this-one";
    // The cases share one server, so the call count is checked relative to this case's start.
    const size_t calls_before = server_.calls().size();

    ProcessResult r = RunCloudList(options);

    EXPECT_EQ(r.status, 0) << c.name << ": " << r.out << r.err;
    // Token requests pile up across cases; back() is this case's.
    ASSERT_FALSE(tokens_.requests().empty()) << c.name;
    EXPECT_EQ(tokens_.requests().back().body,
              std::string("grant_type=refresh_token&refresh_token=") + c.name);
    EXPECT_EQ(server_.calls().size(), calls_before + 1) << c.name;
  }
}

// HOME is the test directory, where no .corvane folder exists, so the token can only come from
// below the working directory work/.
TEST_F(RefreshTokenFileTest, WithoutLocalAppDataItIsLookedUpBelowTheWorkingDirectory) {
  dir_.Write("work/.corvane/oauth2/oauth2_refresh_token", "from-the-working-directory");
  ProcessOptions options = Trusting();
  options.cwd = dir_.path() + "/work";
  options.env["LOCALAPPDATA"] = std::nullopt;
  options.env["HOME"] = dir_.path();

  ProcessResult r = RunCloudList(options);

  EXPECT_EQ(r.status, 0) << r.out << r.err;
  ASSERT_EQ(tokens_.requests().size(), 1u);
  EXPECT_EQ(tokens_.requests()[0].body,
            "grant_type=refresh_token&refresh_token=from-the-working-directory");
}

// No SSL_CERT_FILE and no file: the run fails before any token request, and the path keeps the
// variable's backslashes followed by '/' joins.
TEST_F(RefreshTokenFileTest, AMissingFileIsNamedWithTheSeparatorsItWasLookedUpWith) {
  ProcessOptions options;
  options.env = {{"LOCALAPPDATA", "D:\\Users\\someone\\AppData\\Local"}};

  ProcessResult r = RunCloudList(options);

  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            "\x1b[91mEncountered an error during command execution: no local refresh token "
            "found; please run `gridctl auth login` to retrieve a copy: open "
            "D:\\Users\\someone\\AppData\\Local/.corvane/oauth2/oauth2_refresh_token: no such "
            "file or directory\x1b[0m\n");
  EXPECT_TRUE(tokens_.requests().empty());
}

// UTF-8 all the way: arguments, file names and file content reach the service and the disk as
// they were given.
class UnicodeTest : public ::testing::Test {
 protected:
  UnicodeTest() { AnswerEveryMethodEmptyByDefault(platform_); }

  FakeGrpcServer platform_;
  TempDir dir_;
};

TEST_F(UnicodeTest, ALaunchConfigPathAndItsContentRoundTrip) {
  platform_.HandleUnary(kCreateDeployment, [](const auto&, lro::Operation* op) {
    op->set_name("operations/1");
    return grpc::Status::OK;
  });
  platform_.HandleUnary(kGetOperation, [](const auto&, lro::Operation* op) {
    dpb::Deployment created;
    created.set_id("1");
    *op = DoneWithDeployment(created, "operations/1");
    return grpc::Status::OK;
  });
  const std::string content = "{\"greeting\":\"gr\u00fc\u00df dich, \u4e16\u754c\"}";
  const std::string path = dir_.Write("\u00e9t\u00e9 \u65e5\u672c/launch \u2603.json", content);

  ProcessResult r = RunNimbo({"alpha", "deployment", "create", "-p", "my_project", "-n", "my_dep",
                              "-c", Backslashed(path), "--endpoint", platform_.target()});

  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const auto requests = platform_.Requests(kCreateDeployment);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].deployment().launch_config().config_json(), content);
}

TEST_F(UnicodeTest, AnArgumentReachesTheServiceUnchanged) {
  const std::string project = "proj\u00e9t_\u65e5\u672c";

  ProcessResult r =
      RunNimbo({"alpha", "deployment", "list", "-p", project, "--endpoint", platform_.target()});

  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const auto requests = platform_.Requests(kListDeployments);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].project_name(), project);
}

TEST_F(UnicodeTest, DocumentationIsWrittenIntoANonAsciiFolder) {
  const std::string folder = dir_.path() + "/Dokumente \u00e4\u00f6\u00fc/\u6587\u66f8";

  ProcessResult r = RunNimbo({"doc", "-o", Backslashed(folder)});

  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(std::filesystem::is_regular_file(Utf8Path(folder + "/nimbo.md")));
}

// The trust store of a real Windows machine, which Wine shows only in a prefix of its own with
// no view of the Linux files (tests/e2e/windows_trust_store_test.sh runs this there).
class TrustStoreTest : public CloudProcessTest {
 protected:
  // The token file goes at the root of dir_, which Run passes as LOCALAPPDATA.
  void SetUp() override {
    if (std::getenv("NIMBO_TRUST_STORE_TEST") == nullptr) {
      GTEST_SKIP()
          << "needs a prefix with no Linux certificate files (windows_trust_store_test.sh)";
    }
    dir_.Write(".corvane/oauth2/oauth2_refresh_token", "rt");
  }
  // Both CAs are removed from the user's ROOT store, so the store holds no CA of this test
  // afterwards.
  void TearDown() override {
    ForgetUserRoot(token_certs_.ca_pem());
    ForgetUserRoot(api_certs_.ca_pem());
  }

  ProcessResult Run() {
    ProcessOptions options;
    // Neither variable may name a roots file, so only the system store can make the CAs trusted.
    options.env = {{"LOCALAPPDATA", dir_.path()},
                   {"SSL_CERT_FILE", std::nullopt},
                   {"GRPC_DEFAULT_SSL_ROOTS_FILE_PATH", std::nullopt}};
    return RunCloudList(options);
  }

  // The first call, with no buffer, only sets size; the second fills the buffer and sets size to
  // the bytes written, which the resize keeps. If conversion fails, size stays 0 and the result is
  // empty.
  static std::string Der(const std::string& pem) {
    DWORD size = 0;
    CryptStringToBinaryA(pem.c_str(), 0, CRYPT_STRING_BASE64HEADER, nullptr, &size, nullptr,
                         nullptr);
    std::string der(size, '\0');
    CryptStringToBinaryA(pem.c_str(), 0, CRYPT_STRING_BASE64HEADER,
                         reinterpret_cast<BYTE*>(der.data()), &size, nullptr, nullptr);
    der.resize(size);
    return der;
  }

  // Adds the CA to the current user's ROOT store, as a user who trusts it would.
  static bool TrustInUserRoot(const std::string& pem) {
    // Returns false if the store will not open or the add fails; CERT_STORE_ADD_REPLACE_EXISTING
    // lets a second add of the same CA succeed.
    const HCERTSTORE store =
        CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"ROOT");
    if (store == nullptr) return false;
    const std::string der = Der(pem);
    const bool added =
        CertAddEncodedCertificateToStore(
            store, X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der.data()),
            static_cast<DWORD>(der.size()), CERT_STORE_ADD_REPLACE_EXISTING, nullptr) != 0;
    CertCloseStore(store, 0);
    return added;
  }

  // Deletes it for good, which takes the registry's own view of the store.
  static void ForgetUserRoot(const std::string& pem) {
    // The CA's context is matched with CERT_FIND_EXISTING, and only a match is deleted; the delete
    // call frees the found context itself, while wanted is freed here.
    const HCERTSTORE store = CertOpenStore(CERT_STORE_PROV_SYSTEM_REGISTRY_W, 0, 0,
                                           CERT_SYSTEM_STORE_CURRENT_USER, L"ROOT");
    if (store == nullptr) return;
    const std::string der = Der(pem);
    PCCERT_CONTEXT wanted =
        CertCreateCertificateContext(X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der.data()),
                                     static_cast<DWORD>(der.size()));
    if (wanted != nullptr) {
      if (PCCERT_CONTEXT found = CertFindCertificateInStore(store, X509_ASN_ENCODING, 0,
                                                            CERT_FIND_EXISTING, wanted, nullptr)) {
        CertDeleteCertificateFromStore(found);
      }
      CertFreeCertificateContext(wanted);
    }
    CertCloseStore(store, 0);
  }
};

// Trust grows over three runs: with none, the token request fails and never reaches the endpoint;
// with the token CA only, the token arrives but no server call is made; with both, exactly one
// call succeeds.
TEST_F(TrustStoreTest, BothConnectionsTrustWhatTheUsersRootStoreTrusts) {
  ProcessResult unknown = Run();
  EXPECT_EQ(unknown.status, 4) << unknown.out << unknown.err;
  EXPECT_EQ(unknown.out,
            "\x1b[91mEncountered connection error: status code Unauthenticated: transport: Post "
            "\"https://" NIMBO_TEST_AUTH_HOST
            "/auth/v1/token\": tls: failed to verify "
            "certificate: unable to get local issuer certificate (error 4)\x1b[0m\n");
  EXPECT_TRUE(tokens_.requests().empty());

  // The token request trusts the store: it succeeds, and the channel still refuses its server.
  ASSERT_TRUE(TrustInUserRoot(token_certs_.ca_pem()));
  ProcessResult token_only = Run();
  EXPECT_EQ(token_only.status, 4) << token_only.out << token_only.err;
  // The channel dials the proxy, which the message names.
  EXPECT_EQ(token_only.out,
            "\x1b[91mEncountered connection error: status code Unavailable: failed to connect to "
            "all addresses; last error: UNKNOWN: ipv4:" +
                proxy_.url().substr(std::string_view("http://").size()) +
                ": Tls handshake failed: SSL_ERROR_SSL: error:0A000086:SSL routines::certificate "
                "verify failed (error 4)\x1b[0m\n");
  EXPECT_EQ(tokens_.requests().size(), 1u);
  EXPECT_TRUE(server_.calls().empty());

  ASSERT_TRUE(TrustInUserRoot(api_certs_.ca_pem()));
  ProcessResult both = Run();
  EXPECT_EQ(both.status, 0) << both.out << both.err;
  EXPECT_EQ(server_.calls().size(), 1u);
}

// The version resource of each shipped program as Windows reads it for File Explorer's
// Properties and a file's VersionInfo: the texts name the program and carry the build's version;
// the numeric versions are its UTC date and time as year, month and day, hour and minute, second.
struct ShippedProgram {
  std::string name;
  std::string (*path)();
  std::string description;
};

class VersionResourceTest : public ::testing::TestWithParam<ShippedProgram> {};

TEST_P(VersionResourceTest, NamesTheProgramAndCarriesTheBuildsVersion) {
  const ShippedProgram& program = GetParam();
  const std::string path = program.path();
  DWORD ignored = 0;
  // A size of 0 means the file has no version resource, and every check after this needs one.
  const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
  ASSERT_GT(size, 0u) << path << " has no version resource";
  std::vector<char> info(size);
  ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, info.data()));

  auto text = [&info](const std::string& name) -> std::string {
    char* value = nullptr;
    UINT length = 0;
    // A string missing under the 040904B0 translation reads as "(none)", so the failure shows
    // which field is absent.
    const std::string key = "\\StringFileInfo\\040904B0\\" + name;
    if (!VerQueryValueA(info.data(), key.c_str(), reinterpret_cast<void**>(&value), &length)) {
      return "(none)";
    }
    // length counts the closing NUL, which is cut here; a length of 0 gives an empty string.
    return std::string(value, length > 0 ? length - 1 : 0);  // without the closing NUL
  };
  const std::string version = NIMBO_TEST_VERSION;
  EXPECT_EQ(text("ProductName"), "nimbo");
  EXPECT_EQ(text("CompanyName"), "Gridara");
  EXPECT_EQ(text("FileDescription"), program.description);
  EXPECT_EQ(text("InternalName"), program.name);
  EXPECT_EQ(text("OriginalFilename"), program.name + ".exe");
  EXPECT_EQ(text("FileVersion"), version);
  EXPECT_EQ(text("ProductVersion"), version);

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
  // The signature check confirms the pointer is a fixed-info block before its fields are read.
  ASSERT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  // 20191029.144741.87a7d78768 -> 2019.1029.1447.41
  ASSERT_GE(version.size(), 15u);
  const DWORD year = std::stoul(version.substr(0, 4));
  const DWORD month_day = std::stoul(version.substr(4, 4));
  const DWORD hour_minute = std::stoul(version.substr(9, 4));
  const DWORD second = std::stoul(version.substr(13, 2));
  EXPECT_EQ(fixed->dwFileVersionMS, year << 16 | month_day);
  EXPECT_EQ(fixed->dwFileVersionLS, hour_minute << 16 | second);
  EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
  EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
  // Both programs must be marked as applications.
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
}

// InternalName and OriginalFilename are derived from each entry's name; path is a function, so
// each binary's location is computed only when its test runs.
INSTANTIATE_TEST_SUITE_P(
    ShippedPrograms, VersionResourceTest,
    ::testing::Values(ShippedProgram{"nimbo", NimboBinary,
                                     "nimbo, the Gridara command-line client"},
                      ShippedProgram{"nimbo-emulator", EmulatorBinary,
                                     "nimbo-emulator, the local API service for development and "
                                     "tests"}));

}  // namespace
}  // namespace nimbo::testing
