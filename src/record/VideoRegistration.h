#pragma once
// The registration of a published video with the server (addVideo) belongs to its upload task, not to
// the publish screen that started it. The fields the screen chose are kept with the task (in the
// kit's task list, so they outlive the screen and the process); whoever sees the upload finished
// sends them: the upload's own completion, a row of the task list, the list when it loads, the app
// when it starts. Every one of them goes through send(), which reads the task's state: a video is
// registered once, never twice, and never for a task that was deleted. Main thread only.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/UploadQueue.h"
#include "src/net/Api.h"

namespace velmor {

class VideoRegistration {
 public:
  // Where a task's registration stands, saved with the task before anything else happens: Waiting
  // (kept, not sent yet), Sent (a request went out; whether the server took it is not known, or it
  // refused it), Registered (the server accepted it). It only moves forward. Waiting and Sent are both
  // owed: a Sent one is sent again, which the server takes as the same video.
  enum class State { None, Waiting, Sent, Registered };
  using Reply = std::function<void(const RequestError* error, const std::optional<std::string>& data)>;

  // Posted (object: the task) once the server accepted a task's registration, whoever sent it.
  static constexpr const char* kRegisteredNotification = "VideoRegistrationAccepted";

  static State state(const services::UploadTask& task);
  // Waiting or Sent: the task owes the server its registration.
  static bool isPending(const services::UploadTask& task);
  // A task that a delete would lose something of: its upload runs, or its registration is owed.
  static bool isBusy(const services::UploadTask& task);
  // Keeps what the registration sends with the task; the addresses are formed from the upload's remote
  // id when it is sent. `scratch` names the recorder's own files of the video, removed once it is
  // registered. A registered task, or one whose request is under way, keeps what it has (false).
  static bool prepare(services::UploadTask& task, const api::AddVideoFields& fields,
                      const std::vector<std::string>& scratch = {});
  // Sends the registration of a finished task of the kit's list that has one owed; while one is under
  // way, `done` waits for its answer instead of a second request. `done` runs with the reply, after
  // the task's state has followed it. False when there is nothing to send.
  static bool send(const services::UploadTaskRef& task, Reply done = nullptr);
  // Sends every owed registration of a finished upload in the kit's list (at start, and when the list
  // shows). `done` runs after each answer.
  static void sendPending(const Reply& done = nullptr);
  // Whether a request for the task is waiting for its answer in this process.
  static bool isSending(const services::UploadTaskRef& task);

  // The storage's addresses of an upload: never with the storage's own token (a secret), with the
  // user's `accessToken` when one is stored. "" without a remote id.
  static std::string videoAddress(const std::string& remoteId);
  static std::string coverAddress(const std::string& remoteId);
};

}  // namespace velmor
