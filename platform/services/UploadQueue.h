#pragma once
// The recording kit's upload tasks: a recorded video with its thumbnail, uploaded to the kit's storage
// as one multipart request (parts `video` and `cover`, sent from their files by the transfer) whose
// reply names the stored upload by `id`.
//
// The list lives in one JSON file, written atomically at every change of state (created, started,
// finished, failed, moved, removed). After a kill, a task that was uploading comes back unfinished; a
// finished one keeps its remote id; an unreadable file is set aside and the list starts empty; the
// temporary files of saves cut short are removed when the list is read.
// Main thread only; callbacks run on the main loop.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace services {

class UploadQueue;

class UploadTask {
 public:
  enum class State { Idle, Uploading, Finished, Failed };

  const std::string& taskId() const { return taskId_; }
  const std::string& videoPath() const { return videoPath_; }
  // Points the task at another copy of its video (saved at once).
  void setVideoPath(const std::string& path);
  // "" when the video came without a thumbnail: the upload then has no cover.
  const std::string& thumbnailPath() const { return thumbnailPath_; }
  // The storage's id of the finished upload ("" before).
  const std::string& remoteId() const { return remoteId_; }
  // The upload id a row shows: the remote id once there is one.
  const std::string& uploadId() const { return remoteId_; }
  bool isFinished() const { return state_ == State::Finished; }
  bool isUploading() const { return state_ == State::Uploading; }
  State state() const { return state_; }
  // From 0 to 1; 1 once finished.
  double progress() const { return progress_; }
  // Size of the video file in bytes when the task was made (0 when unreadable).
  long long videoLength() const { return videoLength_; }
  // The app's own text about the task, kept with it in the list (saved at once); the queue does not
  // read it.
  const std::string& taskDescription() const { return taskDescription_; }
  void setTaskDescription(const std::string& text);

 private:
  friend class UploadQueue;
  std::weak_ptr<UploadQueue> queue_;
  std::string taskId_, videoPath_, thumbnailPath_, remoteId_, taskDescription_;
  State state_ = State::Idle;
  double progress_ = 0;
  long long videoLength_ = 0;
};

using UploadTaskRef = std::shared_ptr<UploadTask>;

struct UploadCallbacks {
  std::function<void(double progress)> progress;
  std::function<void(const std::string& remoteId)> success;
  std::function<void(const std::string& message)> failure;
};

class UploadQueue : public std::enable_shared_from_this<UploadQueue> {
 public:
  // `storageHost` gives the storage's "host:port" and `token` its access token, read at each start.
  static std::shared_ptr<UploadQueue> open(std::filesystem::path file,
                                           std::function<std::string()> storageHost,
                                           std::function<std::string()> token);

  const std::vector<UploadTaskRef>& tasks() const { return tasks_; }
  UploadTaskRef createTask(const std::string& videoPath, const std::string& thumbnailPath);
  // Starts the upload. A task already uploading starts no second transfer: the callbacks join the
  // one under way. A finished task reports success with its remote id at once.
  void start(const UploadTaskRef& task, UploadCallbacks callbacks);
  // Removing a task gives up its upload: an upload under way reports to nobody and changes nothing.
  bool remove(const UploadTaskRef& task);
  void removeAll();

  const std::filesystem::path& file() const { return file_; }
  // Where an unreadable list was moved when the queue opened.
  const std::optional<std::filesystem::path>& setAside() const { return setAside_; }
  // Saves the list now; false when the write failed.
  bool save();

 private:
  UploadQueue() = default;
  void load();
  void finish(const std::string& taskId, bool ok, const std::string& remoteIdOrMessage);
  UploadTaskRef find(const std::string& taskId) const;

  std::filesystem::path file_;
  std::function<std::string()> host_, token_;
  std::vector<UploadTaskRef> tasks_;
  // Callbacks of the uploads under way, by task id.
  std::vector<std::pair<std::string, UploadCallbacks>> waiting_;
  std::optional<std::filesystem::path> setAside_;
  long long nextId_ = 1;
};

}  // namespace services
