#include "platform/net/CurlTransport.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>

#include "platform/base/Log.h"

namespace net {

namespace {

using SteadyClock = std::chrono::steady_clock;

// libcurl is opened by the first transport's worker, not when the program starts: it and its TLS, name
// and directory libraries are a large part of a start, and the screens go on meanwhile.
struct CurlApi {
  decltype(&::curl_easy_cleanup) easy_cleanup;
  decltype(&::curl_easy_getinfo) easy_getinfo;
  decltype(&::curl_easy_init) easy_init;
  decltype(&::curl_easy_setopt) easy_setopt;
  decltype(&::curl_easy_strerror) easy_strerror;
  decltype(&::curl_global_init) global_init;
  decltype(&::curl_mime_addpart) mime_addpart;
  decltype(&::curl_mime_data) mime_data;
  decltype(&::curl_mime_filedata) mime_filedata;
  decltype(&::curl_mime_filename) mime_filename;
  decltype(&::curl_mime_free) mime_free;
  decltype(&::curl_mime_init) mime_init;
  decltype(&::curl_mime_name) mime_name;
  decltype(&::curl_mime_type) mime_type;
  decltype(&::curl_multi_add_handle) multi_add_handle;
  decltype(&::curl_multi_cleanup) multi_cleanup;
  decltype(&::curl_multi_info_read) multi_info_read;
  decltype(&::curl_multi_init) multi_init;
  decltype(&::curl_multi_perform) multi_perform;
  decltype(&::curl_multi_poll) multi_poll;
  decltype(&::curl_multi_remove_handle) multi_remove_handle;
  decltype(&::curl_multi_wakeup) multi_wakeup;
  decltype(&::curl_slist_append) slist_append;
  decltype(&::curl_slist_free_all) slist_free_all;
};

struct LoadedCurl {
  CurlApi api{};
  std::string error;  // empty when loaded
};

// The process's transport (CurlTransport::shared), never destroyed with the statics: see loadedCurl.
std::shared_ptr<CurlTransport>& sharedTransport() {
  static auto* transport = new std::shared_ptr<CurlTransport>();
  return *transport;
}

const LoadedCurl& loadedCurl() {
  static const LoadedCurl loaded = [] {
    LoadedCurl r;
    // The library's name is stable across its versions (ABI 4).
    void* handle = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      const char* why = dlerror();
      r.error = why ? why : "cannot open libcurl.so.4";
      return r;
    }
    bool all = true;
    auto get = [&](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(handle, name));
      if (!fn && all) r.error = std::string("libcurl.so.4 has no ") + name;
      all = all && fn;
    };
    get(r.api.global_init, "curl_global_init");
    get(r.api.easy_cleanup, "curl_easy_cleanup");
    get(r.api.easy_getinfo, "curl_easy_getinfo");
    get(r.api.easy_init, "curl_easy_init");
    get(r.api.easy_setopt, "curl_easy_setopt");
    get(r.api.easy_strerror, "curl_easy_strerror");
    get(r.api.mime_addpart, "curl_mime_addpart");
    get(r.api.mime_data, "curl_mime_data");
    get(r.api.mime_filedata, "curl_mime_filedata");
    get(r.api.mime_filename, "curl_mime_filename");
    get(r.api.mime_free, "curl_mime_free");
    get(r.api.mime_init, "curl_mime_init");
    get(r.api.mime_name, "curl_mime_name");
    get(r.api.mime_type, "curl_mime_type");
    get(r.api.multi_add_handle, "curl_multi_add_handle");
    get(r.api.multi_cleanup, "curl_multi_cleanup");
    get(r.api.multi_info_read, "curl_multi_info_read");
    get(r.api.multi_init, "curl_multi_init");
    get(r.api.multi_perform, "curl_multi_perform");
    get(r.api.multi_poll, "curl_multi_poll");
    get(r.api.multi_remove_handle, "curl_multi_remove_handle");
    get(r.api.multi_wakeup, "curl_multi_wakeup");
    get(r.api.slist_append, "curl_slist_append");
    get(r.api.slist_free_all, "curl_slist_free_all");
    if (all && r.api.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) r.error = "libcurl could not be set up";
    // Setting up registered the TLS library's own clean-up at exit; what is registered after it runs
    // before it. The process's transport ends its transfers and its thread then, while that library
    // still stands (the thread's state in it goes with the thread).
    if (r.error.empty()) std::atexit([] { sharedTransport().reset(); });
    return r;
  }();
  return loaded;
}

const CurlApi& curl() {
  return loadedCurl().api;
}

struct Transfer {
  Request request;
  Transport::Done done;
  CURL* easy = nullptr;
  curl_mime* mime = nullptr;
  curl_slist* headers = nullptr;
  std::string address;
  std::string formBody;  // curl reads it in place, so it lives as long as the transfer
  std::string received;
  long long maxBytes = 0;
  bool tooLarge = false;
  bool overBudget = false;
  size_t charged = 0;  // taken from the request's budget
  curl_off_t lastDown = 0, lastUp = 0;
  SteadyClock::time_point lastActivity;

  ~Transfer() {
    if (request.budget && charged) request.budget->give(charged);
    if (easy) curl().easy_cleanup(easy);
    if (mime) curl().mime_free(mime);
    if (headers) curl().slist_free_all(headers);
  }
};

// Counts what arrives after decompression and stops the transfer once it passes its kind's bound.
size_t onData(char* ptr, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  if (static_cast<long long>(t->received.size() + n) > t->maxBytes) {
    t->tooLarge = true;
    t->received.clear();
    t->received.shrink_to_fit();
    return 0;  // anything but n ends the transfer with a write error
  }
  if (t->request.budget && t->received.size() + n > t->received.capacity()) {
    // The room the reply grows to is taken before it is allocated: doubling, within its bound (and
    // within the part that is free while the reply fits there).
    const size_t needed = t->received.size() + n;
    size_t room = std::max(t->received.capacity() * 2, needed);
    if (needed <= kFreeReplyBytes) room = std::min(room, kFreeReplyBytes);
    room = std::min(room, static_cast<size_t>(t->maxBytes));
    const size_t owed = room > kFreeReplyBytes ? room - kFreeReplyBytes : 0;
    if (owed > t->charged) {
      if (!t->request.budget->tryTake(owed - t->charged)) {
        t->overBudget = true;
        t->received.clear();
        t->received.shrink_to_fit();
        return 0;
      }
      t->charged = owed;
    }
    t->received.reserve(room);
  }
  t->received.append(ptr, n);
  return n;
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
  t.easy = curl().easy_init();
  if (!t.easy) return false;
  CURL* e = t.easy;
  const Request& r = t.request;
  t.address = r.address();
  t.maxBytes = maxReplyBytes(r.kind);
  bool ok = true;
  auto set = [&](CURLcode c) { ok = ok && c == CURLE_OK; };
  set(curl().easy_setopt(e, CURLOPT_URL, t.address.c_str()));
  set(curl().easy_setopt(e, CURLOPT_NOSIGNAL, 1L));
  // Small requests go out at once, not after the server's delayed ACK (curl's default; kept explicit).
  set(curl().easy_setopt(e, CURLOPT_TCP_NODELAY, 1L));
  // Only web addresses, also after a redirect.
  set(curl().easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https"));
  set(curl().easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https"));
  set(curl().easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L));
  set(curl().easy_setopt(e, CURLOPT_MAXREDIRS, 10L));
  // Compressed replies are welcome: onData bounds what they grow to, and a declared length past the
  // bound is refused before anything arrives.
  set(curl().easy_setopt(e, CURLOPT_ACCEPT_ENCODING, ""));
  set(curl().easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.maxBytes)));
  set(curl().easy_setopt(e, CURLOPT_WRITEFUNCTION, onData));
  set(curl().easy_setopt(e, CURLOPT_WRITEDATA, &t));
  set(curl().easy_setopt(e, CURLOPT_NOPROGRESS, 0L));
  set(curl().easy_setopt(e, CURLOPT_XFERINFOFUNCTION, onProgress));
  set(curl().easy_setopt(e, CURLOPT_XFERINFODATA, &t));
  const long timeoutMs = static_cast<long>(r.timeoutSeconds * 1000);
  set(curl().easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs > 0 ? timeoutMs : 1L));
  // No "Expect: 100-continue" round trip before larger bodies.
  t.headers = curl().slist_append(nullptr, "Expect:");
  set(curl().easy_setopt(e, CURLOPT_HTTPHEADER, t.headers));

  if (r.method == Method::Get) {
    set(curl().easy_setopt(e, CURLOPT_HTTPGET, 1L));
  } else if (r.encoding == Encoding::Multipart) {
    t.mime = curl().mime_init(e);
    for (const auto& [key, value] : r.fields) {
      curl_mimepart* part = curl().mime_addpart(t.mime);
      set(curl().mime_name(part, key.c_str()));
      set(curl().mime_data(part, value.data(), value.size()));
    }
    for (const auto& f : r.files) {
      curl_mimepart* part = curl().mime_addpart(t.mime);
      set(curl().mime_name(part, f.name.c_str()));
      // The file's data first: it names the part after the file, which the given filename replaces.
      if (!f.path.empty()) {
        set(curl().mime_filedata(part, f.path.c_str()));
      } else {
        set(curl().mime_data(part, f.bytes.data(), f.bytes.size()));
      }
      set(curl().mime_filename(part, f.filename.c_str()));
      set(curl().mime_type(part, f.contentType.c_str()));
    }
    set(curl().easy_setopt(e, CURLOPT_MIMEPOST, t.mime));
  } else {
    // Query-encoded fields on a POST go in the body as well: there is no other place for them.
    t.formBody = r.formBody();
    set(curl().easy_setopt(e, CURLOPT_POST, 1L));
    set(curl().easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.formBody.size())));
    set(curl().easy_setopt(e, CURLOPT_POSTFIELDS, t.formBody.c_str()));
  }
  t.lastActivity = SteadyClock::now();
  return ok;
}

}  // namespace

struct CurlTransport::Impl {
  std::mutex mutex;
  std::deque<std::unique_ptr<Transfer>> incoming;
  bool stopping = false;
  CURLM* multi = nullptr;   // made by the worker; cleaned up by the destructor after the worker ends
  std::string unavailable;  // why every request fails at once (libcurl could not be loaded)
  std::thread worker;
  std::map<CURL*, std::unique_ptr<Transfer>> active;  // worker thread only

  bool load();
  void run();
  void finish(CURL* easy, Response response);
  void failWaiting(const std::string& why);
};

void CurlTransport::Impl::finish(CURL* easy, Response response) {
  auto it = active.find(easy);
  if (it == active.end()) return;
  std::unique_ptr<Transfer> t = std::move(it->second);
  active.erase(it);
  curl().multi_remove_handle(multi, easy);
  auto done = std::move(t->done);
  t.reset();
  done(std::move(response));
}

void CurlTransport::Impl::failWaiting(const std::string& why) {
  std::deque<std::unique_ptr<Transfer>> rest;
  {
    std::lock_guard lock(mutex);
    rest.swap(incoming);
  }
  for (auto& t : rest) {
    auto done = std::move(t->done);
    t.reset();
    done(failureResponse(why));
  }
}

// Worker thread: opens libcurl. Requests made meanwhile wait in `incoming`; without libcurl they and
// every later one fail.
bool CurlTransport::Impl::load() {
  const LoadedCurl& lib = loadedCurl();
  CURLM* m = lib.error.empty() ? curl().multi_init() : nullptr;
  std::string why;
  if (!m) {
    why = "no HTTP library: " + (lib.error.empty() ? std::string("libcurl could not be set up") : lib.error);
    base::logError(why);
  }
  {
    std::lock_guard lock(mutex);
    multi = m;
    unavailable = why;
  }
  if (!m) failWaiting(why);
  return m != nullptr;
}

void CurlTransport::Impl::run() {
  if (!load()) return;
  while (true) {
    std::deque<std::unique_ptr<Transfer>> fresh;
    {
      std::lock_guard lock(mutex);
      if (stopping) break;
      fresh.swap(incoming);
    }
    for (auto& t : fresh) {
      if (!prepare(*t) || curl().multi_add_handle(multi, t->easy) != CURLM_OK) {
        auto done = std::move(t->done);
        t.reset();
        done(failureResponse("the request could not be set up"));
        continue;
      }
      CURL* easy = t->easy;
      active.emplace(easy, std::move(t));
    }

    int running = 0;
    curl().multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl().multi_info_read(multi, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      CURL* easy = msg->easy_handle;
      const CURLcode result = msg->data.result;
      auto it = active.find(easy);
      if (it == active.end()) continue;
      Response response;
      if (it->second->tooLarge) {
        response.failure = "the reply is larger than " + std::to_string(it->second->maxBytes) + " bytes";
      } else if (it->second->overBudget) {
        response.failure = "the replies under way hold the whole memory budget";
      } else if (result != CURLE_OK) {
        response.failure = curl().easy_strerror(result);
      } else {
        long status = 0;
        curl().easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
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

    curl().multi_poll(multi, nullptr, 0, active.empty() ? 1000 : 50, nullptr);
  }

  // Stopping: everything still under way or waiting ends with a failure.
  while (!active.empty()) finish(active.begin()->first, failureResponse("the request was cancelled"));
  failWaiting("the request was cancelled");
}

// libcurl and its TLS, name and directory libraries take long to load: the worker opens them, so that
// making the transport (and handing it the first requests) does not wait for that.
CurlTransport::CurlTransport() : impl_(std::make_unique<Impl>()) {
  impl_->worker = std::thread([impl = impl_.get()] { impl->run(); });
}

CurlTransport::~CurlTransport() {
  CURLM* multi = nullptr;
  {
    std::lock_guard lock(impl_->mutex);
    impl_->stopping = true;
    multi = impl_->multi;
  }
  // A worker still loading libcurl sees `stopping` once it has.
  if (multi) curl().multi_wakeup(multi);
  if (impl_->worker.joinable()) impl_->worker.join();
  if (impl_->multi) curl().multi_cleanup(impl_->multi);
}

bool CurlTransport::load() {
  return loadedCurl().error.empty();
}

void CurlTransport::start(const Request& request, Done done) {
  auto t = std::make_unique<Transfer>();
  t->request = request;
  t->done = std::move(done);
  std::string refused;
  CURLM* multi = nullptr;
  {
    std::lock_guard lock(impl_->mutex);
    if (impl_->stopping) {
      refused = "the request was cancelled";
    } else if (!impl_->unavailable.empty()) {
      refused = impl_->unavailable;
    } else {
      impl_->incoming.push_back(std::move(t));
      multi = impl_->multi;  // none yet: the worker takes what waits once it has loaded libcurl
    }
  }
  if (t) {
    auto d = std::move(t->done);
    d(failureResponse(refused));
    return;
  }
  if (multi) curl().multi_wakeup(multi);
}

std::shared_ptr<CurlTransport> CurlTransport::shared() {
  static std::once_flag made;
  std::call_once(made, [] { sharedTransport() = std::make_shared<CurlTransport>(); });
  return sharedTransport();
}

}  // namespace net
