#pragma once
// End-to-end fixture: a fresh devserver on a free loopback port with its own data folder, and the app's
// settings pointed at it. Requests travel through the real HTTP client.

#include <memory>
#include <optional>
#include <string>

#include "devserver/server.h"
#include "platform/base/Settings.h"
#include "platform/base/Value.h"
#include "platform/net/HttpClient.h"
#include "src/net/Api.h"
#include "src/net/Config.h"
#include "support/Fixture.h"

namespace e2e {

class E2eTest : public testsupport::PlatformTest {
 protected:
  // Lets a test adjust devserver's options before it starts (sample media, limits).
  virtual void tune(devserver::Options&) {}

  void SetUp() override {
    PlatformTest::SetUp();
    devserver::Options o;
    o.dataDir = home() / "devserver";
    o.port = 0;
    o.media = false;
    o.quiet = true;
    o.passwordIterations = 1000;
    tune(o);
    server_ = std::make_unique<devserver::Server>(o);
    ASSERT_GT(server_->start(), 0) << server_->lastError();
    velmor::config::declare();
    base::Settings::shared().set("api_server", server_->baseUrl());
    base::Settings::shared().set("share_host", server_->baseUrl());
    base::Settings::shared().set("analytics_server", server_->baseUrl());
  }
  void TearDown() override {
    if (server_) server_->stop();
    base::Settings::shared().clearOverrides();
    PlatformTest::TearDown();
  }

  // Sends one operation and waits (in real time) for its reply object; nullopt on no data.
  std::optional<base::Json> call(velmor::api::Call c) {
    bool done = false;
    std::optional<base::Json> out;
    c.send([&](const velmor::RequestError*, const std::optional<std::string>& data) {
      done = true;
      if (data) out = base::parseJson(*data);
    });
    loop().runUntil([&] { return done; }, 20);
    return out;
  }

  bool waitFor(const std::function<bool()>& pred, double seconds = 20) { return loop().runUntil(pred, seconds); }

  // The bytes at `address` (a whole address, or a path of devserver's), or nullopt.
  std::optional<std::string> fetch(const std::string& address) {
    const std::string url = address.starts_with("/") ? server().baseUrl() + address : address;
    bool done = false;
    std::optional<std::string> out;
    net::HttpClient::get(url, {}, [&](const net::Error*, const std::optional<std::string>& d) {
      out = d;
      done = true;
    });
    waitFor([&] { return done; });
    return out;
  }

  devserver::Server& server() { return *server_; }

 private:
  std::unique_ptr<devserver::Server> server_;
};

}  // namespace e2e
