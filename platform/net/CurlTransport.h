#pragma once
// The libcurl transport: one worker thread drives every transfer through a curl multi handle, so
// requests run side by side without a thread each. A transfer that moves no bytes for its time-out
// fails. Destroying the transport cancels what is still running (each gets its failure). libcurl is
// loaded by the worker, so a transport is made at once and takes requests before it can send them.

#include <memory>

#include "platform/net/HttpClient.h"

namespace net {

class CurlTransport : public Transport {
 public:
  CurlTransport();
  ~CurlTransport() override;
  CurlTransport(const CurlTransport&) = delete;
  CurlTransport& operator=(const CurlTransport&) = delete;

  void start(const Request& request, Done done) override;

  // The process's default transport.
  static std::shared_ptr<CurlTransport> shared();
  // Loads and sets up libcurl on the calling thread unless that is done (or under way, then waits for
  // it); false when it cannot be. Transports do it on their worker; this is for a caller that wants to
  // know when it is done.
  static bool load();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace net
