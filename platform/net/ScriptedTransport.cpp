/*
 * Records each started request with its done callback and answers one only when a test calls
 * respond, fail or progress. Each of these runs the main loop until idle, so what the answer posts
 * there has run on return. An entry counts as pending while its callback is set, and finish clears
 * it, so each request is answered at most once.
 */
#include "platform/net/ScriptedTransport.h"

#include "platform/base/RunLoop.h"

namespace net {

void ScriptedTransport::start(const Request& request, Done done) {
  entries_.push_back({request, std::move(done)});
}

std::vector<size_t> ScriptedTransport::pending() const {
  std::vector<size_t> out;
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].done) out.push_back(i);
  }
  return out;
}

// Scans from the end so the newest match wins, while findPending scans from the front for the
// oldest unanswered one.
std::optional<size_t> ScriptedTransport::find(std::string_view urlPart) const {
  for (size_t i = entries_.size(); i-- > 0;) {
    if (entries_[i].request.url.find(urlPart) != std::string::npos) return i;
  }
  return std::nullopt;
}

std::optional<size_t> ScriptedTransport::findPending(std::string_view urlPart) const {
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].done && entries_[i].request.url.find(urlPart) != std::string::npos) return i;
  }
  return std::nullopt;
}

bool ScriptedTransport::finish(size_t i, Response response) {
  if (!isPending(i)) return false;
  // The callback is taken out and nulled before it runs, so a respond made from inside it sees the
  // entry as answered and returns false.
  Done done = std::move(entries_[i].done);
  entries_[i].done = nullptr;
  done(std::move(response));
  base::RunLoop::main().runUntilIdle();
  return true;
}

bool ScriptedTransport::respond(size_t i, int status, std::string body) {
  Response r;
  r.status = status;
  r.body = std::move(body);
  return finish(i, std::move(r));
}

bool ScriptedTransport::progress(size_t i, long long sent, long long total) {
  if (!isPending(i) || !entries_[i].request.uploadProgress) return false;
  entries_[i].request.uploadProgress(sent, total);
  base::RunLoop::main().runUntilIdle();
  return true;
}

bool ScriptedTransport::fail(size_t i, std::string message) {
  Response r;
  // An empty message still yields a failure text, so the response counts as failed rather than as
  // a status-0 reply.
  r.failure = message.empty() ? "offline" : std::move(message);
  return finish(i, std::move(r));
}

bool ScriptedTransport::respondTo(std::string_view urlPart, int status, std::string body) {
  auto i = findPending(urlPart);
  // False when no pending request matches.
  return i && respond(*i, status, std::move(body));
}

}  // namespace net
