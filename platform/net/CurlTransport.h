#pragma once
// The libcurl transport: one worker thread drives every transfer through a curl multi handle, so
// requests run side by side without a thread each. A transfer that moves no bytes for its time-out
// fails. Destroying the transport cancels what is still running (each gets its failure).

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

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace net
