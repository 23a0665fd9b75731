/*
 * Tests the refresh-token path lookup for both platforms, and the whole token source end to end. A
 * temporary profile directory holds the token file, a fake endpoint records each request it
 * receives, and error messages are compared as full texts.
 */
#include "auth/token_source.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "base/result.h"
#include "support/fake_token_endpoint.h"
#include "support/temp_dir.h"
#include "support/test_certificates.h"

namespace nimbo::auth {
namespace {

using testing::FakeTokenEndpoint;

// This must match the relative path that LocalRefreshTokenFilePath appends.
constexpr char kRelativePath[] = ".corvane/oauth2/oauth2_refresh_token";
constexpr char kNotFound[] =
    "no local refresh token found; please run `gridctl auth login` to retrieve a copy: ";

// The map is captured by value. A name missing from it gives nullopt, which differs from a
// variable that is set but empty.
EnvLookup Env(std::map<std::string, std::string> vars) {
  return [vars](const std::string& name) -> std::optional<std::string> {
    auto it = vars.find(name);
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

TEST(TokenSourceTest, RefreshTokenFileLiesBelowTheProfileDirectory) {
  const HomeLookup from_passwd = [] { return std::optional<std::string>("/home/pw"); };
  const HomeLookup no_home = [] { return std::optional<std::string>(); };
  const std::string no_home_text =
      "cannot find the home directory: HOME is not set and the password database names none "
      "for this user";
  // The Windows rows ignore HOME and the password database. Without LOCALAPPDATA, Windows gets the
  // bare relative path, while other systems fall back to the password database and fail when it
  // has no entry.
  const struct {
    std::map<std::string, std::string> env;
    bool windows;
    HomeLookup home;
    std::string want;
  } cases[] = {
      {{{"HOME", "/home/someone"}},
       false,
       no_home,
       "/home/someone/.corvane/oauth2/oauth2_refresh_token"},
      {{{"HOME", "/home//someone/./x/../"}},
       false,
       no_home,
       "/home/someone/.corvane/oauth2/oauth2_refresh_token"},
      {{{"HOME", "/"}}, false, no_home, "/.corvane/oauth2/oauth2_refresh_token"},
      // Without HOME, the password database names the home; never the working directory.
      {{{"HOME", ""}}, false, from_passwd, "/home/pw/.corvane/oauth2/oauth2_refresh_token"},
      {{}, false, from_passwd, "/home/pw/.corvane/oauth2/oauth2_refresh_token"},
      {{}, false, no_home, no_home_text},
      {{{"HOME", ""}}, false, no_home, no_home_text},
      {{{"HOME", "/home/someone"}, {"LOCALAPPDATA", "D:\\Users\\someone\\AppData\\Local"}},
       true,
       from_passwd,
       "D:\\Users\\someone\\AppData\\Local/.corvane/oauth2/oauth2_refresh_token"},
      {{{"HOME", "/home/someone"}}, true, from_passwd, kRelativePath},
  };
  for (const auto& c : cases) {
    const Result<std::string> path = LocalRefreshTokenFilePath(Env(c.env), c.windows, c.home);
    EXPECT_EQ(path.ok() ? *path : path.error().text(), c.want) << c.want;
  }
}

// A profile directory in a temporary directory and a token endpoint that the source talks to.
struct ProfileFixture {
  ProfileFixture() {
    const std::string ca = testing::TestCertificates::Trusted().ca_file();
    // The profile directory is HOME, or LOCALAPPDATA on Windows.
    io.getenv = Env({{"HOME", home.path()}, {"LOCALAPPDATA", home.path()}, {"SSL_CERT_FILE", ca}});
    io.now = [] { return std::chrono::system_clock::time_point() + std::chrono::hours(1000); };
    config.client_id = "id";
    config.client_secret = "secret";
    config.token_url = endpoint.token_url();
  }

  // The expected path is joined with "/", matching how JoinSlashPath builds the real one.
  std::string TokenFile() const { return home.path() + "/" + kRelativePath; }

  Result<std::shared_ptr<TokenSource>> Load() {
    return TokenSourceFromWellKnownLocation(io, config);
  }

  testing::TempDir home;
  FakeTokenEndpoint endpoint;
  Io io;
  OAuthConfig config;
};

// The missing file fails when it is opened. When the path is a directory, the error is reported at
// the read instead.
TEST(TokenSourceTest, UnreadableRefreshTokenFileIsReportedWithTheReadError) {
  ProfileFixture f;
  EXPECT_EQ(f.Load().error().text(),
            kNotFound + ("open " + f.TokenFile() + ": no such file or directory"));

  // This makes the token path itself a directory.
  ASSERT_TRUE(std::filesystem::create_directories(f.TokenFile()));
  EXPECT_EQ(f.Load().error().text(), kNotFound + ("read " + f.TokenFile() + ": is a directory"));
}

TEST(TokenSourceTest, FileWithoutReadPermissionIsReportedWithTheOpenError) {
  ProfileFixture f;
  const std::string file = f.home.Write(kRelativePath, "r");
  std::filesystem::permissions(file, std::filesystem::perms::none);
  // If the file can still be opened after its permissions are removed, the denial cannot be
  // observed here, so the test is skipped.
  if (std::ifstream(file).is_open()) {
    GTEST_SKIP() << "the file stays readable: root reads files whatever their permissions, and "
                    "Windows's read-only attribute does not forbid reading";
  }
  EXPECT_EQ(f.Load().error().text(), kNotFound + ("open " + file + ": permission denied"));
}

TEST(TokenSourceTest, SendsTheWholeFileAsRefreshTokenAndReusesTheAccessToken) {
  ProfileFixture f;
  // The leading space and the CR LF are kept; the form body below encodes them as +, %0D and %0A.
  f.home.Write(kRelativePath, " spaced token\r\n");
  const Result<std::shared_ptr<TokenSource>> source = f.Load();
  ASSERT_TRUE(source.ok()) << source.error().text();

  // Three calls make only one request, so the first access token is reused.
  for (int i = 0; i < 3; ++i) {
    const Result<Token> token = (*source)->GetToken();
    ASSERT_TRUE(token.ok()) << token.error().text();
    EXPECT_EQ(token->access_token, "access-1");
  }

  const auto requests = f.endpoint.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].body, "grant_type=refresh_token&refresh_token=+spaced+token%0D%0A");
}

TEST(TokenSourceTest, EmptyFileGivesASourceThatCannotRefresh) {
  ProfileFixture f;
  // An empty file loads without error. It fails only at GetToken, and no request is sent.
  f.home.Write(kRelativePath, "");
  const Result<std::shared_ptr<TokenSource>> source = f.Load();
  ASSERT_TRUE(source.ok()) << source.error().text();

  EXPECT_EQ((*source)->GetToken().error().text(),
            "oauth2: token expired and refresh token is not set");
  EXPECT_TRUE(f.endpoint.requests().empty());
}

// A refresh token is small: a file up to the cap is sent whole, a larger one is refused by name
// before anything is sent.
TEST(TokenSourceTest, AFileUpToTheCapIsSentWholeAndALargerOneIsRefused) {
  ProfileFixture f;
  // The largest file accepted is exactly the cap, 64 << 10 = 65536 bytes.
  const std::string largest(kMaxRefreshTokenBytes, 'x');
  f.home.Write(kRelativePath, largest);
  const Result<std::shared_ptr<TokenSource>> source = f.Load();
  ASSERT_TRUE(source.ok()) << source.error().text();
  ASSERT_TRUE((*source)->GetToken().ok());
  const auto requests = f.endpoint.requests();
  ASSERT_EQ(requests.size(), 1u);
  // If the bodies differ, EXPECT_TRUE does not print the 64 KiB operands.
  EXPECT_TRUE(requests[0].body == "grant_type=refresh_token&refresh_token=" + largest);

  // A second fixture with its own endpoint shows that the refused file leads to no request.
  ProfileFixture g;
  g.home.Write(kRelativePath, largest + "x");
  EXPECT_EQ(g.Load().error().text(), kNotFound + (g.TokenFile() + " is larger than 65536 bytes"));
  EXPECT_TRUE(g.endpoint.requests().empty());
}

}  // namespace
}  // namespace nimbo::auth
