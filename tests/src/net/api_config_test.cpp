/*
 * Tests how the net configuration resolves its API server and its built-in credentials, on top of
 * the platform fixture's settings and folders. The fixture saves and clears VELMOR_API before each
 * test and puts it back afterwards, so the runner's own environment cannot change the results. The
 * first test writes settings.json, reloads the settings and reads the address back through apiURL,
 * then sets the variable and reloads again to show that it takes the file's place. The second
 * checks the shape of each credential and which ones the settings log line may show.
 */
#include <cstdlib>
#include <optional>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "platform/base/Folders.h"
#include "platform/base/Settings.h"
#include "src/net/Api.h"
#include "src/net/Config.h"
#include "support/Fixture.h"

namespace velmor {
namespace {

class ApiConfig : public testsupport::PlatformTest {
 protected:
  void SetUp() override {
    testsupport::PlatformTest::SetUp();
    // The value is saved before it is cleared because setenv and unsetenv change the whole process
    // environment, which outlives this test.
    if (const char* v = std::getenv("VELMOR_API")) savedApi_ = v;
    unsetenv("VELMOR_API");
  }
  void TearDown() override {
    // An empty optional means the variable was absent when the test began, so it is unset again
    // rather than set to an empty string.
    if (savedApi_) {
      setenv("VELMOR_API", savedApi_->c_str(), 1);
    } else {
      unsetenv("VELMOR_API");
    }
    testsupport::PlatformTest::TearDown();
  }

 private:
  std::optional<std::string> savedApi_;
};

TEST_F(ApiConfig, TheServerComesFromTheEnvironmentOrTheSettingsFile) {
  config::declare();
  ASSERT_TRUE(base::writeFileAtomically(base::Folders::config() / "settings.json",
                                        R"({"api_server": "http://file.example:8080"})"));
  // Each change needs a reload before apiURL sees it: once after the file is written and again
  // after the variable is set.
  base::Settings::shared().reload();
  EXPECT_EQ(api::apiURL(api::Op::sendCode),
            "http://file.example:8080/velmor/app/appUserAction!sendCode.action");

  // The trailing slash is absorbed: the expected URL has exactly one slash between the port and
  // velmor.
  setenv("VELMOR_API", "http://env.example:8080/", 1);
  base::Settings::shared().reload();
  EXPECT_EQ(api::apiURL(api::Op::sendCode),
            "http://env.example:8080/velmor/app/appUserAction!sendCode.action");
}

TEST_F(ApiConfig, BuiltInCredentialsHaveTheirFormsAndSecretsAreMasked) {
  config::declare();
  struct Case {
    std::string value;
    const char* pattern;
  };
  const Case cases[] = {
      {config::socialAppKey(), "[0-9a-f]{24}"},
      {config::wechatAppId(), "wx[0-9a-f]{16}"},
      {config::wechatAppSecret(), "[0-9a-f]{32}"},
      {config::qqAppId(), "[0-9]{10}"},
      {config::qqAppKey(), "[0-9A-Za-z]{16}"},
      {config::weiboAppKey(), "[0-9]{10}"},
      {config::weiboAppSecret(), "[0-9a-f]{32}"},
      {config::analyticsToken(), "[0-9a-f]{16}"},
      {config::appStoreId(), "[0-9]+"},
  };
  // regex_match must cover the whole value, so a correct prefix followed by extra characters still
  // fails; the pattern is printed with any failure.
  for (const auto& c : cases) EXPECT_TRUE(std::regex_match(c.value, std::regex(c.pattern))) << c.pattern;

  const std::string log = base::Settings::shared().describeForLog();
  for (const auto& secret :
       {config::wechatAppSecret(), config::qqAppKey(), config::weiboAppSecret(), config::analyticsToken()}) {
    // Each secret must be absent from the log line, while the api_server key checked below must be
    // present, so an empty line cannot pass.
    EXPECT_EQ(log.find(secret), std::string::npos);
  }
  EXPECT_NE(log.find("api_server"), std::string::npos);
}

TEST_F(ApiConfig, AnalyticsAddresses) {
  base::Settings::shared().set("analytics_server", "http://stats.example:8006/");
  base::Settings::shared().set("analytics_token", "0123456789abcdef");
  EXPECT_EQ(config::analyticsCollectURL(), "http://stats.example:8006/sa?token=0123456789abcdef");
  EXPECT_EQ(config::analyticsConfigURL(), "http://stats.example:8006/api/vtrack/config/");
}

}  // namespace
}  // namespace velmor
