#include "src/record/VideoRegistration.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/base/UserDefaults.h"
#include "platform/base/Value.h"
#include "platform/net/HttpClient.h"
#include "platform/services/Analytics.h"
#include "platform/services/RecordingKit.h"
#include "src/model/DefaultsKeys.h"
#include "src/net/Reply.h"

namespace velmor {

namespace {

constexpr const char* kFields = "addVideo";
constexpr const char* kRegistered = "registered";

// Registrations waiting for their reply in this process, each with whoever waits for it. A sent
// request outlives any screen, so its task is marked here rather than on one; held weakly, so a task
// dropped from the list lets go.
struct Sending {
  std::weak_ptr<services::UploadTask> task;
  std::vector<VideoRegistration::Reply> waiting;
};

std::vector<Sending>& sending() {
  static std::vector<Sending> all;
  return all;
}

Sending* find(const services::UploadTaskRef& task) {
  for (auto& s : sending()) {
    if (s.task.lock() == task) return &s;
  }
  return nullptr;
}

// Takes the task's entry (and every expired one) off the list; returns who waited for it.
std::vector<VideoRegistration::Reply> takeWaiting(const std::weak_ptr<services::UploadTask>& task) {
  std::vector<VideoRegistration::Reply> out;
  auto& all = sending();
  for (auto it = all.begin(); it != all.end();) {
    const bool mine = !it->task.owner_before(task) && !task.owner_before(it->task);
    if (mine) out = std::move(it->waiting);
    if (mine || it->task.expired()) {
      it = all.erase(it);
    } else {
      ++it;
    }
  }
  return out;
}

std::string storageAddress(const std::string& remoteId, const char* extension) {
  if (remoteId.empty()) return "";
  std::string address = "http://" + services::RecordingKit::storageHost() + "/v/" +
                        net::percentEncode(remoteId) + "." + extension;
  const std::string token = base::UserDefaults::standard().stringForKey(defaults::accessToken);
  if (!token.empty()) address += "?token=" + net::percentEncode(token);
  return address;
}

}  // namespace

VideoRegistration::State VideoRegistration::state(const services::UploadTask& task) {
  if (task.taskDescription().empty()) return State::None;
  const base::Json kept = base::parseJson(task.taskDescription());
  if (!kept.is_object() || !base::Value::at(kept, kFields).json().is_object()) return State::None;
  const base::Json registered = base::Value::at(kept, kRegistered).json();
  return registered.is_boolean() && registered.get<bool>() ? State::Registered : State::Pending;
}

void VideoRegistration::prepare(services::UploadTask& task, const api::AddVideoFields& f) {
  const base::Json fields{{"user_id", f.user_id},
                          {"description", f.description},
                          {"size", f.size},
                          {"aitUserIds", f.aitUserIds},
                          {"status", f.status}};
  task.setTaskDescription(base::Json{{kFields, fields}, {kRegistered, false}}.dump());
}

bool VideoRegistration::send(const services::UploadTaskRef& task, Reply done) {
  if (!task) return false;
  // One request at a time: a second caller waits for the answer of the one under way.
  if (auto* under = find(task)) {
    if (done) under->waiting.push_back(std::move(done));
    return true;
  }
  if (!task->isFinished() || state(*task) != State::Pending) return false;
  const base::Json kept = base::parseJson(task->taskDescription());
  const base::Json fields = base::Value::at(kept, kFields).json();
  api::AddVideoFields f;
  f.user_id = base::Value::at(fields, "user_id").text();
  f.description = base::Value::at(fields, "description").text();
  f.size = base::Value::at(fields, "size").text();
  f.aitUserIds = base::Value::at(fields, "aitUserIds").text();
  f.status = base::Value::at(fields, "status").text();
  f.video_url = videoAddress(task->remoteId());
  f.cover_avatar = coverAddress(task->remoteId());
  Sending entry{task, {}};
  if (done) entry.waiting.push_back(std::move(done));
  sending().push_back(std::move(entry));
  std::weak_ptr<services::UploadTask> weak = task;
  api::addVideo(f).send([weak](const RequestError* error, const std::optional<std::string>& data) {
    const auto waiting = takeWaiting(weak);
    const auto reply = data ? parseReplyObject(*data) : std::nullopt;
    if (!error && reply && statusIsSuccess(*reply)) {
      if (auto t = weak.lock()) {
        base::Json accepted = base::parseJson(t->taskDescription());
        accepted[kRegistered] = true;
        t->setTaskDescription(accepted.dump());
      }
      services::Analytics::shared().track("successStatistics");
    }
    for (const auto& w : waiting) w(error, data);
  });
  return true;
}

std::string VideoRegistration::videoAddress(const std::string& remoteId) {
  return storageAddress(remoteId, "mp4");
}

std::string VideoRegistration::coverAddress(const std::string& remoteId) {
  return storageAddress(remoteId, "jpg");
}

}  // namespace velmor
