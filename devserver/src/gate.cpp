/*
 * Serves HTTP connections for httplib through one poll loop thread and a pool of worker threads,
 * so a slow or silent client holds a worker only while its request runs. process_and_close_socket
 * hands each accepted socket to the loop through inbox. The loop buffers input until a whole
 * request head arrives, checks its framing, and either answers errors itself or queues the
 * connection in work. A worker runs httplib's process_request over a ConnStream, then returns the
 * connection for its next request, lingers, or closes it. inbox, work, busy and stopping share one
 * mutex; waiting belongs to the loop alone.
 */
#include "gate.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

namespace devserver {
namespace {

using Clock = std::chrono::steady_clock;

constexpr double kOpSeconds = 5;      // one read or write waits at most this long
constexpr double kLingerSeconds = 2;  // after an answer that closes, unread input is drained this long
// A body of known length gets kBodyBaseSeconds plus length divided by this rate: a 1 MiB body is
// allowed 10 + 4 = 14 seconds.
constexpr double kBodyBytesPerSecond = 256 * 1024;  // the slowest body upload a worker waits for
constexpr double kBodyBaseSeconds = 10;
// A chunked body has no declared length, so it gets this fixed allowance instead.
constexpr double kChunkedSeconds = 60;
constexpr std::size_t kReadChunk = 16 * 1024;

// Converts fractional seconds to the steady clock's own duration type.
Clock::time_point after(Clock::time_point t, double seconds) {
  return t + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// These are the reason phrases for the statuses the gate answers itself; any other status gets
// "Error".
const char* reason(int status) {
  switch (status) {
    case 400:
      return "Bad Request";
    case 408:
      return "Request Timeout";
    case 413:
      return "Payload Too Large";
    case 414:
      return "URI Too Long";
    case 431:
      return "Request Header Fields Too Large";
    default:
      return "Error";
  }
}

// Sockets are non-blocking so recv and send never stall a thread; every wait goes through poll
// with a deadline.
void setNonBlocking(int fd) {
  const int flags = fcntl(fd, F_GETFL, 0);
  if (flags >= 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

// Waits until `fd` is ready for `events` or `deadline` passes.
bool waitReady(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // Milliseconds are truncated, so less than 1 ms left counts as expired.
    if (left <= 0) return false;
    pollfd p{fd, events, 0};
    // Polls in slices of at most one second so the deadline is re-checked; EINTR loops, while
    // other errors give false.
    const int r = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 1000)));
    if (r > 0) return true;
    if (r < 0 && errno != EINTR) return false;
  }
}

struct Conn {
  int fd = -1;
  std::string buf;  // received and not yet handed to httplib
  Clock::time_point deadline;
  bool closing = false;  // answered; input is drained until the client closes or the deadline
  // The number of requests already completed on this connection; it drives the per-connection
  // request cap and the kept-alive deadline rule.
  std::size_t served = 0;
  // Set by checkFraming: the declared body length, -1 for a chunked body, or 0.
  long long bodyLength = 0;
};

// One request's view of a connection for httplib: first the bytes the gate already read, then the
// socket, each wait bounded by the operation timeout and the request's own deadline.
class ConnStream final : public httplib::Stream {
 public:
  ConnStream(int fd, std::string pending, Clock::time_point readDeadline)
      : fd_(fd), in_(std::move(pending)), readDeadline_(readDeadline) {}

  // Bytes still in the pending buffer make the stream readable without polling.
  bool is_readable() const override { return pos_ < in_.size() || waitReady(fd_, POLLIN, readLimit()); }
  bool is_writable() const override { return waitReady(fd_, POLLOUT, after(Clock::now(), kOpSeconds)); }

  ssize_t read(char* ptr, size_t size) override {
    // Once the pending bytes are used up, the buffer is refilled by one recv of up to kReadChunk
    // bytes. The result is 0 when the peer closed, and -1 on a timeout or socket error.
    if (pos_ >= in_.size()) {
      in_.clear();
      pos_ = 0;
      for (;;) {
        if (!waitReady(fd_, POLLIN, readLimit())) return -1;
        char chunk[kReadChunk];
        const ssize_t n = ::recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
        if (n > 0) {
          in_.assign(chunk, static_cast<std::size_t>(n));
          break;
        }
        if (n == 0) return 0;
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return -1;
      }
    }
    const std::size_t n = std::min(size, in_.size() - pos_);
    std::memcpy(ptr, in_.data() + pos_, n);
    pos_ += n;
    return static_cast<ssize_t>(n);
  }

  ssize_t write(const char* ptr, size_t size) override {
    // Keeps the first 2048 bytes of output so status() and saysClose() can inspect the response
    // head.
    if (head_.size() < 2048) head_.append(ptr, std::min(size, 2048 - head_.size()));
    for (;;) {
      if (!is_writable()) return -1;
      const ssize_t n = ::send(fd_, ptr, size, MSG_DONTWAIT | MSG_NOSIGNAL);
      // A partial send returns its count as is; only EAGAIN, EWOULDBLOCK and EINTR lead to another
      // wait.
      if (n >= 0) return n;
      if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return -1;
    }
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override { address(true, ip, port); }
  void get_local_ip_and_port(std::string& ip, int& port) const override { address(false, ip, port); }
  socket_t socket() const override { return fd_; }

  // These are the bytes read past this request, such as a pipelined next request, which serveOne
  // keeps for the loop.
  std::string unread() const { return in_.substr(pos_); }

  // The status of the final response written (after any interim 100), and whether it closes.
  int status() const {
    std::string_view h = head_;
    // An interim "100 Continue" head is skipped so the code of the final head is read.
    if (h.rfind("HTTP/1.1 100", 0) == 0) {
      const auto end = h.find("\r\n\r\n");
      h = end == std::string_view::npos ? std::string_view() : h.substr(end + 4);
    }
    int code = 0;
    // The code sits at offsets 9 to 11 after "HTTP/1.1 ": "HTTP/1.1 404 Not Found" gives 404, and
    // a head shorter than 12 bytes gives 0.
    if (h.size() >= 12) std::from_chars(h.data() + 9, h.data() + 12, code);
    return code;
  }
  // The head is lowercased so header case does not matter; the leading CRLF keeps the match off
  // the status line.
  bool saysClose() const { return lower(head_).find("\r\nconnection: close") != std::string::npos; }

 private:
  // Each wait is capped both by the per-operation timeout and by the whole request's deadline,
  // whichever comes first.
  Clock::time_point readLimit() const { return std::min(after(Clock::now(), kOpSeconds), readDeadline_); }

  void address(bool remote, std::string& ip, int& port) const {
    sockaddr_storage a{};
    socklen_t len = sizeof a;
    auto* sa = reinterpret_cast<sockaddr*>(&a);
    // If the address lookup fails, ip and port are left unchanged; an unknown family yields an
    // empty ip.
    if ((remote ? getpeername(fd_, sa, &len) : getsockname(fd_, sa, &len)) != 0) return;
    char text[INET6_ADDRSTRLEN] = {};
    if (a.ss_family == AF_INET) {
      const auto* in = reinterpret_cast<sockaddr_in*>(&a);
      inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
      port = ntohs(in->sin_port);
    } else if (a.ss_family == AF_INET6) {
      const auto* in = reinterpret_cast<sockaddr_in6*>(&a);
      inet_ntop(AF_INET6, &in->sin6_addr, text, sizeof text);
      port = ntohs(in->sin6_port);
    }
    ip = text;
  }

  int fd_;
  std::string in_;
  std::size_t pos_ = 0;
  Clock::time_point readDeadline_;
  std::string head_;
};

}  // namespace

// Returns 0 when the head frames its body without ambiguity, otherwise the status to answer: 400
// for malformed or conflicting framing, or 413 for a declared length above maxBody.
int checkFraming(const std::string& head, std::size_t maxBody, long long& bodyLength, bool& addEmptyLength) {
  bodyLength = 0;
  addEmptyLength = false;
  std::string_view rest = head;
  const auto lineEnd = rest.find("\r\n");
  const std::string_view requestLine = rest.substr(0, lineEnd);
  rest = lineEnd == std::string_view::npos ? std::string_view() : rest.substr(lineEnd + 2);
  const std::string method(requestLine.substr(0, requestLine.find(' ')));

  std::optional<unsigned long long> length;
  bool chunked = false, hasEncoding = false;
  while (!rest.empty()) {
    const auto end = rest.find("\r\n");
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 2);
    const auto colon = line.find(':');
    // Folded or nameless lines make the framing ambiguous.
    if (colon == std::string_view::npos || colon == 0 || line.front() == ' ' || line.front() == '\t')
      return 400;
    const std::string name = lower(trimmed(line.substr(0, colon)));
    const std::string_view value = trimmed(line.substr(colon + 1));
    if (name == "content-length") {
      unsigned long long n = 0;
      // At most 19 digits always fit in unsigned long long, so from_chars cannot overflow here.
      if (value.empty() || value.size() > 19 ||
          !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 400;
      std::from_chars(value.data(), value.data() + value.size(), n);
      // A repeated Content-Length is accepted only with the same value: 5 and 5 pass, while 5 and
      // 6 give 400.
      if (length && *length != n) return 400;
      length = n;
    } else if (name == "transfer-encoding") {
      // Only one Transfer-Encoding header holding exactly "chunked" is accepted; a second header
      // or "gzip, chunked" gives 400.
      if (hasEncoding || lower(value) != "chunked") return 400;
      hasEncoding = chunked = true;
    }
  }
  // A length together with chunked encoding is ambiguous framing.
  if (length && hasEncoding) return 400;
  // Only a declared length is checked against maxBody here; a chunked body's size is not known at
  // this point.
  if (length && *length > maxBody) return 413;
  if (chunked) {
    bodyLength = -1;
  } else if (length) {
    bodyLength = static_cast<long long>(*length);
  } else if (method == "POST" || method == "PUT" || method == "PATCH" || method == "DELETE") {
    // Without a length a request has no body; httplib would otherwise read to the end of the connection.
    addEmptyLength = true;
  }
  return 0;
}

struct GatedServer::Gate {
  GatedServer& owner;
  GateLimits limits;

  std::mutex mutex;
  std::condition_variable workReady;
  std::vector<Conn> inbox;  // new and returning connections for the loop
  std::deque<Conn> work;    // complete request heads for the workers
  // shutdown uses this set to unblock the workers still reading these sockets.
  std::set<int> busy;       // sockets a worker is serving
  bool stopping = false;
  // A self-pipe: a byte written to wake[1] ends the loop's poll so it picks up the inbox or the
  // stop flag.
  int wake[2] = {-1, -1};

  std::thread loopThread;
  std::vector<std::thread> workers;
  std::vector<Conn> waiting;  // the loop's own

  Gate(GatedServer& o, GateLimits l) : owner(o), limits(std::move(l)) {
    if (::pipe(wake) == 0) {
      setNonBlocking(wake[0]);
      setNonBlocking(wake[1]);
    }
    loopThread = std::thread([this] { loop(); });
    // At least one worker runs even when limits.workers is zero or negative.
    for (int i = 0; i < std::max(1, limits.workers); ++i) workers.emplace_back([this] { workLoop(); });
  }

  ~Gate() { shutdown(); }

  void poke() {
    const char c = 1;
    // The result is ignored because a full pipe already means a wake is pending.
    [[maybe_unused]] auto n = ::write(wake[1], &c, 1);
  }

  void admit(Conn c) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      // Once stopping is set, arriving or returning connections are closed instead of queued.
      if (stopping) {
        ::close(c.fd);
        return;
      }
      inbox.push_back(std::move(c));
    }
    poke();
  }

  void shutdown() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      // A repeated call returns here once the loop thread has been joined.
      if (stopping && !loopThread.joinable()) return;
      stopping = true;
      // Wake workers blocked on a silent client.
      for (int fd : busy) ::shutdown(fd, SHUT_RDWR);
    }
    // Workers and the loop are woken before the joins; otherwise a join could wait forever on a
    // blocked thread.
    workReady.notify_all();
    poke();
    if (loopThread.joinable()) loopThread.join();
    for (auto& t : workers)
      if (t.joinable()) t.join();
    workers.clear();
    // These queues are emptied only after every thread has stopped; the loop closes its own
    // waiting list when it exits.
    for (auto& c : inbox) ::close(c.fd);
    for (auto& c : work) ::close(c.fd);
    inbox.clear();
    work.clear();
    for (int fd : wake)
      if (fd >= 0) ::close(fd);
    wake[0] = wake[1] = -1;
  }

  void answer(Conn& c, int status) {
    const std::string body = limits.errorBody ? limits.errorBody(status) : std::string();
    // The gate writes its own answer with Connection: close, using the optional errorBody callback
    // for the JSON body.
    const std::string out =
        "HTTP/1.1 " + std::to_string(status) + " " + reason(status) +
        "\r\nContent-Type: application/json;charset=UTF-8\r\nContent-Length: " + std::to_string(body.size()) +
        "\r\nConnection: close\r\n\r\n" + body;
    std::size_t sent = 0;
    // Sending gets at most one second; the connection lingers afterwards whether or not the whole
    // answer went out.
    const auto until = after(Clock::now(), 1);
    while (sent < out.size() && waitReady(c.fd, POLLOUT, until)) {
      const ssize_t n = ::send(c.fd, out.data() + sent, out.size() - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
      if (n <= 0 && errno != EAGAIN && errno != EINTR) break;
      if (n > 0) sent += static_cast<std::size_t>(n);
    }
    linger(c);
  }

  // Ends our side at once; reading on a little longer lets the client see the answer instead of a reset.
  void linger(Conn& c) {
    ::shutdown(c.fd, SHUT_WR);
    // From here on the loop only drains input until kLingerSeconds pass or the client closes.
    c.closing = true;
    c.buf.clear();
    c.deadline = after(Clock::now(), kLingerSeconds);
  }

  enum class Next { Wait, Dispatch, Close };

  // What to do with a waiting connection after input arrived or time passed.
  Next examine(Conn& c, Clock::time_point now) {
    // A lingering connection is closed at its deadline; readSome moves that deadline to now on EOF
    // or error.
    if (c.closing) return now >= c.deadline ? Next::Close : Next::Wait;
    // Blank lines before a request line are allowed and skipped.
    std::size_t skip = 0;
    while (c.buf.compare(skip, 2, "\r\n") == 0) skip += 2;
    if (skip) c.buf.erase(0, skip);
    const auto end = c.buf.find("\r\n\r\n");
    if (end == std::string::npos) {
      // The size limit was passed with no blank line yet: 414 when no newline has arrived or the
      // first line exceeds the URI limit, otherwise 431.
      if (c.buf.size() > limits.maxHeaderBytes) {
        const auto firstLine = c.buf.find('\n');
        answer(c,
               firstLine == std::string::npos || firstLine > CPPHTTPLIB_REQUEST_URI_MAX_LENGTH ? 414 : 431);
        return Next::Wait;
      }
      if (now >= c.deadline) {
        // An idle kept-alive connection with no bytes is closed silently, while a partial head
        // gets 408.
        if (c.buf.empty()) return Next::Close;  // idle: nothing to answer
        answer(c, 408);
        return Next::Wait;
      }
      return Next::Wait;
    }
    // A complete head that is still longer than the limit is refused.
    if (end > limits.maxHeaderBytes) {
      answer(c, 431);
      return Next::Wait;
    }
    bool addEmpty = false;
    const int status = checkFraming(c.buf.substr(0, end), limits.maxBody, c.bodyLength, addEmpty);
    if (status) {
      answer(c, status);
      return Next::Wait;
    }
    // Inserting at end + 2 places the header after the last header line and before the blank line,
    // so httplib sees a zero-length body.
    if (addEmpty) c.buf.insert(end + 2, "Content-Length: 0\r\n");
    // buf now holds the head and any body bytes already read; ConnStream replays them first.
    return Next::Dispatch;
  }

  void readSome(Conn& c) {
    char chunk[kReadChunk];
    // Reads at most 4 chunks of 16 KiB per readiness, so one busy sender cannot hold the loop for
    // long.
    for (int i = 0; i < 4; ++i) {
      const ssize_t n = ::recv(c.fd, chunk, sizeof chunk, MSG_DONTWAIT);
      if (n > 0) {
        const bool wasEmpty = c.buf.empty();
        // A lingering connection discards what it reads.
        if (!c.closing) c.buf.append(chunk, static_cast<std::size_t>(n));
        // An idle kept-alive connection starts its request clock with the first byte.
        if (wasEmpty && c.served > 0 && !c.closing) c.deadline = after(Clock::now(), limits.headerSeconds);
        // A short read means the socket is drained for now.
        if (static_cast<std::size_t>(n) < sizeof chunk) return;
        // Reading stops once the header limit is exceeded; examine then answers 414 or 431.
        if (c.buf.size() > limits.maxHeaderBytes) return;
        continue;
      }
      if (n == 0) {
        // End of stream: the next sweep closes the connection.
        c.deadline = Clock::now();  // the client is gone
        c.closing = true;
        return;
      }
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return;
      c.deadline = Clock::now();
      c.closing = true;
      return;
    }
  }

  void loop() {
    std::vector<pollfd> fds;
    for (;;) {
      {
        std::lock_guard<std::mutex> lock(mutex);
        if (stopping) break;
        for (auto& c : inbox) {
          // Beyond maxWaiting, both new and returning connections are closed unanswered.
          if (waiting.size() >= limits.maxWaiting) {
            ::close(c.fd);
            continue;
          }
          waiting.push_back(std::move(c));
        }
        inbox.clear();
      }
      // Connections returned with a whole pipelined request need no input to go on.
      sweep(Clock::now());

      fds.clear();
      fds.push_back({wake[0], POLLIN, 0});
      // The poll wait is capped at one second and at the nearest deadline plus 1 ms, so on waking
      // that deadline has passed.
      auto nearest = after(Clock::now(), 1);
      for (const auto& c : waiting) {
        fds.push_back({c.fd, POLLIN, 0});
        nearest = std::min(nearest, c.deadline);
      }
      const auto wait =
          std::chrono::duration_cast<std::chrono::milliseconds>(nearest - Clock::now()).count() + 1;
      const int r = ::poll(fds.data(), fds.size(), static_cast<int>(std::clamp<long long>(wait, 0, 1000)));
      if (r < 0 && errno != EINTR) break;
      if (fds[0].revents) {
        char drain[64];
        // Drains every wake byte so the pipe does not stay readable.
        while (::read(wake[0], drain, sizeof drain) > 0) {
        }
      }
      // fds[i] matches waiting[i - 1] because fds[0] is the wake pipe; readSome only buffers, and
      // the next sweep decides.
      for (std::size_t i = 1; i < fds.size(); ++i)
        if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) readSome(waiting[i - 1]);
    }
    for (auto& c : waiting) ::close(c.fd);
    waiting.clear();
  }

  // Rebuilds waiting: kept connections stay, closed ones are closed, and dispatched ones move to
  // work under the mutex.
  void sweep(Clock::time_point now) {
    std::vector<Conn> keep;
    keep.reserve(waiting.size());
    for (auto& c : waiting) {
      switch (examine(c, now)) {
        case Next::Wait:
          keep.push_back(std::move(c));
          break;
        case Next::Close:
          ::close(c.fd);
          break;
        case Next::Dispatch: {
          {
            std::lock_guard<std::mutex> lock(mutex);
            work.push_back(std::move(c));
          }
          workReady.notify_one();
          break;
        }
      }
    }
    waiting = std::move(keep);
  }

  void workLoop() {
    for (;;) {
      Conn c;
      {
        std::unique_lock<std::mutex> lock(mutex);
        // stopping is checked first, so requests still queued are left for shutdown to close.
        workReady.wait(lock, [&] { return stopping || !work.empty(); });
        if (stopping) return;
        c = std::move(work.front());
        work.pop_front();
        // Recording the socket lets shutdown cut this worker's reads short.
        busy.insert(c.fd);
      }
      owner.serveOne(&c);
      bool stop = false;
      {
        std::lock_guard<std::mutex> lock(mutex);
        busy.erase(c.fd);
        stop = stopping;
      }
      // An fd of -1 means serveOne already closed the socket.
      if (c.fd < 0) continue;
      if (stop) {
        ::close(c.fd);
        continue;
      }
      // Returns the connection to the loop; if it already holds a whole pipelined request, the
      // next sweep dispatches it without new input.
      admit(std::move(c));
    }
  }
};

GatedServer::GatedServer(GateLimits limits) : gate_(std::make_unique<Gate>(*this, std::move(limits))) {}

GatedServer::~GatedServer() {
  shutdownGate();
}

// Listens again with SOMAXCONN on httplib's listening socket to widen its accept queue.
void GatedServer::widenBacklog() {
  const socket_t sock = svr_sock_;
  if (sock != INVALID_SOCKET) ::listen(sock, SOMAXCONN);
}

void GatedServer::shutdownGate() {
  if (gate_) gate_->shutdown();
}

// Replaces httplib's per-connection handling: the socket goes to the gate with headerSeconds to
// deliver its first head, and this returns at once.
bool GatedServer::process_and_close_socket(socket_t sock) {
  // Replies go out at once: a small header and body must not wait for the client's delayed ACK.
  int one = 1;
  ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  setNonBlocking(sock);
  Conn c;
  c.fd = sock;
  c.deadline = after(Clock::now(), gate_->limits.headerSeconds);
  gate_->admit(std::move(c));
  return true;
}

// Runs one request of a connection in a worker; leaves the connection for the loop to wait on, or to
// linger on before closing, or closes it (fd -1).
void GatedServer::serveOne(void* connection) {
  Conn& c = *static_cast<Conn*>(connection);
  const auto start = Clock::now();
  // The body allowance runs from the start of this request: a length of 0 gives 10 s, and chunked
  // gives 60 s.
  const double bodySeconds = c.bodyLength < 0
                                 ? kChunkedSeconds
                                 : kBodyBaseSeconds + static_cast<double>(c.bodyLength) / kBodyBytesPerSecond;
  ConnStream strm(c.fd, std::move(c.buf), after(start, bodySeconds));
  // With requestsPerConnection 100, the request served when 99 are already done is the last one
  // and is told to close.
  const bool last = c.served + 1 >= gate_->limits.requestsPerConnection;
  bool closed = false;
  const bool ok = process_request(strm, last, closed, nullptr);
  ++c.served;
  // When process_request fails, the socket is closed at once; fd -1 tells the worker.
  if (!ok) {
    ::close(c.fd);
    c.fd = -1;
    return;
  }
  // An error answer may leave part of its request unread; the connection is not trusted further.
  if (closed || last || strm.status() >= 400 || strm.saysClose()) {
    gate_->linger(c);
    return;
  }
  // Pipelined bytes are kept; the next deadline is idleSeconds when nothing is buffered, or
  // headerSeconds when a next head has started.
  c.buf = strm.unread();
  c.closing = false;
  c.deadline = after(Clock::now(), c.buf.empty() ? gate_->limits.idleSeconds : gate_->limits.headerSeconds);
}

}  // namespace devserver
