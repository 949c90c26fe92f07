#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/net/HttpClient.h"
#include "platform/services/Analytics.h"

namespace services {

namespace {
// One POST per event with a JSON body, straight through the transport so that the events on their
// way can be waited for without the main loop (at exit). A failure is logged on the main loop,
// without the address (it carries the token).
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
    auto transport = net::HttpClient::transport();
    if (!transport) return;
    {
      std::lock_guard lock(state_->mutex);
      ++state_->inFlight;
    }
    auto loop = base::RunLoop::main().inbox();
    transport->start(
        r, [state = state_, loop, name = e.name, answered = false](net::Response response) mutable {
          if (answered) return;  // a transport that answers twice is ignored
          answered = true;
          const bool ok = response.failure.empty() && response.status >= 200 && response.status < 300;
          if (!ok) {
            loop->post([name] { base::logDebug("analytics: event not delivered: " + name); });
          }
          std::lock_guard lock(state->mutex);
          --state->inFlight;
          state->idle.notify_all();
        });
  }

  bool flush(double maxSeconds) override {
    std::unique_lock lock(state_->mutex);
    return state_->idle.wait_for(lock, std::chrono::duration<double>(maxSeconds > 0 ? maxSeconds : 0),
                                 [this] { return state_->inFlight == 0; });
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable idle;
    int inFlight = 0;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};
}  // namespace

std::shared_ptr<AnalyticsSink> makeHttpAnalyticsSink() {
  return std::make_shared<HttpSink>();
}

}  // namespace services
