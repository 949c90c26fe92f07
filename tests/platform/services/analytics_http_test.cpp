// The analytics client's HTTP sink: what it sends, and how long flush waits for events on their way.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>

#include "platform/net/ScriptedTransport.h"
#include "platform/services/Analytics.h"
#include "support/Fixture.h"

namespace services {
namespace {

class AnalyticsHttpTest : public testsupport::PlatformTest {};

// An event whose property text is not valid UTF-8 still goes out, with replacement characters.
TEST_F(AnalyticsHttpTest, EventWithInvalidUtf8PropertyIsSent) {
  auto server = std::make_shared<net::ScriptedTransport>();
  net::HttpClient::setTransport(server);
  AnalyticsEvent e;
  e.name = "search";
  e.properties = {{"keyword", std::string("ab\xff")}};
  auto sink = makeHttpAnalyticsSink();
  EXPECT_NO_THROW(sink->deliver("http://127.0.0.1/collect", e));
  ASSERT_EQ(server->count(), 1u);
  auto data = server->lastRequest().field("data");
  ASSERT_TRUE(data.has_value());
  EXPECT_NE(data->find("ab\xEF\xBF\xBD"), std::string::npos);
  net::HttpClient::setTransport(nullptr);
}

// The exit event reaches a loopback collector before flush returns, though the collector is slow to
// answer and nothing runs the main loop any more; a collector that does not answer costs the bound only.
TEST_F(AnalyticsHttpTest, FlushWaitsForTheEventsOnTheirWayWithinItsBound) {
  net::HttpClient::resetTransport();
  httplib::Server server;
  std::mutex mutex;
  std::vector<std::string> received;
  server.Post("/collect", [&](const httplib::Request& req, httplib::Response& res) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    {
      std::lock_guard lock(mutex);
      received.push_back(req.get_param_value("data"));
    }
    res.set_content("ok", "text/plain");
  });
  bool release = false;
  std::condition_variable released;
  server.Post("/hang", [&](const httplib::Request&, httplib::Response& res) {
    std::unique_lock lock(mutex);
    released.wait_for(lock, std::chrono::seconds(5), [&] { return release; });
    res.set_content("late", "text/plain");
  });
  server.set_keep_alive_max_count(1);
  const int port = server.bind_to_any_port("127.0.0.1");
  ASSERT_GT(port, 0);
  std::thread thread([&] { server.listen_after_bind(); });
  for (int i = 0; i < 5000 && !server.is_running(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const std::string base = "http://127.0.0.1:" + std::to_string(port);

  Analytics::reset();
  auto& analytics = Analytics::shared();
  analytics.setSink(makeHttpAnalyticsSink());
  analytics.start(base + "/collect", base + "/config", false);
  analytics.track("time", {{"time", "abc"}});
  EXPECT_TRUE(analytics.flush(2.0));
  {
    std::lock_guard lock(mutex);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_NE(received[0].find("\"event\":\"time\""), std::string::npos);
  }

  Analytics::reset();
  auto& stuck = Analytics::shared();
  stuck.setSink(makeHttpAnalyticsSink());
  stuck.start(base + "/hang", base + "/config", false);
  stuck.track("time");
  EXPECT_FALSE(stuck.flush(0.1));  // the collector has not answered: the bound ends the wait
  {
    std::lock_guard lock(mutex);
    release = true;
  }
  released.notify_all();
  EXPECT_TRUE(stuck.flush(5));  // the transfer ends before the server goes
  server.stop();
  thread.join();
  Analytics::reset();
  runUntilIdle();
}

}  // namespace
}  // namespace services
