// The libcurl path against a real server on loopback.

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>

#include "platform/base/MemoryBudget.h"
#include "platform/net/CurlTransport.h"
#include "platform/net/HttpClient.h"
#include "support/Fixture.h"

namespace {

// One multipart part as the server received it: field name, file name, content type, and the bytes
// appended as they arrive.
struct Part {
  std::string name, filename, contentType, content;
};

// What a completion reported: how many times it ran, whether it had an error, the error's status
// (-1 without one), the data, and the thread it ran on.
struct Outcome {
  int calls = 0;
  bool hasError = false;
  int errorStatus = -1;
  std::optional<std::string> data;
  std::thread::id thread;
};

// Runs an httplib server on a loopback port in its own thread. Its routes echo requests, return
// fixed statuses, take multipart uploads, hold a reply until released, stream gzip that inflates
// hugely, and send plain replies of a chosen size. The mutex guards parts_ and release_, which
// both the server thread and the test thread touch.
class HttpClientTest : public testsupport::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    // Resetting the transport gives each test a fresh one, whatever an earlier test set.
    net::HttpClient::resetTransport();
    server_.Get("/echo", [](const httplib::Request& req, httplib::Response& res) {
      // Echoes the request target, so a GET reply shows the path and encoded query exactly as
      // sent.
      res.set_content(req.target, "text/plain");
    });
    server_.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
      // Replies with the Content-Type header, a newline, then the body, so a test sees both the
      // encoding chosen and the encoded bytes.
      res.set_content(req.get_header_value("Content-Type") + "\n" + req.body, "text/plain");
    });
    server_.Post("/created", [](const httplib::Request&, httplib::Response& res) {
      res.status = 201;
      res.set_content("made", "text/plain");
    });
    server_.Get("/broken", [](const httplib::Request&, httplib::Response& res) {
      res.status = 500;
      res.set_content(R"({"status":"0","msg":"server says no"})", "application/json");
    });
    server_.Post("/upload", [this](const httplib::Request&, httplib::Response& res,
                                   const httplib::ContentReader& reader) {
      std::vector<Part> parts;
      // The reader calls the first callback at each part's header and the second with its data,
      // possibly in several pieces, so each piece is appended to the last part begun.
      reader(
          [&](const httplib::MultipartFormData& f) {
            parts.push_back({f.name, f.filename, f.content_type, ""});
            return true;
          },
          [&](const char* data, size_t n) {
            parts.back().content.append(data, n);
            return true;
          });
      // parts_ is written under the lock because the test thread reads it after the reply arrives.
      std::lock_guard lock(mutex_);
      parts_ = parts;
      res.set_content("ok", "text/plain");
    });
    server_.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
      std::unique_lock lock(mutex_);
      // Holds the reply for up to 5 s, or until release_ is set, so timeouts and destroyed
      // transports can be tested against a transfer still under way.
      released_.wait_for(lock, std::chrono::seconds(5), [this] { return release_; });
      res.set_content("late", "text/plain");
    });
    // A gzip stream of zeros that would inflate to a gibibyte, made as it is read.
    server_.Get("/gzip-zeros", [](const httplib::Request&, httplib::Response& res) {
      struct Deflater {
        z_stream z{};
        // Zero bytes still to feed: one gibibyte, 1 << 30.
        long long left = 1ll << 30;
        // Window bits 15 + 16 make zlib write a gzip wrapper rather than a zlib one; level 1 keeps
        // compressing fast.
        Deflater() { deflateInit2(&z, 1, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY); }
        ~Deflater() { deflateEnd(&z); }
      };
      auto d = std::make_shared<Deflater>();
      res.set_header("Content-Encoding", "gzip");
      res.set_chunked_content_provider("application/octet-stream", [d](size_t, httplib::DataSink& sink) {
        // Each call feeds one mebibyte of zeros with a sync flush, so every chunk is decodable on
        // its own; after 1024 calls left reaches 0, and the next call feeds nothing and finishes
        // the stream.
        static const std::string zeros(1 << 20, '\0');
        std::string out(64 * 1024, '\0');
        const int flush = d->left > 0 ? Z_SYNC_FLUSH : Z_FINISH;
        d->z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        d->z.avail_in = d->left > 0 ? static_cast<uInt>(zeros.size()) : 0;
        d->left -= d->z.avail_in;
        // Output is drained in 64 KiB pieces until deflate leaves space unused, meaning it has
        // nothing more for this flush; a refused write ends the stream.
        do {
          d->z.next_out = reinterpret_cast<Bytef*>(out.data());
          d->z.avail_out = static_cast<uInt>(out.size());
          deflate(&d->z, flush);
          if (!sink.write(out.data(), out.size() - d->z.avail_out)) return false;
        } while (d->z.avail_out == 0);
        if (flush == Z_FINISH) sink.done();
        return true;
      });
    });
    // Plain bytes, as many as asked for.
    server_.Get("/bytes", [](const httplib::Request& req, httplib::Response& res) {
      // The reply is n bytes of 'x', used to land one byte past a kind's bound.
      res.set_content(std::string(std::stoul(req.get_param_value("n")), 'x'), "application/octet-stream");
    });
    server_.set_keep_alive_max_count(1);  // no idle connection keeps stop() waiting
    // Binding to any free port before listening makes the port known before the server thread
    // starts.
    port_ = server_.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port_, 0);
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // Waits up to about 5 s, in 1 ms steps, for the server to run so the first request is not
    // refused.
    for (int i = 0; i < 5000 && !server_.is_running(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  // release_ is set before stop() so a /stall handler still waiting returns at once instead of
  // holding the server for up to 5 s; then the server thread is joined.
  void TearDown() override {
    {
      std::lock_guard lock(mutex_);
      release_ = true;
    }
    released_.notify_all();
    server_.stop();
    if (thread_.joinable()) thread_.join();
    PlatformTest::TearDown();
  }

  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

  // Returns a completion that writes into out by reference, so out must outlive the request.
  net::Completion record(Outcome& out) {
    return [&out](const net::Error* error, const std::optional<std::string>& data) {
      ++out.calls;
      out.hasError = error != nullptr;
      out.errorStatus = error ? error->status : -1;
      out.data = data;
      out.thread = std::this_thread::get_id();
    };
  }

  void wait(const Outcome& out) {
    // Runs the main loop until the first completion, for up to 10 s, then drains what remains so
    // that a second completion would raise calls above 1.
    ASSERT_TRUE(loop().runUntil([&] { return out.calls > 0; }, 10.0));
    runUntilIdle();  // a second completion would show here
  }

  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mutex_;
  std::condition_variable released_;
  bool release_ = false;
  std::vector<Part> parts_;
};

// Letters, digits and "-._~" stay; every other byte, including NUL, 0x7F, 0xFF and each UTF-8
// byte, becomes % and two upper-case hex digits, so "小" becomes E5 B0 8F.
TEST(PercentEncode, KeepsOnlyUnreservedCharactersAndEncodesEveryOtherByte) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"", ""},
      {"AZaz09-._~", "AZaz09-._~"},
      {"a b+c/d?e#f", "a%20b%2Bc%2Fd%3Fe%23f"},
      {std::string("\0\x7f\xff", 3), "%00%7F%FF"},
      {"小", "%E5%B0%8F"},
  };
  for (const auto& c : cases) EXPECT_EQ(net::percentEncode(c.in), c.out) << c.in;
}

TEST_F(HttpClientTest, SuccessCompletesOnceOnTheMainLoopWithTheBody) {
  Outcome out;
  net::HttpClient::postForm(url("/created"), {}, record(out));
  EXPECT_EQ(out.calls, 0);  // never synchronously
  wait(out);
  EXPECT_EQ(out.calls, 1);
  EXPECT_FALSE(out.hasError);
  EXPECT_EQ(out.data, "made");
  // The completion ran on the test's own thread, where the main loop runs.
  EXPECT_EQ(out.thread, std::this_thread::get_id());
}

TEST_F(HttpClientTest, GetQueryAndPostFormKeepOrderAndEncodeUtf8) {
  // Fields keep their given order rather than being sorted; spaces, "&" and "=" in values are
  // encoded so they cannot split the pairs.
  const net::Fields fields = {{"z", "1"}, {"nick_name", "小明 & co"}, {"a", "x=y"}};
  const std::string encoded = "z=1&nick_name=%E5%B0%8F%E6%98%8E%20%26%20co&a=x%3Dy";

  Outcome get;
  net::HttpClient::get(url("/echo"), fields, record(get));
  wait(get);
  EXPECT_EQ(get.data, "/echo?" + encoded);

  Outcome post;
  net::HttpClient::postForm(url("/echo"), fields, record(post));
  wait(post);
  EXPECT_EQ(post.data, "application/x-www-form-urlencoded\n" + encoded);
}

TEST_F(HttpClientTest, AReaderOnArrivalReadsASuccessOnTheTransfersThreadBeforeTheCompletion) {
  struct Read {
    int calls = 0;
    std::string bytes;
    std::thread::id thread;
  };
  const struct {
    const char* path;
    bool success;
  } cases[] = {{"/created", true}, {"/broken", false}, {"/nowhere", false}};
  for (const auto& c : cases) {
    auto read = std::make_shared<Read>();
    Outcome out;
    int readBeforeCompletion = -1;
    auto completion = record(out);
    // The reader sees a successful reply's body once, on the transfer's thread, before the
    // completion runs on the main loop; for the 500 and the missing route it is never called.
    // readBeforeCompletion records its count when the completion starts.
    net::HttpClient::postForm(
        url(c.path), {},
        [&, completion, read](const net::Error* error, const std::optional<std::string>& data) {
          readBeforeCompletion = read->calls;
          completion(error, data);
        },
        [read](const std::string& body) {
          ++read->calls;
          read->bytes = body;
          read->thread = std::this_thread::get_id();
        });
    wait(out);
    EXPECT_EQ(out.calls, 1) << c.path;
    EXPECT_EQ(out.hasError, !c.success) << c.path;
    EXPECT_EQ(readBeforeCompletion, c.success ? 1 : 0) << c.path;
    EXPECT_EQ(read->calls, c.success ? 1 : 0) << c.path;
    if (c.success) {
      EXPECT_EQ(read->bytes, "made");
      EXPECT_NE(read->thread, std::this_thread::get_id());
      EXPECT_EQ(out.data, "made");  // the completion still has the bytes
    }
  }
}

TEST_F(HttpClientTest, ServerErrorWithBodyGivesErrorAndNoData) {
  Outcome out;
  net::HttpClient::get(url("/broken"), {}, record(out));
  wait(out);
  EXPECT_EQ(out.calls, 1);
  EXPECT_TRUE(out.hasError);
  EXPECT_EQ(out.errorStatus, 500);
  EXPECT_FALSE(out.data.has_value());
}

TEST_F(HttpClientTest, RefusedConnectionGivesErrorWithoutStatus) {
  // A port that was free a moment ago: bound, never listened on, closed.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Binding with port 0 lets the system choose a free port, which getsockname then reads back.
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  const int port = ntohs(addr.sin_port);
  ::close(fd);
  Outcome out;
  net::HttpClient::get("http://127.0.0.1:" + std::to_string(port) + "/x", {}, record(out));
  wait(out);
  EXPECT_EQ(out.calls, 1);
  EXPECT_TRUE(out.hasError);
  // With no HTTP reply at all the error's status is 0, unlike the 500 of a server error.
  EXPECT_EQ(out.errorStatus, 0);
  EXPECT_FALSE(out.data.has_value());
}

TEST_F(HttpClientTest, MultipartSendsFieldsThenFilesAsReceivedByTheServer) {
  // The bytes hold a NUL, CRLF and "--", which must reach the server unchanged inside the part
  // rather than be taken as a boundary.
  const std::string jpeg("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00binary\r\n--tail", 22);
  // A part sent from a file is read by the transfer, as it stands on disk.
  std::string video(300 * 1024, 'v');
  // At offset 1000 the file gets NUL, CRLF and "--x", so a matching upload shows the file's bytes
  // were sent one for one.
  video.replace(1000, 8, std::string("\0\r\n--x\r\n", 8));
  const auto file = home() / "clip.mp4";
  std::ofstream(file, std::ios::binary) << video;
  Outcome out;
  // Fields come before files, each in the order given; the video part's inline "ignored" is
  // replaced by the file named in its fifth member.
  net::HttpClient::postMultipart(
      url("/upload"), {{"user_id", "42"}, {"nick_name", "张三"}},
      {{"img", "img.png", "image/jpeg", jpeg}, {"video", "sent.mp4", "video/mp4", "ignored", file.string()}},
      record(out));
  wait(out);
  ASSERT_EQ(out.data, "ok");
  {
    std::lock_guard lock(mutex_);
    // Four parts: two fields, then two files.
    ASSERT_EQ(parts_.size(), 4u);
    EXPECT_EQ(parts_[0].name, "user_id");
    EXPECT_EQ(parts_[0].content, "42");
    EXPECT_EQ(parts_[1].name, "nick_name");
    EXPECT_EQ(parts_[1].content, "张三");
    EXPECT_EQ(parts_[2].name, "img");
    EXPECT_EQ(parts_[2].filename, "img.png");
    EXPECT_EQ(parts_[2].contentType, "image/jpeg");
    EXPECT_EQ(parts_[2].content, jpeg);
    EXPECT_EQ(parts_[3].name, "video");
    EXPECT_EQ(parts_[3].filename, "sent.mp4");
    EXPECT_EQ(parts_[3].contentType, "video/mp4");
    EXPECT_TRUE(parts_[3].content == video) << parts_[3].content.size();
  }

  // A file that is gone fails the request.
  Outcome gone;
  net::HttpClient::postMultipart(url("/upload"), {},
                                 {{"video", "v.mp4", "video/mp4", "", (home() / "none.mp4").string()}},
                                 record(gone));
  wait(gone);
  EXPECT_TRUE(gone.hasError);
  EXPECT_FALSE(gone.data.has_value());
}

// Progress reports must all run on the main loop, never decrease, and arrive before the
// completion; the last total exceeds the 600 KiB file because part headers and boundaries add to
// the body.
TEST_F(HttpClientTest, UploadProgressRunsOnTheMainLoopRisingToTheWholeBodyBeforeTheEnd) {
  net::Request r;
  r.method = net::Method::Post;
  r.encoding = net::Encoding::Multipart;
  r.url = url("/upload");
  r.files.push_back({"video", "v.mp4", "video/mp4", std::string(600 * 1024, 'v')});
  std::vector<std::pair<long long, long long>> seen;
  bool onMain = true;
  const auto main = std::this_thread::get_id();
  Outcome out;
  size_t progressAtEnd = 0;
  r.uploadProgress = [&](long long sent, long long total) {
    onMain = onMain && std::this_thread::get_id() == main;
    seen.emplace_back(sent, total);
  };
  auto done = record(out);
  // The completion notes how many progress reports came before it, so a later one would show.
  net::HttpClient::send(std::move(r), [&](const net::Error* e, const std::optional<std::string>& d) {
    progressAtEnd = seen.size();
    done(e, d);
  });
  wait(out);
  ASSERT_EQ(out.data, "ok");
  EXPECT_TRUE(onMain);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(progressAtEnd, seen.size());  // none after the completion
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i].first, seen[i - 1].first);
  EXPECT_GT(seen.back().first, 0);
  EXPECT_LE(seen.back().first, seen.back().second);
  EXPECT_GT(seen.back().second, 600 * 1024);
}

TEST_F(HttpClientTest, StalledTransferFailsAfterItsTimeOut) {
  net::Request r;
  r.url = url("/stall");
  r.timeoutSeconds = 0.2;
  // A default request waits 60 s; this one is cut to 0.2 s while /stall holds its reply.
  EXPECT_EQ(net::Request{}.timeoutSeconds, 60);
  Outcome out;
  net::HttpClient::send(r, record(out));
  wait(out);
  EXPECT_TRUE(out.hasError);
  EXPECT_FALSE(out.data.has_value());
}

TEST_F(HttpClientTest, DestroyingTheTransportEndsWhatIsUnderWayOnce) {
  // Once the client's reference and the test's are both dropped, the transport is destroyed while
  // /stall holds the reply; the request must still complete exactly once, with an error.
  auto transport = std::make_shared<net::CurlTransport>();
  net::HttpClient::setTransport(transport);
  Outcome out;
  net::HttpClient::get(url("/stall"), {}, record(out));
  net::HttpClient::resetTransport();
  transport.reset();
  wait(out);
  EXPECT_EQ(out.calls, 1);
  EXPECT_TRUE(out.hasError);
}

// What a request's callbacks capture (a screen and its views) is let go on the main thread, also when
// the reply ends after the loop that sent it has gone: the loop lets go of it as it goes, and the
// transfer's thread never holds it.
TEST_F(HttpClientTest, AReplyEndingAfterItsLoopIsGoneNeverReleasesItsCallbacksOnTheTransfersThread) {
  // Records, under the mutex, the thread on which it is destroyed, and wakes the waiting test; one
  // probe is captured by the completion and one by the progress callback.
  struct Probe {
    Probe(std::mutex* m, std::condition_variable* c, std::optional<std::thread::id>* d)
        : mutex(m), cv(c), diedOn(d) {}
    std::mutex* mutex;
    std::condition_variable* cv;
    std::optional<std::thread::id>* diedOn;
    ~Probe() {
      std::lock_guard lock(*mutex);
      *diedOn = std::this_thread::get_id();
      cv->notify_all();
    }
  };
  std::mutex m;
  std::condition_variable cv;
  std::optional<std::thread::id> completionDiedOn, progressDiedOn;
  int calls = 0;
  {
    auto mine = base::RunLoop::mainRef();
    auto gone = std::make_shared<base::RunLoop>(std::make_shared<base::ManualClock>());
    // The request is sent while a throwaway loop is main; that loop is then replaced and
    // destroyed, so the reply can only end after its loop is gone.
    base::RunLoop::setMain(gone);
    net::Request r;
    r.url = url("/stall");
    auto forCompletion = std::make_shared<Probe>(&m, &cv, &completionDiedOn);
    auto forProgress = std::make_shared<Probe>(&m, &cv, &progressDiedOn);
    r.uploadProgress = [forProgress](long long, long long) {};
    net::HttpClient::send(std::move(r), [forCompletion, &calls](const net::Error*, const auto&) { ++calls; });
    // The test drops its own references so the callbacks hold the only ones, and when the probes
    // die depends on the client alone.
    forCompletion.reset();
    forProgress.reset();
    base::RunLoop::setMain(mine);
    gone.reset();
  }
  {
    std::lock_guard lock(mutex_);
    release_ = true;
  }
  released_.notify_all();
  std::unique_lock lock(m);
  ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10),
                          [&] { return completionDiedOn.has_value() && progressDiedOn.has_value(); }));
  // Both callbacks were destroyed on this thread, not on the transfer's.
  EXPECT_EQ(*completionDiedOn, std::this_thread::get_id());
  EXPECT_EQ(*progressDiedOn, std::this_thread::get_id());
  lock.unlock();
  // The transfer still ends on its thread; its reply finds no loop and is dropped there.
  Outcome after;
  // A later request through the restored loop shows the client still works, while the dropped
  // reply never ran its completion.
  net::HttpClient::get(url("/echo"), {}, record(after));
  wait(after);
  EXPECT_EQ(calls, 0);
}

// Each reply is bounded by its kind while it arrives, after decompression; past the bound it fails as
// any failed transfer does.
TEST_F(HttpClientTest, RepliesPastTheirKindsBoundFailWhileArriving) {
  // Three cases: gzip zeros inflate past the Api bound and fail; one byte over the Api bound fails
  // as Api but arrives whole as Picture, whose bound is thus larger.
  const long long api = net::maxReplyBytes(net::ReplyKind::Api);
  const struct {
    std::string path;
    net::ReplyKind kind;
    long long size;  // -1: fails
  } cases[] = {
      {"/gzip-zeros", net::ReplyKind::Api, -1},
      {"/bytes?n=" + std::to_string(api + 1), net::ReplyKind::Api, -1},
      {"/bytes?n=" + std::to_string(api + 1), net::ReplyKind::Picture, api + 1},
  };
  for (const auto& c : cases) {
    net::Request r;
    r.url = url(c.path);
    r.kind = c.kind;
    Outcome out;
    net::HttpClient::send(r, record(out));
    wait(out);
    EXPECT_EQ(out.calls, 1) << c.path;
    EXPECT_EQ(out.hasError, c.size < 0) << c.path;
    EXPECT_EQ(out.data ? static_cast<long long>(out.data->size()) : -1, c.size) << c.path;
  }
}

// Replies that share a budget take what they hold past their first kFreeReplyBytes from it: a reply
// that would pass what is left fails as one past its bound does, a small one never waits for it, and
// all of it is given back when the transfers end.
TEST_F(HttpClientTest, RepliesSharingABudgetFailWhenTheyWouldPassIt) {
  // A 4 MiB budget: a 3 MiB reply fits when nothing else is held, fails when 3 MiB is held and
  // only 1 MiB remains, gzip zeros fail, and a reply of exactly kFreeReplyBytes succeeds with all
  // 4 MiB held.
  auto budget = std::make_shared<base::MemoryBudget>(size_t{4} << 20);
  const struct {
    std::string path;
    size_t free;     // held by others meanwhile
    long long size;  // -1: fails
  } cases[] = {
      {"/bytes?n=" + std::to_string(3 << 20), 0, 3 << 20},
      {"/bytes?n=" + std::to_string(3 << 20), size_t{3} << 20, -1},
      {"/gzip-zeros", 0, -1},
      {"/bytes?n=" + std::to_string(net::kFreeReplyBytes), size_t{4} << 20, net::kFreeReplyBytes},
  };
  for (const auto& c : cases) {
    // The amount taken stands for memory others hold meanwhile; it is given back after each case,
    // so inUse reading 0 shows the transfer returned all it took.
    ASSERT_TRUE(budget->tryTake(c.free));
    net::Request r;
    r.url = url(c.path);
    r.kind = net::ReplyKind::Picture;
    r.budget = budget;
    Outcome out;
    net::HttpClient::send(r, record(out));
    wait(out);
    EXPECT_EQ(out.hasError, c.size < 0) << c.path;
    EXPECT_EQ(out.data ? static_cast<long long>(out.data->size()) : -1, c.size) << c.path;
    budget->give(c.free);
    EXPECT_EQ(budget->inUse(), 0u) << c.path;
  }
  // The peak shows the budget was never passed at any moment.
  EXPECT_LE(budget->peak(), budget->limit());
}

TEST_F(HttpClientTest, OnlyWebAddressesAreFetched) {
  Outcome out;
  // A file: address gets an error and no data rather than being read.
  net::HttpClient::get("file:///etc/hostname", {}, record(out));
  wait(out);
  EXPECT_TRUE(out.hasError);
  EXPECT_FALSE(out.data.has_value());
}

}  // namespace
