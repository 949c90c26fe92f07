/*
 * A process-wide client lives in a function-local slot, made on the first shared() and replaced by
 * reset(). start installs the HTTP sink only when none was set. track stamps each event with the
 * main loop's time and adds a timer's duration. It hands the event to the sink only after start.
 */
#include "platform/services/Analytics.h"

#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"

namespace services {

namespace {
std::unique_ptr<Analytics>& slot() {
  static std::unique_ptr<Analytics> a;
  return a;
}
}  // namespace

Analytics& Analytics::shared() {
  if (!slot()) slot() = std::make_unique<Analytics>();
  return *slot();
}

void Analytics::reset() {
  slot() = std::make_unique<Analytics>();
}

void Analytics::start(const std::string& collectionURL, const std::string& configureURL, bool debugMode) {
  collectionURL_ = collectionURL;
  configureURL_ = configureURL;
  debug_ = debugMode;
  started_ = true;
  if (!sink_) sink_ = makeHttpAnalyticsSink();
}

void Analytics::track(const std::string& event, const nlohmann::json& properties) {
  AnalyticsEvent e{event, properties.is_object() ? properties : nlohmann::json::object(),
                   base::RunLoop::main().now()};
  if (auto it = timers_.find(event); it != timers_.end()) {
    // A timer started at 100.0 and tracked at 102.5 gives 2.5; the timer is used up even when the
    // event is dropped below.
    e.properties["event_duration"] = e.time - it->second;
    timers_.erase(it);
  }
  if (!started_ || !sink_) return;  // events before start are dropped, as the client is not set up
  sink_->deliver(collectionURL_, e);
}

bool Analytics::flush(double maxSeconds) {
  return sink_ ? sink_->flush(maxSeconds) : true;
}

void Analytics::trackTimerStart(const std::string& event) {
  timers_[event] = base::RunLoop::main().now();
}

}  // namespace services
