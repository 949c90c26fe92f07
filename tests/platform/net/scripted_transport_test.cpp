/*
 * Tests a scripted HTTP transport that stands in for the client's default one. Requests made
 * through net::HttpClient are recorded instead of sent. The test then answers or fails each one by
 * index or by a match on its address, and that runs the caller's completion. SetUp installs the
 * shared server and TearDown restores the default, so each test starts with no recorded requests.
 */
#include "platform/net/ScriptedTransport.h"

#include "support/Fixture.h"

namespace {

struct Outcome {
  int calls = 0;
  const net::Error* lastError = nullptr;
  // -1 means the completion saw no error; record() otherwise copies the error's status here.
  int errorStatus = -1;
  std::optional<std::string> data;
};

class ScriptedTransportTest : public testsupport::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    net::HttpClient::setTransport(server);
  }
  void TearDown() override {
    net::HttpClient::resetTransport();
    PlatformTest::TearDown();
  }
  net::Completion record(Outcome& out) {
    // The lambda holds `out` by reference, so the Outcome must outlive any answer to the request.
    return [&out](const net::Error* error, const std::optional<std::string>& data) {
      ++out.calls;
      out.errorStatus = error ? error->status : -1;
      out.data = data;
    };
  }
  std::shared_ptr<net::ScriptedTransport> server = std::make_shared<net::ScriptedTransport>();
};

TEST_F(ScriptedTransportTest, RecordsRequestsAndAnswersEachExactlyOnce) {
  Outcome a, b;
  net::HttpClient::postMultipart("http://h/up", {{"user_id", "1"}, {"updateType", "6"}},
                                 {{"img", "img.png", "image/jpeg", "JPEG"}}, record(a));
  net::HttpClient::get("http://h/list?x=1", {{"page_no", "2"}}, record(b));

  ASSERT_EQ(server->count(), 2u);
  const net::Request& up = server->request(0);
  EXPECT_EQ(up.method, net::Method::Post);
  EXPECT_EQ(up.encoding, net::Encoding::Multipart);
  EXPECT_EQ(up.fields, (net::Fields{{"user_id", "1"}, {"updateType", "6"}}));
  EXPECT_EQ(up.files, (std::vector<net::FilePart>{{"img", "img.png", "image/jpeg", "JPEG"}}));
  // Query fields are appended after the query the address already has, joined by '&': "?x=1" plus
  // page_no=2 gives "?x=1&page_no=2".
  EXPECT_EQ(server->lastRequest().address(), "http://h/list?x=1&page_no=2");
  EXPECT_EQ(server->lastRequest().field("page_no"), "2");
  EXPECT_EQ(server->pending(), (std::vector<size_t>{0, 1}));
  EXPECT_EQ(server->find("/list"), 1u);

  EXPECT_TRUE(server->respond(1, 200, "body"));
  EXPECT_EQ(b.calls, 1);  // answered and handled before respond() returns
  EXPECT_EQ(b.data, "body");
  // An answered request is no longer pending, and index 7 was never made, so both calls return
  // false and the completion is not run again.
  EXPECT_FALSE(server->respond(1, 200, "again"));
  EXPECT_FALSE(server->fail(7));
  EXPECT_EQ(b.calls, 1);

  // A failure reaches the completion as an error with status 0 and no data.
  EXPECT_TRUE(server->fail(0));
  EXPECT_EQ(a.calls, 1);
  EXPECT_EQ(a.errorStatus, 0);
  EXPECT_FALSE(a.data.has_value());
  EXPECT_TRUE(server->pending().empty());
}

TEST_F(ScriptedTransportTest, OnlyTwoHundredsCarryData) {
  struct Case {
    int status;
    bool data;
  } cases[] = {{200, true}, {204, true}, {299, true}, {199, false}, {301, false}, {404, false}, {500, false}};
  for (const auto& c : cases) {
    Outcome out;
    net::HttpClient::get("http://h/x", {}, record(out));
    // last() is the index of the newest request, and each pass makes exactly one.
    server->respond(server->last(), c.status, "{}");
    EXPECT_EQ(out.calls, 1) << c.status;
    EXPECT_EQ(out.data.has_value(), c.data) << c.status;
    EXPECT_EQ(out.errorStatus, c.data ? -1 : c.status) << c.status;
  }
}

// A caller that keeps a reply's bytes (a picture's decode) gets the very bytes the transport ended
// with, not a copy of a reply that may be megabytes; a failure gives none.
TEST_F(ScriptedTransportTest, SendTakingBodyHandsOverTheRepliesOwnBytes) {
  std::optional<std::string> got;
  const char* gotAt = nullptr;
  int calls = 0;
  auto keep = [&](const net::Error* error, std::optional<std::string> data) {
    ++calls;
    EXPECT_EQ(error == nullptr, data.has_value());
    got = std::move(data);
    gotAt = got ? got->data() : nullptr;
  };
  net::Request ok, refused;
  ok.url = "http://h/cover.jpg";
  refused.url = "http://h/gone.jpg";
  net::HttpClient::sendTakingBody(ok, keep);
  net::HttpClient::sendTakingBody(refused, keep);

  // The 1 MiB body is moved in, and its buffer address is kept so the test can prove the
  // completion got those same bytes.
  std::string body(1 << 20, 'j');
  const char* bodyAt = body.data();
  ASSERT_TRUE(server->respondTo("cover", 200, std::move(body)));
  runUntilIdle();
  EXPECT_EQ(calls, 1);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->size(), 1u << 20);
  EXPECT_EQ(gotAt, bodyAt);

  ASSERT_TRUE(server->respondTo("gone", 404, "not here"));
  runUntilIdle();
  EXPECT_EQ(calls, 2);
  EXPECT_FALSE(got.has_value());
}

TEST_F(ScriptedTransportTest, RespondToAnswersTheOldestMatchingRequest) {
  Outcome first, second;
  net::HttpClient::get("http://h/a.action", {}, record(first));
  net::HttpClient::get("http://h/a.action", {}, record(second));
  // The two requests share an address, so only the older one is answered; an address with no
  // pending request makes respondTo return false.
  EXPECT_TRUE(server->respondJsonTo("a.action", {{"status", 1}}));
  EXPECT_EQ(first.calls, 1);
  EXPECT_EQ(second.calls, 0);
  EXPECT_FALSE(server->respondTo("b.action", 200, ""));
}

TEST_F(ScriptedTransportTest, ResetGoesBackToTheDefaultTransport) {
  EXPECT_EQ(net::HttpClient::transport(), server);
  net::HttpClient::resetTransport();
  EXPECT_NE(net::HttpClient::transport(), server);
  EXPECT_NE(net::HttpClient::transport(), nullptr);
}

// A request the transport forgets never completes, and what its completion captured is let go, on the
// main loop, rather than kept for a reply that cannot come.
TEST_F(ScriptedTransportTest, AForgottenRequestLetsGoOfItsCompletionWithoutRunningIt) {
  Outcome out;
  auto capture = std::make_shared<int>(0);
  std::weak_ptr<int> captured = capture;
  net::HttpClient::get("http://h/x", {}, [&out, capture](const net::Error*, const auto&) { ++out.calls; });
  // From here on only the completion keeps the int alive, so `captured` expires exactly when the
  // completion is let go.
  capture.reset();
  EXPECT_EQ(loop().heldObjects(), 1u);
  server->clear();
  // The completion is released on the main loop, so the loop must run before the weak pointer is
  // checked.
  runUntilIdle();
  EXPECT_TRUE(captured.expired());
  EXPECT_EQ(loop().heldObjects(), 0u);
  EXPECT_EQ(out.calls, 0);
}

TEST_F(ScriptedTransportTest, ReplyAfterItsLoopIsGoneIsDropped) {
  Outcome out;
  auto mine = base::RunLoop::mainRef();
  auto gone = std::make_shared<base::RunLoop>(std::make_shared<base::ManualClock>());
  base::RunLoop::setMain(gone);
  // The request is made while `gone` is the main loop, so its reply belongs to that loop; once the
  // loop is destroyed, respond still succeeds but the completion never runs.
  net::HttpClient::get("http://h/x", {}, record(out));
  base::RunLoop::setMain(mine);
  gone.reset();
  EXPECT_TRUE(server->respond(0, 200, "late"));
  EXPECT_EQ(out.calls, 0);
}

}  // namespace
