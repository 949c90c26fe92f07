#include "platform/net/HttpClient.h"

#include <atomic>
#include <mutex>

#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/net/CurlTransport.h"

namespace net {

std::string percentEncode(const std::string& text) {
  // Only unreserved characters stay as they are; every other byte becomes %XX (upper-case hex).
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string s;
  s.reserve(text.size());
  for (const unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      s += static_cast<char>(c);
    } else {
      s += '%';
      s += kHex[c >> 4];
      s += kHex[c & 15];
    }
  }
  return s;
}

long long maxReplyBytes(ReplyKind kind) {
  switch (kind) {
    case ReplyKind::Picture:
      return 24ll << 20;
    case ReplyKind::Video:
      return 512ll << 20;
    case ReplyKind::Api:
      break;
  }
  return 8ll << 20;
}

std::string Request::formBody() const {
  std::string body;
  for (const auto& [key, value] : fields) {
    if (!body.empty()) body += '&';
    body += percentEncode(key);
    body += '=';
    body += percentEncode(value);
  }
  return body;
}

std::string Request::address() const {
  if (encoding != Encoding::Query || fields.empty()) return url;
  std::string query = formBody();
  const char sep = url.find('?') == std::string::npos ? '?' : '&';
  return url + sep + query;
}

std::optional<std::string> Request::field(const std::string& key) const {
  for (const auto& [k, v] : fields) {
    if (k == key) return v;
  }
  return std::nullopt;
}

namespace {

std::mutex& transportMutex() {
  static std::mutex m;
  return m;
}

std::shared_ptr<Transport>& transportSlot() {
  static std::shared_ptr<Transport> t;
  return t;
}

// Only the path: queries can carry a phone number and a password.
std::string pathForLog(const std::string& url) {
  return url.substr(0, url.find('?'));
}

}  // namespace

std::shared_ptr<Transport> HttpClient::transport() {
  std::lock_guard lock(transportMutex());
  auto& slot = transportSlot();
  if (!slot) return CurlTransport::shared();
  return slot;
}

void HttpClient::setTransport(std::shared_ptr<Transport> transport) {
  std::lock_guard lock(transportMutex());
  transportSlot() = std::move(transport);
}

namespace {

// What the caller handed over: the completion and the progress callback, with whatever they capture
// (a screen, its views). Only the main loop owns it (RunLoop::hold), so it is let go on the main
// thread whether the reply comes, never comes, or comes after the loop has gone.
struct Pending {
  BodyCompletion completion;
  std::function<void(long long, long long)> progress;
  std::string path;
  base::RunLoop* loop = nullptr;  // the loop holding it; used only on that loop's thread
  uint64_t id = 0;
};

// A response whose bytes go to the completion: it arrived, with a 2xx status.
bool succeeded(const Response& response) {
  return response.failure.empty() && response.status >= 200 && response.status < 300;
}

// The transport's side of one request: it sees the pending request only weakly and never locks it off
// the main thread, so nothing the caller captured can be destroyed on the transport's thread.
struct Ticket {
  std::weak_ptr<Pending> pending;
  std::shared_ptr<base::RunLoop::Inbox> inbox;
  std::atomic<bool> finished{false};

  // On the main loop: the loop lets go of the request, and the completion runs (unless `response` is
  // empty: a transport that dropped the request without an answer).
  static void complete(const std::weak_ptr<Pending>& weak, std::optional<Response>& response) {
    auto pending = weak.lock();
    if (!pending) return;
    pending->loop->release(pending->id);
    auto completion = std::move(pending->completion);
    pending->completion = nullptr;
    pending->progress = nullptr;
    if (!completion || !response) return;
    if (succeeded(*response)) {
      // The body is handed over, not copied: a reply may be megabytes.
      completion(nullptr, std::optional<std::string>(std::move(response->body)));
      return;
    }
    Error error;
    error.status = response->failure.empty() ? response->status : 0;
    error.message =
        response->failure.empty() ? "HTTP status " + std::to_string(response->status) : response->failure;
    base::logDebug("request to " + pending->path + " failed: " + error.message);
    completion(&error, std::nullopt);
  }

  // Whether this is the request's first end: a transport that answers twice is ignored.
  bool claim() { return !finished.exchange(true); }
  void post(std::optional<Response> response) {
    inbox->post([weak = pending, response = std::move(response)]() mutable { complete(weak, response); });
  }
  void finish(std::optional<Response> response) {
    if (claim()) post(std::move(response));
  }

  ~Ticket() { finish(std::nullopt); }
};

}  // namespace

void HttpClient::send(Request request, Completion completion) {
  BodyCompletion taking;
  if (completion)
    taking = [completion = std::move(completion)](const Error* error, std::optional<std::string> data) {
      completion(error, data);
    };
  sendTakingBody(std::move(request), std::move(taking));
}

void HttpClient::sendTakingBody(Request request, BodyCompletion completion) {
  base::RunLoop& loop = base::RunLoop::main();
  auto pending = std::make_shared<Pending>();
  pending->completion = std::move(completion);
  pending->progress = std::move(request.uploadProgress);
  pending->path = pathForLog(request.url);
  pending->loop = &loop;
  pending->id = loop.hold(pending);
  auto ticket = std::make_shared<Ticket>();
  ticket->pending = pending;
  ticket->inbox = loop.inbox();

  auto done = [ticket, read = std::move(request.readOnArrival)](Response response) {
    if (!ticket->claim()) return;
    if (read && succeeded(response)) read(response.body);
    ticket->post(std::move(response));
  };
  request.readOnArrival = nullptr;
  if (pending->progress) {
    request.uploadProgress = [ticket](long long sent, long long total) {
      if (ticket->finished) return;
      ticket->inbox->post([weak = ticket->pending, sent, total] {
        auto p = weak.lock();
        // Progress that was posted before the end but runs after it is stale.
        if (!p || !p->completion || !p->progress) return;
        auto progress = p->progress;
        progress(sent, total);
      });
    };
  }
  pending.reset();
  transport()->start(request, std::move(done));
}

void HttpClient::get(const std::string& url, const Fields& fields, Completion completion,
                     std::function<void(const std::string& body)> readOnArrival) {
  Request r;
  r.method = Method::Get;
  r.encoding = Encoding::Query;
  r.url = url;
  r.fields = fields;
  r.readOnArrival = std::move(readOnArrival);
  send(std::move(r), std::move(completion));
}

void HttpClient::postForm(const std::string& url, const Fields& fields, Completion completion,
                          std::function<void(const std::string& body)> readOnArrival) {
  Request r;
  r.method = Method::Post;
  r.encoding = Encoding::Form;
  r.url = url;
  r.fields = fields;
  r.readOnArrival = std::move(readOnArrival);
  send(std::move(r), std::move(completion));
}

void HttpClient::postMultipart(const std::string& url, const Fields& fields, std::vector<FilePart> files,
                               Completion completion) {
  Request r;
  r.method = Method::Post;
  r.encoding = Encoding::Multipart;
  r.url = url;
  r.fields = fields;
  r.files = std::move(files);
  send(std::move(r), std::move(completion));
}

}  // namespace net
