#pragma once
// The registration of a published video with the server (addVideo) belongs to its upload task, not to
// the publish screen that started it. The fields the screen chose are kept with the task (in the
// kit's task list, so they outlive the screen and the process); whoever sees the upload finished
// sends them: the upload's own completion, or the task list when it is next loaded. A task counts as
// published only once the server accepted its registration. Main thread only.

#include <functional>
#include <optional>
#include <string>

#include "platform/services/UploadQueue.h"
#include "src/net/Api.h"

namespace velmor {

class VideoRegistration {
 public:
  enum class State { None, Pending, Registered };
  using Reply = std::function<void(const RequestError* error, const std::optional<std::string>& data)>;

  static State state(const services::UploadTask& task);
  // Keeps what the registration sends with the task (replacing what it kept); the addresses are
  // formed from the upload's remote id when it is sent.
  static void prepare(services::UploadTask& task, const api::AddVideoFields& fields);
  // Sends the registration of a finished task that has one pending; while one is under way, `done`
  // waits for its answer instead of a second request. `done` runs with the reply, after the task's
  // state has followed it. False when there is nothing to send.
  static bool send(const services::UploadTaskRef& task, Reply done = nullptr);

  // The storage's addresses of an upload: never with the storage's own token (a secret), with the
  // user's `accessToken` when one is stored. "" without a remote id.
  static std::string videoAddress(const std::string& remoteId);
  static std::string coverAddress(const std::string& remoteId);
};

}  // namespace velmor
