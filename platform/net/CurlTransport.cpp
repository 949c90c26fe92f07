#include "platform/net/CurlTransport.h"

#include <curl/curl.h>

#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace net {

namespace {

using SteadyClock = std::chrono::steady_clock;

struct Transfer {
  Request request;
  Transport::Done done;
  CURL* easy = nullptr;
  curl_mime* mime = nullptr;
  curl_slist* headers = nullptr;
  std::string address;
  std::string formBody;  // curl reads it in place, so it lives as long as the transfer
  std::string received;
  curl_off_t lastDown = 0, lastUp = 0;
  SteadyClock::time_point lastActivity;

  ~Transfer() {
    if (easy) curl_easy_cleanup(easy);
    if (mime) curl_mime_free(mime);
    if (headers) curl_slist_free_all(headers);
  }
};

size_t onData(char* ptr, size_t size, size_t count, void* user) {
  static_cast<Transfer*>(user)->received.append(ptr, size * count);
  return size * count;
}

int onProgress(void* user, curl_off_t, curl_off_t dlnow, curl_off_t ultotal, curl_off_t ulnow) {
  auto* t = static_cast<Transfer*>(user);
  if (ulnow != t->lastUp && ultotal > 0 && t->request.uploadProgress)
    t->request.uploadProgress(ulnow, ultotal);
  if (dlnow != t->lastDown || ulnow != t->lastUp) {
    t->lastDown = dlnow;
    t->lastUp = ulnow;
    t->lastActivity = SteadyClock::now();
  }
  return 0;
}

Response failureResponse(std::string text) {
  Response r;
  r.failure = std::move(text);
  return r;
}

// Sets up the easy handle; false when curl refuses an option (the transfer then fails at once).
bool prepare(Transfer& t) {
  t.easy = curl_easy_init();
  if (!t.easy) return false;
  CURL* e = t.easy;
  const Request& r = t.request;
  t.address = r.address();
  bool ok = true;
  auto set = [&](CURLcode c) { ok = ok && c == CURLE_OK; };
  set(curl_easy_setopt(e, CURLOPT_URL, t.address.c_str()));
  set(curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L));
  // Small requests go out at once, not after the server's delayed ACK (curl's default; kept explicit).
  set(curl_easy_setopt(e, CURLOPT_TCP_NODELAY, 1L));
  // Only web addresses, also after a redirect.
  set(curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https"));
  set(curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https"));
  set(curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L));
  set(curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L));
  set(curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, ""));
  set(curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onData));
  set(curl_easy_setopt(e, CURLOPT_WRITEDATA, &t));
  set(curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L));
  set(curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, onProgress));
  set(curl_easy_setopt(e, CURLOPT_XFERINFODATA, &t));
  const long timeoutMs = static_cast<long>(r.timeoutSeconds * 1000);
  set(curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs > 0 ? timeoutMs : 1L));
  // No "Expect: 100-continue" round trip before larger bodies.
  t.headers = curl_slist_append(nullptr, "Expect:");
  set(curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers));

  if (r.method == Method::Get) {
    set(curl_easy_setopt(e, CURLOPT_HTTPGET, 1L));
  } else if (r.encoding == Encoding::Multipart) {
    t.mime = curl_mime_init(e);
    for (const auto& [key, value] : r.fields) {
      curl_mimepart* part = curl_mime_addpart(t.mime);
      set(curl_mime_name(part, key.c_str()));
      set(curl_mime_data(part, value.data(), value.size()));
    }
    for (const auto& f : r.files) {
      curl_mimepart* part = curl_mime_addpart(t.mime);
      set(curl_mime_name(part, f.name.c_str()));
      set(curl_mime_filename(part, f.filename.c_str()));
      set(curl_mime_type(part, f.contentType.c_str()));
      set(curl_mime_data(part, f.bytes.data(), f.bytes.size()));
    }
    set(curl_easy_setopt(e, CURLOPT_MIMEPOST, t.mime));
  } else {
    // Query-encoded fields on a POST go in the body as well: there is no other place for them.
    t.formBody = r.formBody();
    set(curl_easy_setopt(e, CURLOPT_POST, 1L));
    set(curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.formBody.size())));
    set(curl_easy_setopt(e, CURLOPT_POSTFIELDS, t.formBody.c_str()));
  }
  t.lastActivity = SteadyClock::now();
  return ok;
}

}  // namespace

struct CurlTransport::Impl {
  std::mutex mutex;
  std::deque<std::unique_ptr<Transfer>> incoming;
  bool stopping = false;
  CURLM* multi = nullptr;
  std::thread worker;
  std::map<CURL*, std::unique_ptr<Transfer>> active;  // worker thread only

  void run();
  void finish(CURL* easy, Response response);
};

void CurlTransport::Impl::finish(CURL* easy, Response response) {
  auto it = active.find(easy);
  if (it == active.end()) return;
  std::unique_ptr<Transfer> t = std::move(it->second);
  active.erase(it);
  curl_multi_remove_handle(multi, easy);
  auto done = std::move(t->done);
  t.reset();
  done(std::move(response));
}

void CurlTransport::Impl::run() {
  while (true) {
    std::deque<std::unique_ptr<Transfer>> fresh;
    {
      std::lock_guard lock(mutex);
      if (stopping) break;
      fresh.swap(incoming);
    }
    for (auto& t : fresh) {
      if (!prepare(*t) || curl_multi_add_handle(multi, t->easy) != CURLM_OK) {
        auto done = std::move(t->done);
        t.reset();
        done(failureResponse("the request could not be set up"));
        continue;
      }
      CURL* easy = t->easy;
      active.emplace(easy, std::move(t));
    }

    int running = 0;
    curl_multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      CURL* easy = msg->easy_handle;
      const CURLcode result = msg->data.result;
      auto it = active.find(easy);
      if (it == active.end()) continue;
      Response response;
      if (result != CURLE_OK) {
        response.failure = curl_easy_strerror(result);
      } else {
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        response.status = static_cast<int>(status);
        response.body = std::move(it->second->received);
      }
      finish(easy, std::move(response));
    }

    // Transfers that moved no bytes for their time-out fail.
    const auto now = SteadyClock::now();
    std::vector<CURL*> stalled;
    for (auto& [easy, t] : active) {
      const std::chrono::duration<double> idle = now - t->lastActivity;
      if (idle.count() >= t->request.timeoutSeconds) stalled.push_back(easy);
    }
    for (CURL* easy : stalled) finish(easy, failureResponse("the request timed out"));

    curl_multi_poll(multi, nullptr, 0, active.empty() ? 1000 : 50, nullptr);
  }

  // Stopping: everything still under way or waiting ends with a failure.
  while (!active.empty()) finish(active.begin()->first, failureResponse("the request was cancelled"));
  std::deque<std::unique_ptr<Transfer>> rest;
  {
    std::lock_guard lock(mutex);
    rest.swap(incoming);
  }
  for (auto& t : rest) {
    auto done = std::move(t->done);
    t.reset();
    done(failureResponse("the request was cancelled"));
  }
}

CurlTransport::CurlTransport() : impl_(std::make_unique<Impl>()) {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  impl_->multi = curl_multi_init();
  impl_->worker = std::thread([impl = impl_.get()] { impl->run(); });
}

CurlTransport::~CurlTransport() {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->stopping = true;
  }
  curl_multi_wakeup(impl_->multi);
  if (impl_->worker.joinable()) impl_->worker.join();
  curl_multi_cleanup(impl_->multi);
}

void CurlTransport::start(const Request& request, Done done) {
  auto t = std::make_unique<Transfer>();
  t->request = request;
  t->done = std::move(done);
  {
    std::lock_guard lock(impl_->mutex);
    if (!impl_->stopping) {
      impl_->incoming.push_back(std::move(t));
    }
  }
  if (t) {
    auto d = std::move(t->done);
    d(failureResponse("the request was cancelled"));
    return;
  }
  curl_multi_wakeup(impl_->multi);
}

std::shared_ptr<CurlTransport> CurlTransport::shared() {
  static std::shared_ptr<CurlTransport> transport = std::make_shared<CurlTransport>();
  return transport;
}

}  // namespace net
