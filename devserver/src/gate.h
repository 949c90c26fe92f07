// The connection handling in front of httplib's request processing. httplib reads a request in the
// worker that accepted the connection, so a client that sends its headers slowly (or sends nothing on
// a kept-alive connection) holds that worker, and a few such clients stop the server. Here every
// connection waits for a complete request header in one poll loop, and only a request whose header
// has arrived goes to a worker. The loop also refuses requests whose body cannot be framed (bad or
// conflicting Content-Length, unknown Transfer-Encoding), gives bodiless POSTs an empty body instead
// of reading to the end of the connection, closes a connection after an error answer, and turns off
// delayed small segments so that replies are not held back.
#pragma once

#include <httplib.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace devserver {

struct GateLimits {
  double headerSeconds = 10;  // a request's line and headers must arrive within this
  double idleSeconds = 5;     // a kept-alive connection waits this long for its next request
  std::size_t requestsPerConnection = 100;
  std::size_t maxHeaderBytes = 16 * 1024;
  std::size_t maxBody = 0;        // a larger Content-Length is refused with 413 at once
  std::size_t maxWaiting = 1024;  // connections waiting for a request header; beyond, new ones close
  int workers = 8;
  // The body of an answer given by the gate itself (a JSON refusal), for a status code.
  std::function<std::string(int status)> errorBody;
};

class GatedServer : public httplib::Server {
 public:
  explicit GatedServer(GateLimits limits);
  ~GatedServer() override;
  GatedServer(const GatedServer&) = delete;
  GatedServer& operator=(const GatedServer&) = delete;

  // After a bind: lets the kernel queue as many new connections as it allows (httplib asks for 5, and a
  // burst of clients beyond that waits for SYN retries of a second and more).
  void widenBacklog();
  // After stop() has returned: ends the waiting connections and the workers.
  void shutdownGate();

  struct Gate;

 private:
  bool process_and_close_socket(socket_t sock) override;
  friend struct Gate;
  void serveOne(void* connection);

  std::unique_ptr<Gate> gate_;
};

// Checks the framing headers of a complete request head (request line and header lines, without the
// blank line). Returns 0 when the body can be read, else the status to answer. `bodyLength` is the
// declared Content-Length (or -1 for chunked); `addEmptyLength` is set for a method that carries a
// body but declared none.
int checkFraming(const std::string& head, std::size_t maxBody, long long& bodyLength, bool& addEmptyLength);

}  // namespace devserver
