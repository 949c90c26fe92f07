#pragma once
// The HTTP client: requests go out through a transport (libcurl by default, a scripted one in tests)
// and complete exactly once on the main run loop with (error, bytes). Bytes come only with a 2xx
// status; anything else (transport failure, time-out, other status) gives an error and no bytes.
// Fields keep the order the caller built them in. Send from the main thread; the transfer itself runs
// elsewhere and app code never sees that thread: the completion, the progress callback and all they
// capture are only ever run and let go on the main thread (only a reader on arrival, which a request
// may carry for plain data, runs on the transfer's thread: see Request::readOnArrival). A request
// still out when its main loop goes never completes; the loop lets go of its completion as it goes.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/MemoryBudget.h"

namespace net {

using Fields = std::vector<std::pair<std::string, std::string>>;

struct FilePart {
  std::string name;         // the form field's name
  std::string filename;     // as sent in the part's header
  std::string contentType;  // e.g. "image/jpeg"
  std::string bytes;
  // When set, the part is this file, read by the transfer as the body goes out (`bytes` is unused):
  // a large file is neither held in memory nor read on the caller's thread. A file that cannot be
  // read then fails the request.
  std::string path = {};
  bool operator==(const FilePart&) const = default;
};

enum class Method { Get, Post };
// How the fields travel: in the query string (GET), as an x-www-form-urlencoded body, or as
// multipart/form-data (fields first, then the file parts).
enum class Encoding { Query, Form, Multipart };

// What a reply carries. Each kind has a bound on its size, counted on the bytes as they arrive after
// any decompression: a reply past it fails as any failed transfer does, so a small compressed body
// cannot grow to gigabytes in memory.
enum class ReplyKind { Api, Picture, Video };
// A list or other API reply: 8 MiB (a page of a list is tens of kilobytes). A picture: 24 MiB (a
// phone camera's JPEG is a few). A video fetched whole: 512 MiB.
long long maxReplyBytes(ReplyKind kind);
// What a reply may hold before it takes from its request's budget: a cover or an avatar, so that
// the pictures of a screen never wait for each other.
inline constexpr size_t kFreeReplyBytes = 256 << 10;

struct Request {
  Method method = Method::Get;
  Encoding encoding = Encoding::Query;
  std::string url;  // as the caller gave it, without the fields
  Fields fields;
  std::vector<FilePart> files;
  // A transfer that moves no bytes for this long fails.
  double timeoutSeconds = 60;
  ReplyKind kind = ReplyKind::Api;
  // A budget that the replies of many requests share (pictures being loaded): what a reply holds past
  // its first kFreeReplyBytes is taken from it as the bytes arrive, and given back when the transfer
  // ends; a reply that finds the budget spent fails as one past its kind's bound does. Without one,
  // only that bound holds.
  std::shared_ptr<base::MemoryBudget> budget;
  // Bytes of the body sent so far and in all. The transport calls it from any thread while the body
  // goes out; HttpClient::send hands it to the main loop, never after the completion.
  std::function<void(long long sent, long long total)> uploadProgress;
  // Work on a successful reply's bytes that need not wait for the main thread (reading a list's
  // items into models): called once, on the transfer's thread, with the bytes of a 2xx reply, before
  // the completion is posted to the main loop; not called for a failure. It hands what it makes to
  // the completion through what both capture. Unlike the completion it is run and let go on the
  // transfer's thread, so it captures only plain data, never a screen or a view.
  std::function<void(const std::string& body)> readOnArrival;

  // The address the request goes to: for GET, the url with the fields percent-encoded as its query.
  std::string address() const;
  // The x-www-form-urlencoded text of the fields ("a=1&b=%E4%BD%A0"): UTF-8 bytes percent-encoded,
  // only unreserved characters left as they are.
  std::string formBody() const;
  // The value of the first field named `key`, if any.
  std::optional<std::string> field(const std::string& key) const;
};

// What a transport saw: a status (0 when no response came back), the body, and a failure text
// when the transfer itself failed.
struct Response {
  int status = 0;
  std::string body;
  std::string failure;  // empty when a response arrived
};

struct Error {
  int status = 0;       // the HTTP status, 0 when no response came back
  std::string message;  // for logs only
};

// Runs on the main loop, exactly once. `data` is set only on a 2xx status; `error` only without it.
using Completion = std::function<void(const Error* error, const std::optional<std::string>& data)>;
// The same, for a caller that keeps the bytes (a picture's decode): they are its own, moved in.
using BodyCompletion = std::function<void(const Error* error, std::optional<std::string> data)>;

class Transport {
 public:
  using Done = std::function<void(Response)>;
  virtual ~Transport() = default;
  // Starts the request; `done` is called once, from any thread, when it ends.
  virtual void start(const Request& request, Done done) = 0;
};

class HttpClient {
 public:
  static void send(Request request, Completion completion);
  // As send, with the reply's bytes handed to the completion to keep, never copied.
  static void sendTakingBody(Request request, BodyCompletion completion);
  // `readOnArrival`: see Request::readOnArrival.
  static void get(const std::string& url, const Fields& fields, Completion completion,
                  std::function<void(const std::string& body)> readOnArrival = nullptr);
  static void postForm(const std::string& url, const Fields& fields, Completion completion,
                       std::function<void(const std::string& body)> readOnArrival = nullptr);
  static void postMultipart(const std::string& url, const Fields& fields, std::vector<FilePart> files,
                            Completion completion);

  // The transport in force for the whole process. setTransport(nullptr) and resetTransport() go back
  // to the libcurl transport; tests install a ScriptedTransport and reset it when they end.
  static std::shared_ptr<Transport> transport();
  static void setTransport(std::shared_ptr<Transport> transport);
  static void resetTransport() { setTransport(nullptr); }
};

// Percent-encodes UTF-8 text, leaving only RFC 3986 unreserved characters as they are.
std::string percentEncode(const std::string& text);

}  // namespace net
