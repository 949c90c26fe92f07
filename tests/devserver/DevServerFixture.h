#pragma once
// devserver over real HTTP on a free loopback port, with a fresh data folder per test.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "devserver/server.h"

namespace devserver::test {

using Json = nlohmann::json;
namespace fs = std::filesystem;

// A real 8 x 4 JPEG.
inline std::string tinyJpeg() {
  return std::string(
      "\xFF\xD8\xFF\xE0\x00\x10\x4A\x46\x49\x46\x00\x01\x02\x00\x00\x01\x00\x01\x00\x00\xFF\xDB\x00\x43"
      "\x00\x08\x3E\x3E\x49\x3E\x49\x55\x55\x55\x55\x55\x55\x64\x5D\x64\x68\x68\x68\x64\x64\x64\x64\x68"
      "\x68\x68\x70\x70\x70\x83\x83\x83\x70\x70\x70\x68\x68\x70\x70\x7C\x7C\x83\x83\x8F\x93\x8F\x87\x87"
      "\x83\x87\x93\x93\x9B\x9B\x9B\xBA\xBA\xB2\xB2\xD9\xD9\xE0\xFF\xFF\xFF\xFF\xC4\x00\x4D\x00\x01\x01"
      "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x06\x01\x01\x01\x01\x00\x00\x00\x00"
      "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x06\x07\x10\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
      "\x00\x00\x00\x00\x00\x00\x11\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
      "\xFF\xC0\x00\x11\x08\x00\x04\x00\x08\x03\x01\x12\x00\x02\x12\x00\x03\x12\x00\xFF\xDA\x00\x0C\x03"
      "\x01\x00\x02\x11\x03\x11\x00\x3F\x00\x8B\x12\x83\x7F\x1F\xFF\xD9",
      208);
}

// The smallest MP4 the storage accepts: an "ftyp" box.
inline std::string tinyMp4() {
  return std::string(
      "\0\0\0\x18"
      "ftypisom\0\0\0\0",
      16);
}

// The field an upload to the kit storage carries its token in (the storage's default token).
inline httplib::MultipartFormData kitToken() {
  return {"token", Options{}.kitToken, "", ""};
}

// A loopback connection driven byte by byte, for requests no HTTP client would send.
class RawConnection {
 public:
  explicit RawConnection(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~RawConnection() {
    if (fd_ >= 0) ::close(fd_);
  }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  bool ok() const { return fd_ >= 0; }
  bool send(const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
      const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return false;
      sent += static_cast<std::size_t>(n);
    }
    return true;
  }
  void endSending() { ::shutdown(fd_, SHUT_WR); }

  // Everything the server sends until it closes, or until `seconds` pass; `closed` tells which.
  std::string receive(double seconds, bool* closed = nullptr) {
    std::string out;
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    if (closed) *closed = false;
    for (;;) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now())
              .count();
      if (left <= 0) return out;
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
      char buf[4096];
      const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) {
        if (closed) *closed = true;
        return out;
      }
      out.append(buf, static_cast<std::size_t>(n));
    }
  }

  // The status code of the first response in `reply`, 0 when there is none.
  static int statusOf(const std::string& reply) {
    return reply.rfind("HTTP/1.1 ", 0) == 0 && reply.size() >= 12 ? std::atoi(reply.substr(9, 3).c_str()) : 0;
  }

 private:
  int fd_ = -1;
};

class DevServerTest : public ::testing::Test {
 protected:
  // Lets a test adjust the options before the server starts.
  virtual void tune(devserver::Options&) {}

  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "devserver-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    root_ = tmpl;
    devserver::Options opt;
    opt.dataDir = root_ / "data";
    opt.port = 0;
    opt.media = false;
    opt.quiet = true;
    opt.passwordIterations = 1000;
    opt.analyticsPort = 0;
    tune(opt);
    server_ = std::make_unique<devserver::Server>(opt);
    const int port = server_->start();
    ASSERT_GT(port, 0) << server_->lastError();
    client_ = std::make_unique<httplib::Client>("127.0.0.1", port);
  }

  void TearDown() override {
    client_.reset();
    if (server_) server_->stop();
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  static std::string path(const std::string& op) { return "/velmor/app/" + op + ".action"; }

  // One operation by its verb; the reply must be a 200 JSON object.
  Json call(const std::string& op, const httplib::Params& params, bool get = false) {
    auto res = get ? client_->Get(path(op), params, httplib::Headers{}) : client_->Post(path(op), params);
    EXPECT_TRUE(res) << op;
    if (!res) return Json::object();
    EXPECT_EQ(res->status, 200) << op << " " << res->body;
    Json j = Json::parse(res->body, nullptr, false);
    EXPECT_TRUE(j.is_object()) << res->body;
    return j;
  }
  Json get(const std::string& op, const httplib::Params& params) { return call(op, params, true); }

  // A new account through the SMS registration; it has no likes, follows or videos.
  std::string registerUser(const std::string& phone, const std::string& pwd = "secret1") {
    EXPECT_EQ(get("appUserAction!sendCode", {{"phone", phone}})["status"], "1");
    Json r =
        get("appUserAction!validatePhoneCode", {{"phone", phone}, {"code", "666666"}, {"user_pwd", pwd}});
    EXPECT_EQ(r["status"], "1") << r.dump();
    EXPECT_EQ(r["is_reg"], "0");
    return std::to_string(r.value("user_id", 0LL));
  }

  fs::path root_;
  std::unique_ptr<devserver::Server> server_;
  std::unique_ptr<httplib::Client> client_;
};

}  // namespace devserver::test
