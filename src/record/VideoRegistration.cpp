#include "src/record/VideoRegistration.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "platform/base/NotificationCenter.h"
#include "platform/base/UserDefaults.h"
#include "platform/base/Value.h"
#include "platform/net/HttpClient.h"
#include "platform/services/Analytics.h"
#include "platform/services/RecordingKit.h"
#include "src/model/DefaultsKeys.h"
#include "src/net/Reply.h"

namespace velmor {

namespace {

namespace fs = std::filesystem;

constexpr const char* kFields = "addVideo";
constexpr const char* kState = "registration";
constexpr const char* kScratch = "scratch";
constexpr const char* kRegisteredBefore = "registered";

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

const char* stateName(VideoRegistration::State s) {
  switch (s) {
    case VideoRegistration::State::Sent:
      return "sent";
    case VideoRegistration::State::Registered:
      return "registered";
    default:
      return "waiting";
  }
}

// Saves the task's state, never moving it back.
void advance(services::UploadTask& task, VideoRegistration::State to) {
  if (VideoRegistration::state(task) >= to) return;
  base::Json kept = base::parseJson(task.taskDescription());
  if (!kept.is_object()) return;
  kept.erase(kRegisteredBefore);
  kept[kState] = stateName(to);
  task.setTaskDescription(kept.dump());
}

bool listed(const services::UploadTaskRef& task) {
  const auto& all = services::RecordingKit::shared().uploads().tasks();
  return std::find(all.begin(), all.end(), task) != all.end();
}

// The recorder's own files of a registered video: nothing needs them any more. Only files in the
// recorder's folder, and none the task itself still names.
void removeScratch(const services::UploadTask& task, const base::Json& kept) {
  const base::Json scratch = base::Value::at(kept, kScratch).json();
  if (!scratch.is_array()) return;
  std::error_code ec;
  const fs::path folder = fs::weakly_canonical(services::RecordingKit::recordingsFolder(), ec);
  for (const auto& item : scratch) {
    if (!item.is_string()) continue;
    const std::string path = item.get<std::string>();
    if (path.empty() || path == task.videoPath() || path == task.thumbnailPath()) continue;
    const fs::path file = fs::weakly_canonical(path, ec);
    if (ec || file.parent_path() != folder) continue;
    fs::remove(file, ec);
  }
}

}  // namespace

VideoRegistration::State VideoRegistration::state(const services::UploadTask& task) {
  if (task.taskDescription().empty()) return State::None;
  const base::Json kept = base::parseJson(task.taskDescription());
  if (!kept.is_object() || !base::Value::at(kept, kFields).json().is_object()) return State::None;
  const std::string name = base::Value::at(kept, kState).text();
  if (name == "registered") return State::Registered;
  if (name == "sent") return State::Sent;
  // Lists saved before the states were named kept a flag.
  const base::Json before = base::Value::at(kept, kRegisteredBefore).json();
  if (before.is_boolean() && before.get<bool>()) return State::Registered;
  return State::Waiting;
}

bool VideoRegistration::isPending(const services::UploadTask& task) {
  const State s = state(task);
  return s == State::Waiting || s == State::Sent;
}

bool VideoRegistration::isBusy(const services::UploadTask& task) {
  return task.isUploading() || isPending(task);
}

bool VideoRegistration::isSending(const services::UploadTaskRef& task) {
  return task && find(task) != nullptr;
}

bool VideoRegistration::prepare(services::UploadTask& task, const api::AddVideoFields& f,
                                const std::vector<std::string>& scratch) {
  const State now = state(task);
  if (now == State::Registered) return false;
  for (const auto& s : sending()) {
    if (s.task.lock().get() == &task) return false;
  }
  const base::Json fields{{"user_id", f.user_id},
                          {"description", f.description},
                          {"size", f.size},
                          {"aitUserIds", f.aitUserIds},
                          {"status", f.status}};
  // A registration already sent keeps its state: it may have been taken, and is owed again.
  task.setTaskDescription(base::Json{
      {kFields, fields},
      {kState, stateName(now == State::Sent ? State::Sent : State::Waiting)},
      {kScratch, scratch}}.dump());
  return true;
}

bool VideoRegistration::send(const services::UploadTaskRef& task, Reply done) {
  if (!task) return false;
  // One request at a time: a second caller waits for the answer of the one under way.
  if (auto* under = find(task)) {
    if (done) under->waiting.push_back(std::move(done));
    return true;
  }
  // A deleted task is sent no more; a registered one never again.
  if (!task->isFinished() || !isPending(*task) || !listed(task)) return false;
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
  // Saved before it goes: a process killed before the answer knows it may have been taken.
  advance(*task, State::Sent);
  Sending entry{task, {}};
  if (done) entry.waiting.push_back(std::move(done));
  sending().push_back(std::move(entry));
  std::weak_ptr<services::UploadTask> weak = task;
  api::addVideo(f).send([weak](const RequestError* error, const std::optional<std::string>& data) {
    const auto waiting = takeWaiting(weak);
    const auto reply = data ? parseReplyObject(*data) : std::nullopt;
    if (!error && reply && statusIsSuccess(*reply)) {
      if (auto t = weak.lock()) {
        advance(*t, State::Registered);
        removeScratch(*t, base::parseJson(t->taskDescription()));
        base::NotificationCenter::defaultCenter().post(kRegisteredNotification, t.get());
      }
      services::Analytics::shared().track("successStatistics");
    }
    for (const auto& w : waiting) w(error, data);
  });
  return true;
}

void VideoRegistration::sendPending(const Reply& done) {
  // A copy: an answer may change the list.
  const auto all = services::RecordingKit::shared().uploads().tasks();
  for (const auto& task : all) send(task, done);
}

std::string VideoRegistration::videoAddress(const std::string& remoteId) {
  return storageAddress(remoteId, "mp4");
}

std::string VideoRegistration::coverAddress(const std::string& remoteId) {
  return storageAddress(remoteId, "jpg");
}

}  // namespace velmor
