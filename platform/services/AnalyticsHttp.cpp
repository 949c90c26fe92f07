#include "platform/base/Log.h"
#include "platform/net/HttpClient.h"
#include "platform/services/Analytics.h"

namespace services {

namespace {
// One POST per event with a JSON body; a failure is logged without the address (it carries the token).
class HttpSink : public AnalyticsSink {
 public:
  void deliver(const std::string& collectionURL, const AnalyticsEvent& e) override {
    if (collectionURL.empty()) return;
    net::Request r;
    r.method = net::Method::Post;
    r.encoding = net::Encoding::Form;
    r.url = collectionURL;
    nlohmann::json body = {{"event", e.name}, {"properties", e.properties}, {"time", e.time}};
    // Property texts may be cut or broken UTF-8; dump would throw on them.
    r.fields = {{"data", body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)}};
    net::HttpClient::send(std::move(r), [name = e.name](const net::Error* err, const std::optional<std::string>&) {
      if (err) base::logDebug("analytics: event not delivered: " + name);
    });
  }
};
}  // namespace

std::shared_ptr<AnalyticsSink> makeHttpAnalyticsSink() { return std::make_shared<HttpSink>(); }

}  // namespace services
