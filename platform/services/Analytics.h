#pragma once
// The analytics client: started with its collection and configuration addresses, it sends named
// events (with optional text properties) in the background. Failures stay inside the client. At the
// end of the process, flush waits a bounded time for the events still on their way.
// A timed event started with trackTimerStart reports the seconds elapsed when it is next tracked.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace services {

struct AnalyticsEvent {
  std::string name;
  nlohmann::json properties;  // an object; includes "event_duration" for timed events
  double time = 0;            // seconds since 1970 on the main loop's clock
};

// Where events go. The default posts each event as JSON to the collection address; tests install
// a recording sink.
class AnalyticsSink {
 public:
  virtual ~AnalyticsSink() = default;
  virtual void deliver(const std::string& collectionURL, const AnalyticsEvent& e) = 0;
  // Waits, at most `maxSeconds`, until every event handed over has gone out (the process may end
  // right after); true when none is left on its way.
  virtual bool flush(double /*maxSeconds*/) { return true; }
};

class RecordingAnalyticsSink : public AnalyticsSink {
 public:
  void deliver(const std::string&, const AnalyticsEvent& e) override { events.push_back(e); }
  bool flush(double maxSeconds) override {
    flushes.push_back(maxSeconds);
    return true;
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (auto& e : events) out.push_back(e.name);
    return out;
  }
  std::vector<AnalyticsEvent> events;
  std::vector<double> flushes;  // the wait each flush was given
};

// Posts each event as JSON to the collection address through the HTTP client.
std::shared_ptr<AnalyticsSink> makeHttpAnalyticsSink();

class Analytics {
 public:
  static Analytics& shared();
  static void reset();  // a fresh client (tests)

  void start(const std::string& collectionURL, const std::string& configureURL, bool debugMode);
  bool isStarted() const { return started_; }
  void track(const std::string& event, const nlohmann::json& properties = nlohmann::json::object());
  void trackTimerStart(const std::string& event);
  // Sends what is still on its way before the process ends, waiting at most `maxSeconds`.
  bool flush(double maxSeconds);

  void setSink(std::shared_ptr<AnalyticsSink> sink) { sink_ = std::move(sink); }
  const std::string& collectionURL() const { return collectionURL_; }
  const std::string& configureURL() const { return configureURL_; }
  bool debugMode() const { return debug_; }

 private:
  bool started_ = false;
  bool debug_ = false;
  std::string collectionURL_, configureURL_;
  std::map<std::string, double> timers_;
  std::shared_ptr<AnalyticsSink> sink_;
};

}  // namespace services
