/*
 * Keeps a list of upload tasks in one JSON file and runs each task's upload as a single multipart
 * POST. open() builds the queue and load() rebuilds the tasks from the file. Every change to a
 * task goes through save(), which rewrites the whole list. start() records the caller's callbacks
 * in waiting_ under the task id, sends the request and passes progress to those callbacks. The
 * reply, and any early failure, ends in finish(), which takes the task's callbacks out of
 * waiting_, records the outcome, saves and only then calls them.
 */
#include "platform/services/UploadQueue.h"

#include <algorithm>
#include <ctime>
#include <system_error>

#include "platform/base/Folders.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Value.h"
#include "platform/net/HttpClient.h"

namespace services {

namespace fs = std::filesystem;

namespace {

// These names are what the file stores as "state". load() treats "finished" (with a remote id),
// "failed" and "uploading" specially and reads everything else back as Idle.
const char* stateName(UploadTask::State s) {
  switch (s) {
    case UploadTask::State::Uploading:
      return "uploading";
    case UploadTask::State::Finished:
      return "finished";
    case UploadTask::State::Failed:
      return "failed";
    case UploadTask::State::Idle:
      break;
  }
  return "idle";
}

long long fileSize(const std::string& path) {
  std::error_code ec;
  const auto n = fs::file_size(path, ec);
  // A missing or unreadable file counts as 0 bytes, so createTask records 0 and sendable(path,
  // true) rejects it.
  return ec ? 0 : static_cast<long long>(n);
}

// A file the transfer can send: there, a regular file, and not empty when `nonEmpty`.
bool sendable(const std::string& path, bool nonEmpty) {
  std::error_code ec;
  // The error_code overload keeps filesystem errors from throwing; an error here reads as "not a
  // regular file".
  if (path.empty() || !fs::is_regular_file(path, ec)) return false;
  return !nonEmpty || fileSize(path) > 0;
}

// Runs `fn` on the main loop after the current call returns, so a caller never sees its callbacks
// run inside start().
void later(std::function<void()> fn) {
  base::RunLoop::main().post(std::move(fn));
}

}  // namespace

void UploadTask::setVideoPath(const std::string& path) {
  // An unchanged value returns early, so the file is not rewritten.
  if (path == videoPath_) return;
  videoPath_ = path;
  // When the queue is gone the change stays in memory only; otherwise the whole list is written
  // again.
  if (auto q = queue_.lock()) q->save();
}

void UploadTask::setTaskDescription(const std::string& text) {
  if (text == taskDescription_) return;
  taskDescription_ = text;
  if (auto q = queue_.lock()) q->save();
}

std::shared_ptr<UploadQueue> UploadQueue::open(fs::path file, std::function<std::string()> storageHost,
                                               std::function<std::string()> token) {
  // The queue must be owned by a shared_ptr before load() runs, because load hands each task
  // weak_from_this(), which is empty until then.
  std::shared_ptr<UploadQueue> q(new UploadQueue());
  q->file_ = std::move(file);
  q->host_ = std::move(storageHost);
  q->token_ = std::move(token);
  q->load();
  return q;
}

void UploadQueue::load() {
  // Saves cut short by a killed process leave their temporary files beside the list.
  base::removeStaleTemporaries(file_);
  auto bytes = base::readFile(file_);
  // With no file, the queue starts with no tasks and nextId_ stays 1.
  if (!bytes) return;
  const base::Json root = base::parseJson(*bytes);
  const base::Json list = base::Value::at(root, "tasks").json();
  // A root that is not an object, or has no array under "tasks", is renamed with the current time
  // in seconds appended. setAside_ is set only if that rename worked.
  if (!root.is_object() || !list.is_array()) {
    // Kept for a person to look at; the kit starts with an empty list rather than failing.
    fs::path aside = file_;
    aside += ".unreadable-" + std::to_string(std::time(nullptr));
    std::error_code ec;
    fs::rename(file_, aside, ec);
    if (!ec) setAside_ = aside;
    base::logWarning("upload task list unreadable; set aside");
    return;
  }
  nextId_ = std::max<long long>(1, base::Value::at(root, "next_id").integerValue());
  for (const auto& item : list) {
    auto t = std::make_shared<UploadTask>();
    t->queue_ = weak_from_this();
    t->taskId_ = base::Value::at(item, "task_id").text();
    t->videoPath_ = base::Value::at(item, "video_path").text();
    t->thumbnailPath_ = base::Value::at(item, "thumbnail_path").text();
    t->remoteId_ = base::Value::at(item, "remote_id").text();
    t->videoLength_ = base::Value::at(item, "video_length").integerValue();
    t->taskDescription_ = base::Value::at(item, "description").text();
    // Rows with no id, and any later row whose id is already loaded, are dropped; the first row
    // with a given id wins.
    if (t->taskId_.empty() || find(t->taskId_)) continue;
    const std::string state = base::Value::at(item, "state").text();
    // A "finished" row without a remote id is not trusted; it loads as Idle with its remote id
    // cleared.
    if (state == "finished" && !t->remoteId_.empty()) {
      t->state_ = UploadTask::State::Finished;
      t->progress_ = 1;
    } else {
      // An upload cut by a kill never finished; it is started again from its row.
      t->state_ =
          state == "failed" || state == "uploading" ? UploadTask::State::Failed : UploadTask::State::Idle;
      t->remoteId_.clear();
    }
    // For example, ids "3" and "7" with next_id 5 leave nextId_ at 8, so new tasks never reuse a
    // loaded id.
    nextId_ = std::max<long long>(nextId_, base::integerValueOfText(t->taskId_) + 1);
    tasks_.push_back(std::move(t));
  }
}

bool UploadQueue::save() {
  base::Json list = base::Json::array();
  for (const auto& t : tasks_) {
    list.push_back({{"task_id", t->taskId_},
                    {"video_path", t->videoPath_},
                    {"thumbnail_path", t->thumbnailPath_},
                    {"remote_id", t->remoteId_},
                    {"video_length", t->videoLength_},
                    {"description", t->taskDescription_},
                    {"state", stateName(t->state_)}});
  }
  base::Json root{{"next_id", nextId_}, {"tasks", list}};
  // If the write fails, the in-memory tasks have still changed; only the warning records that the
  // file is behind.
  if (base::writeFileAtomically(file_, root.dump(1))) return true;
  base::logWarning("upload task list could not be saved");
  return false;
}

UploadTaskRef UploadQueue::find(const std::string& taskId) const {
  for (const auto& t : tasks_) {
    if (t->taskId_ == taskId) return t;
  }
  return nullptr;
}

UploadTaskRef UploadQueue::createTask(const std::string& videoPath, const std::string& thumbnailPath) {
  auto t = std::make_shared<UploadTask>();
  t->queue_ = weak_from_this();
  // The counter is post-incremented, so the saved next_id is always the next id to hand out.
  t->taskId_ = std::to_string(nextId_++);
  t->videoPath_ = videoPath;
  t->thumbnailPath_ = thumbnailPath;
  // The size is taken once, here; setVideoPath does not update it.
  t->videoLength_ = fileSize(videoPath);
  tasks_.push_back(t);
  save();
  return t;
}

void UploadQueue::start(const UploadTaskRef& task, UploadCallbacks callbacks) {
  // A null task, or one not in this queue, only gets a posted failure; nothing is recorded.
  if (!task || std::find(tasks_.begin(), tasks_.end(), task) == tasks_.end()) {
    if (callbacks.failure) later([f = callbacks.failure] { f("no such upload task"); });
    return;
  }
  if (task->isFinished()) {
    // The remote id is copied into the posted call now, so a later change to the task does not
    // affect what is reported.
    if (callbacks.success) later([f = callbacks.success, id = task->remoteId_] { f(id); });
    return;
  }
  // The callbacks are recorded before the uploading check, so a second start on a running task
  // joins it and every waiting set hears the one result.
  waiting_.emplace_back(task->taskId_, std::move(callbacks));
  if (task->isUploading()) return;

  const std::string id = task->taskId_;
  // The transfer reads both files as it sends them; here they are only looked at.
  const bool withCover = !task->thumbnailPath_.empty();
  // The video must be a non-empty regular file; a thumbnail only has to be a regular file. The
  // failure goes through finish, posted, so the callbacks just added run after start returns.
  if (!sendable(task->videoPath_, true) || (withCover && !sendable(task->thumbnailPath_, false))) {
    task->state_ = UploadTask::State::Failed;
    save();
    std::weak_ptr<UploadQueue> weak = weak_from_this();
    later([weak, id] {
      if (auto q = weak.lock()) q->finish(id, false, "the video or its thumbnail cannot be read");
    });
    return;
  }

  // Saving Uploading before sending means a kill during the transfer reloads the task as Failed.
  task->state_ = UploadTask::State::Uploading;
  task->progress_ = 0;
  save();

  net::Request r;
  r.method = net::Method::Post;
  r.encoding = net::Encoding::Multipart;
  // The host and token are read at each start, so a changed value applies to the next upload.
  r.url = "http://" + (host_ ? host_() : std::string()) + "/v/upload";
  if (token_) r.fields.emplace_back("token", token_());
  // Each part names its file instead of holding its bytes; the transfer reads the file from that
  // path.
  r.files.push_back({"video", fs::path(task->videoPath_).filename().string(), "video/mp4", std::string(),
                     task->videoPath_});
  if (withCover)
    r.files.push_back({"cover", fs::path(task->thumbnailPath_).filename().string(), "image/jpeg",
                       std::string(), task->thumbnailPath_});
  std::weak_ptr<UploadQueue> weak = weak_from_this();
  // The task is looked up by id, not captured. A removed task, a task no longer uploading, or a
  // total of 0 or less is ignored. For example, sent 300 of total 1200 gives progress 0.25.
  r.uploadProgress = [weak, id](long long sent, long long total) {
    auto q = weak.lock();
    auto t = q ? q->find(id) : nullptr;
    if (!t || !t->isUploading() || total <= 0) return;
    t->progress_ = std::clamp(static_cast<double>(sent) / static_cast<double>(total), 0.0, 1.0);
    // Every callback set waiting on this id gets the same fraction.
    for (const auto& [taskId, cb] : q->waiting_) {
      if (taskId == id && cb.progress) cb.progress(t->progress_);
    }
  };
  net::HttpClient::send(std::move(r),
                        [weak, id](const net::Error* error, const std::optional<std::string>& data) {
                          auto q = weak.lock();
                          if (!q) return;
                          // A transport error or a missing body both end as failure.
                          if (error || !data) return q->finish(id, false, "upload failed");
                          const base::Json reply = base::parseJson(*data);
                          const std::string remoteId = base::Value::at(reply, "id").text();
                          // A reply that is not JSON, or has no text "id", counts as a failure.
                          if (remoteId.empty()) return q->finish(id, false, "the storage named no upload");
                          q->finish(id, true, remoteId);
                        });
}

void UploadQueue::finish(const std::string& taskId, bool ok, const std::string& remoteIdOrMessage) {
  // The callbacks of this task leave the list before they run: one of them may start it again.
  std::vector<UploadCallbacks> calls;
  for (auto it = waiting_.begin(); it != waiting_.end();) {
    if (it->first == taskId) {
      calls.push_back(std::move(it->second));
      it = waiting_.erase(it);
    } else {
      ++it;
    }
  }
  // A task removed in the meantime is not found, so nothing changes or is saved; remove() has
  // already dropped its callbacks.
  if (auto t = find(taskId)) {
    if (ok) {
      t->state_ = UploadTask::State::Finished;
      t->remoteId_ = remoteIdOrMessage;
      t->progress_ = 1;
    } else {
      t->state_ = UploadTask::State::Failed;
    }
    save();
  }
  // The callbacks run after the save, in the order they were registered, so each one sees the
  // final state already written.
  for (auto& cb : calls) {
    if (ok && cb.success) cb.success(remoteIdOrMessage);
    if (!ok && cb.failure) cb.failure(remoteIdOrMessage);
  }
}

bool UploadQueue::remove(const UploadTaskRef& task) {
  // Tasks are matched by pointer, not by id.
  auto it = std::find(tasks_.begin(), tasks_.end(), task);
  if (it == tasks_.end()) return false;
  tasks_.erase(it);
  // Its upload is given up: whoever waited for it hears nothing more, and its end changes nothing.
  std::erase_if(waiting_, [&](const auto& w) { return w.first == task->taskId_; });
  save();
  return true;
}

void UploadQueue::removeAll() {
  // An upload still running ends in finish, which then finds neither the task nor any callbacks.
  tasks_.clear();
  waiting_.clear();
  save();
}

}  // namespace services
