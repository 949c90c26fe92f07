#pragma once
// A transport for tests: it records every request and answers only when the test says so.
// Main thread only. Answering runs the main loop until idle, so the request's completion has run
// when respond()/fail() return.
//
//   auto server = std::make_shared<net::ScriptedTransport>();
//   net::HttpClient::setTransport(server);           // and resetTransport() at the end
//   ... the screen sends ...
//   EXPECT_EQ(server->lastRequest().field("page_no"), "1");
//   server->respondJson(server->last(), {{"status", 1}, {"video_list", base::Json::array()}});

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Value.h"
#include "platform/net/HttpClient.h"

namespace net {

class ScriptedTransport : public Transport {
 public:
  void start(const Request& request, Done done) override;

  // Every request seen so far, in order; indexes stay valid until clear().
  size_t count() const { return entries_.size(); }
  const Request& request(size_t i) const { return entries_.at(i).request; }
  const Request& lastRequest() const { return entries_.at(entries_.size() - 1).request; }
  size_t last() const { return entries_.empty() ? 0 : entries_.size() - 1; }
  bool isPending(size_t i) const { return i < entries_.size() && entries_[i].done != nullptr; }
  // Indexes of the requests not answered yet, oldest first.
  std::vector<size_t> pending() const;
  // The newest request whose url contains `urlPart`, if any.
  std::optional<size_t> find(std::string_view urlPart) const;
  // The oldest unanswered request whose url contains `urlPart`, if any.
  std::optional<size_t> findPending(std::string_view urlPart) const;

  // Answers request i with a status and body. False when i is unknown or already answered.
  bool respond(size_t i, int status, std::string body);
  bool respondJson(size_t i, const base::Json& body, int status = 200) {
    return respond(i, status, body.dump());
  }
  // Reports upload progress of request i (when it asked for it) and runs the loop until idle.
  bool progress(size_t i, long long sent, long long total);
  // Ends request i without a response (as a refused connection or a time-out does).
  bool fail(size_t i, std::string message = "offline");
  // Answers the oldest unanswered request whose url contains `urlPart`.
  bool respondTo(std::string_view urlPart, int status, std::string body);
  bool respondJsonTo(std::string_view urlPart, const base::Json& body) {
    return respondTo(urlPart, 200, body.dump());
  }

  // Forgets every request; those still pending never complete.
  void clear() { entries_.clear(); }

 private:
  struct Entry {
    Request request;
    Done done;
  };
  bool finish(size_t i, Response response);
  std::vector<Entry> entries_;
};

}  // namespace net
