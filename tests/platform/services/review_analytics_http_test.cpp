#include <memory>

#include <gtest/gtest.h>

#include "platform/net/ScriptedTransport.h"
#include "platform/services/Analytics.h"
#include "support/Fixture.h"

namespace services {
namespace {

class ReviewAnalyticsHttpTest : public testsupport::PlatformTest {};

// An event whose property text is not valid UTF-8 still goes out, with replacement characters.
TEST_F(ReviewAnalyticsHttpTest, EventWithInvalidUtf8PropertyIsSent) {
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

}  // namespace
}  // namespace services
