/*
 * Tests sending a Call through the HTTP client, with a ScriptedTransport installed as the
 * transport for each test and removed afterwards. A request stays pending until the test answers
 * it with respondJson or fails it, so callbacks run only at the moment the test chooses. The
 * checks cover the method, encoding, URL, fields and file parts that each verb produces, the
 * single callback that gets the reply body, and what a send writes to the debug log.
 */
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/base/Log.h"
#include "platform/base/Settings.h"
#include "platform/net/ScriptedTransport.h"
#include "src/net/Api.h"
#include "support/Fixture.h"

namespace velmor::api {
namespace {

class ApiSend : public testsupport::PlatformTest {
 protected:
  void SetUp() override {
    testsupport::PlatformTest::SetUp();
    // No trailing slash here, yet the expected URLs still gain exactly one slash before velmor.
    base::Settings::shared().set("api_server", "http://api.test:8080");
    // The transport is shared with every test in the fixture and reset in TearDown so that it does
    // not outlive it.
    net::HttpClient::setTransport(server);
  }
  void TearDown() override {
    net::HttpClient::resetTransport();
    testsupport::PlatformTest::TearDown();
  }
  std::shared_ptr<net::ScriptedTransport> server = std::make_shared<net::ScriptedTransport>();
};

TEST_F(ApiSend, EachVerbGoesOutAsTheTableSays) {
  struct Case {
    Call call;
    net::Method method;
    net::Encoding encoding;
    const char* url;
  };
  const Case cases[] = {
      {hotList(1, 2, "9"), net::Method::Post, net::Encoding::Form,
       "http://api.test:8080/velmor/app/videoApi!hotList.action"},
      {sendCode("13800000000"), net::Method::Get, net::Encoding::Query,
       "http://api.test:8080/velmor/app/appUserAction!sendCode.action"},
      {updateUserImage("9", std::make_shared<const gfx::Image>(2, 2, std::vector<uint8_t>(16, 200))),
       net::Method::Post, net::Encoding::Multipart,
       "http://api.test:8080/velmor/app/appUserAction!updateUser.action"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    std::optional<std::string> got;
    int calls = 0;
    // The callback counts its calls so that a second invocation shows up in the check after the
    // reply.
    c.call.send([&](const RequestError* error, const std::optional<std::string>& data) {
      ++calls;
      EXPECT_EQ(error, nullptr);
      got = data;
    });
    // The request is still pending at this point, so the callback has not run yet.
    ASSERT_TRUE(server->isPending(server->last()));
    const auto& r = server->lastRequest();
    EXPECT_EQ(r.method, c.method);
    EXPECT_EQ(r.encoding, c.encoding);
    EXPECT_EQ(r.url, c.url);
    EXPECT_EQ(r.fields, c.call.params);
    if (c.encoding == net::Encoding::Multipart) {
      ASSERT_EQ(r.files.size(), 1u);
      // An image travels as one file part named img, with the filename img.png and the content
      // type image/jpeg.
      EXPECT_EQ(r.files[0].name, "img");
      EXPECT_EQ(r.files[0].filename, "img.png");
      EXPECT_EQ(r.files[0].contentType, "image/jpeg");
    } else {
      EXPECT_TRUE(r.files.empty());
    }
    // Answering the request runs the callback once. The reply body arrives as compact JSON text.
    server->respondJson(server->last(), {{"status", 1}});
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(got, R"({"status":1})");
  }
}

TEST_F(ApiSend, PasswordsCodesAndTokensStayOutOfTheLog) {
  // Debug level makes sends write their lines, and stderr is captured around them. The level goes
  // back to Error before any expectation can stop the test.
  base::setLogLevel(base::LogLevel::Debug);
  testing::internal::CaptureStderr();
  // A null callback is allowed; the requests are still sent and answered.
  validatePhoneCode("13800000000", "482913", "s3cret-pw").send(nullptr);
  getAccessToken("wxuser", "tok-abc123").send(nullptr);
  // Transport indices follow the send order: the code request is answered and the token request
  // fails, so both the reply path and the failure path write their lines.
  server->respondJson(0, {{"status", 1}});
  server->fail(1);
  const std::string log = testing::internal::GetCapturedStderr();
  base::setLogLevel(base::LogLevel::Error);
  EXPECT_NE(log.find("validatePhoneCode"), std::string::npos) << log;
  EXPECT_EQ(log.find("s3cret-pw"), std::string::npos) << log;
  EXPECT_EQ(log.find("482913"), std::string::npos) << log;
  EXPECT_EQ(log.find("tok-abc123"), std::string::npos) << log;
  // The server still gets them, as it expects.
  EXPECT_EQ(server->request(0).field("user_pwd"), "s3cret-pw");
  EXPECT_EQ(server->request(1).field("access_token"), "tok-abc123");
}

}  // namespace
}  // namespace velmor::api
