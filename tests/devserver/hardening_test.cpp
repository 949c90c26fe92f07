// devserver facing hostile or careless clients: bodies that cannot be read, slow senders, credentials
// in stored addresses, pages of a moving ranking, forged pictures, an analytics flood.
#include <sqlite3.h>

#include <atomic>
#include <fstream>
#include <set>
#include <thread>
#include <vector>

#include "DevServerFixture.h"

namespace {

using devserver::test::DevServerTest;
using devserver::test::Json;
using devserver::test::RawConnection;
namespace fs = std::filesystem;

// The collector's own token: an event with any other is refused.
const std::string kSaToken = devserver::Options{}.analyticsToken;

std::size_t filesIn(const fs::path& dir) {
  std::size_t n = 0;
  std::error_code ec;
  for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
    ++n;
  return n;
}

TEST_F(DevServerTest, UnreadableBodiesAreRefusedAndStoreNothing) {
  const int port = server_->port();
  const std::string feedback = path("appUserAction!addEchoMessage");
  const std::string form = "user_id=1&echo_type=1&message=hello&contact1=";
  const std::string sa = std::string("/sa?token=") + kSaToken;
  const std::string boundary = "XyZ";
  const std::string upload =
      "--XyZ\r\nContent-Disposition: form-data; name=\"video\"; filename=\"a.mp4\"\r\n"
      "Content-Type: video/mp4\r\n\r\n" +
      devserver::test::tinyMp4() + "\r\n--XyZ--\r\n";
  auto post = [](const std::string& target, const std::string& type, const std::string& framing,
                 const std::string& body) {
    return "POST " + target + " HTTP/1.1\r\nHost: x\r\nContent-Type: " + type + "\r\n" + framing + "\r\n" +
           body;
  };
  const std::string formType = "application/x-www-form-urlencoded";
  const std::string multipart = "multipart/form-data; boundary=" + boundary;
  const std::string len = "Content-Length: ";
  struct Case {
    const char* what;
    std::string request;
    int status;
    bool cutShort = false;  // the client stops sending before the declared end
  };
  const std::vector<Case> cases = {
      {"over the limit", post(sa, formType, len + "99999999999\r\n", "data=1"), 413},
      {"negative", post(sa, formType, len + "-1\r\n", "data=1"), 400},
      {"overflowing", post(feedback, formType, len + "99999999999999999999999\r\n", form), 400},
      {"not a number", post(feedback, formType, len + "12abc\r\n", form), 400},
      {"two lengths", post(feedback, formType, len + "5\r\n" + len + "6\r\n", form), 400},
      {"length and chunks",
       post(sa, formType, len + "6\r\nTransfer-Encoding: chunked\r\n", "6\r\ndata=1\r\n0\r\n\r\n"), 400},
      {"unknown coding", post(sa, formType, "Transfer-Encoding: gzip\r\n", "data=1"), 400},
      {"bad chunk size (sa)",
       post(sa, formType, "Transfer-Encoding: chunked\r\n", "zz\r\ndata=1\r\n0\r\n\r\n"), 400},
      {"bad chunk size (api)",
       post(feedback, formType, "Transfer-Encoding: chunked\r\n", "zz\r\n" + form + "\r\n0\r\n\r\n"), 400},
      {"bad chunk size (upload)",
       post("/v/upload", multipart, "Transfer-Encoding: chunked\r\n", "zz\r\n" + upload + "\r\n0\r\n\r\n"),
       400},
      {"negative chunk size",
       post("/v/upload", multipart, "Transfer-Encoding: chunked\r\n", "-5\r\n" + upload), 400, true},
      {"cut short (sa)", post(sa, formType, len + "100\r\n", "data=1"), 400, true},
      {"cut short (api)", post(feedback, formType, len + "500\r\n", form), 400, true},
      {"cut short (upload)",
       post("/v/upload", multipart, len + std::to_string(upload.size() + 50) + "\r\n", upload), 400, true},
  };
  const auto feedbackBefore = call("appUserAction!getEchoMessageType", {});  // the server is up
  ASSERT_EQ(feedbackBefore.value("status", ""), "1");
  for (const auto& c : cases) {
    RawConnection conn(port);
    ASSERT_TRUE(conn.ok());
    ASSERT_TRUE(conn.send(c.request)) << c.what;
    if (c.cutShort) conn.endSending();
    bool closed = false;
    const std::string reply = conn.receive(3, &closed);
    EXPECT_EQ(RawConnection::statusOf(reply), c.status) << c.what << "\n" << reply;
    EXPECT_TRUE(closed) << c.what << ": the connection stays open after an error answer";
    const auto at = reply.find("\r\n\r\n");
    const Json body = Json::parse(at == std::string::npos ? "" : reply.substr(at + 4), nullptr, false);
    EXPECT_EQ(body.value("status", ""), "0") << c.what;
  }
  EXPECT_TRUE(server_->analyticsEvents().empty());
  EXPECT_EQ(filesIn(root_ / "data" / "storage"), 0u);
  // The same feedback, well framed, is taken: the refusals above were about framing alone.
  auto res = client_->Post(feedback, form, formType);
  ASSERT_TRUE(res);
  EXPECT_EQ(Json::parse(res->body).value("status", ""), "1") << res->body;
}

TEST_F(DevServerTest, BodilessPostsAndLongAddressesAreAnsweredAtOnce) {
  struct Case {
    std::string request;
    int status;
  };
  const std::vector<Case> cases = {
      // No length means no body, not "read until the client hangs up".
      {std::string("POST /sa?token=") + kSaToken + " HTTP/1.1\r\nHost: x\r\n\r\n", 400},
      {"POST " + path("videoApi!typeList") + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 200},
      {"GET /" + std::string(9000, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n", 414},
      {"GET / HTTP/1.1\r\nX-Big: " + std::string(20000, 'b') + "\r\n\r\n", 431},
  };
  for (const auto& c : cases) {
    RawConnection conn(server_->port());
    ASSERT_TRUE(conn.send(c.request));
    const auto start = std::chrono::steady_clock::now();
    const std::string reply = conn.receive(0.8);
    EXPECT_EQ(RawConnection::statusOf(reply), c.status) << c.request.substr(0, 60);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(700))
        << c.request.substr(0, 60) << ": the answer waited";
  }
  EXPECT_TRUE(server_->analyticsEvents().empty());
}

class SlowClientTest : public DevServerTest {
 protected:
  void tune(devserver::Options& o) override {
    o.headerTimeout = 2.5;
    o.keepAliveTimeout = 1;
  }
};

TEST_F(SlowClientTest, ClientsThatSendSlowlyOrNothingBlockNobody) {
  constexpr int kSlow = 20;
  std::vector<std::unique_ptr<RawConnection>> slow;
  for (int i = 0; i < kSlow; ++i) {
    slow.push_back(std::make_unique<RawConnection>(server_->port()));
    ASSERT_TRUE(slow.back()->ok());
    ASSERT_TRUE(slow.back()->send("POST /sa?token=" + kSaToken + " HTTP/1.1\r\n"));
  }
  // Idle kept-alive connections of well-behaved clients wait too.
  std::vector<std::unique_ptr<httplib::Client>> idle;
  for (int i = 0; i < 10; ++i) {
    idle.push_back(std::make_unique<httplib::Client>("127.0.0.1", server_->port()));
    idle.back()->set_keep_alive(true);
    ASSERT_TRUE(idle.back()->Get("/lookup?id=1"));
  }
  std::atomic<bool> done{false};
  std::thread dribble([&] {
    for (int line = 0; !done && line < 10; ++line) {
      for (auto& c : slow) c->send("X-Line-" + std::to_string(line) + ": 1\r\n");
      for (int i = 0; i < 10 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
  // Meanwhile a normal client is answered at once, on new connections and on a kept-alive one.
  httplib::Client normal("127.0.0.1", server_->port());
  normal.set_keep_alive(true);
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2000);
  int answered = 0;
  while (std::chrono::steady_clock::now() < until) {
    for (bool fresh : {false, true}) {
      httplib::Client once("127.0.0.1", server_->port());
      const auto start = std::chrono::steady_clock::now();
      auto res = (fresh ? once : normal).Post(path("videoApi!typeList"), httplib::Params{});
      ASSERT_TRUE(res);
      EXPECT_EQ(res->status, 200);
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
      ++answered;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_GT(answered, 10);
  // A request whose headers are still coming past the deadline is answered 408 and closed.
  for (auto& c : slow) {
    bool closed = false;
    const std::string reply = c->receive(3, &closed);
    EXPECT_EQ(RawConnection::statusOf(reply), 408);
    EXPECT_TRUE(closed);
  }
  done = true;
  dribble.join();
  EXPECT_TRUE(server_->analyticsEvents().empty());
}

TEST_F(DevServerTest, StoredAddressesCarryNoCredentials) {
  auto up = client_->Post("/v/upload", httplib::MultipartFormDataItems{
                                           devserver::test::kitToken(),
                                           {"video", devserver::test::tinyMp4(), "a.mp4", "video/mp4"},
                                           {"cover", devserver::test::tinyJpeg(), "a.jpg", "image/jpeg"}});
  ASSERT_TRUE(up);
  ASSERT_EQ(up->status, 200) << up->body;
  const std::string id = Json::parse(up->body)["id"];
  const std::string base = server_->baseUrl() + "/v/" + id;
  Json added = call("videoApi!addVideo", {{"user_id", "1"},
                                          {"video_url", base + ".mp4?token=s3cr3t&quality=hd"},
                                          {"cover_avatar", base + ".jpg?access_token=s3cr3t"},
                                          {"description", "新视频"},
                                          {"status", "1"}});
  ASSERT_EQ(added["status"], "1") << added.dump();
  Json v = call("videoApi!queryDetails", {{"video_id", std::to_string(added["video_id"].get<long long>())}});
  EXPECT_EQ(v["video_url"], base + ".mp4?quality=hd");
  EXPECT_EQ(v["video_cover"], base + ".jpg");
  // The token is in no list either, and storage serves the files without it.
  const Json latest = call("videoApi!findList", {{"page_no", "1"}});
  for (const auto& item : latest["video_list"]) EXPECT_EQ(item.dump().find("s3cr3t"), std::string::npos);
  auto served = client_->Get("/v/" + id + ".jpg");
  ASSERT_TRUE(served);
  EXPECT_EQ(served->status, 200);
  EXPECT_EQ(served->body, devserver::test::tinyJpeg());
}

TEST_F(DevServerTest, HotPagesStayDisjointAndCompleteWhileLikesChange) {
  // Readers who like the cards of later pages while the first reader pages through.
  std::vector<std::string> likers;
  for (int i = 0; i < 6; ++i) likers.push_back(registerUser("1370000010" + std::to_string(i)));
  const std::string me = registerUser("13700000200");

  std::set<long long> all;
  for (int page = 1;; ++page) {
    Json r = call("videoApi!findList", {{"page_no", std::to_string(page)}});
    for (const auto& v : r["video_list"]) all.insert(v["video_id"].get<long long>());
    if (r["video_list"].size() < static_cast<size_t>(devserver::kPageSize)) break;
  }
  ASSERT_GT(all.size(), static_cast<size_t>(2 * devserver::kPageSize));

  for (const std::string& reader : {me, std::string()}) {
    std::set<long long> seen;
    std::vector<long long> lastPage;
    for (int page = 1;; ++page) {
      httplib::Params params{{"page_no", std::to_string(page)}, {"type_id", "1"}};
      if (!reader.empty()) params.emplace("user_id", reader);
      Json r = call("videoApi!hotList", params);
      ASSERT_EQ(r["status"], "1");
      lastPage.clear();
      for (const auto& v : r["video_list"]) {
        const long long id = v["video_id"];
        EXPECT_TRUE(seen.insert(id).second) << "video " << id << " repeated on page " << page;
        lastPage.push_back(id);
      }
      if (lastPage.size() < static_cast<size_t>(devserver::kPageSize)) break;
      ASSERT_LT(page, 100);
      // The cards still to come climb far up the live ranking before the next page is asked.
      int n = 0;
      for (long long id : all) {
        if (seen.count(id) || n++ >= 3) continue;
        for (const auto& liker : likers)
          call("videoApi!addVideoPraise",
               {{"user_id", liker}, {"video_id", std::to_string(id)}, {"by_user_id", "1"}});
      }
    }
    EXPECT_EQ(seen, all);
  }
}

TEST_F(DevServerTest, PasswordResetOfAnUnknownNumberLeavesItsCode) {
  const std::string phone = "13911112222";
  ASSERT_EQ(get("appUserAction!sendCode", {{"phone", phone}})["status"], "1");
  Json reset =
      get("appUserAction!UpdatePhonePwd", {{"phone", phone}, {"code", "666666"}, {"user_pwd", "secret1"}});
  EXPECT_EQ(reset["status"], "0");
  EXPECT_EQ(reset["msg"], "该手机号未注册");
  Json reg =
      get("appUserAction!validatePhoneCode", {{"phone", phone}, {"code", "666666"}, {"user_pwd", "secret1"}});
  EXPECT_EQ(reg["status"], "1") << reg.dump();
  EXPECT_EQ(reg["is_reg"], "0");
}

TEST_F(DevServerTest, CoversMustDecodeAtAPlausibleSize) {
  std::string huge = devserver::test::tinyJpeg();
  // The frame header's height and width (after FF C0, length and precision) claim 65535 x 65535.
  const auto sof = huge.find("\xFF\xC0");
  ASSERT_NE(sof, std::string::npos);
  huge.replace(sof + 5, 4, "\xFF\xFF\xFF\xFF");
  std::string truncated = devserver::test::tinyJpeg().substr(0, 180);
  std::string headerOnly("\xFF\xD8\xFF\xC0\x00\x0B\x08\x00\x04\x00\x08\x01\x01\x11\x00\xFF\xD9", 17);
  huge.resize(200, '\0');
  for (const std::string* cover : {&huge, &truncated, &headerOnly}) {
    auto res = client_->Post("/v/upload", httplib::MultipartFormDataItems{
                                              devserver::test::kitToken(),
                                              {"video", devserver::test::tinyMp4(), "a.mp4", "video/mp4"},
                                              {"cover", *cover, "a.jpg", "image/jpeg"}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 415) << res->body;
  }
  EXPECT_EQ(filesIn(root_ / "data" / "storage"), 0u);
  // Avatars are held to the same test.
  auto avatar = client_->Post(
      path("appUserAction!updateUser"),
      httplib::MultipartFormDataItems{
          {"user_id", "1", "", ""}, {"updateType", "6", "", ""}, {"img", huge, "img.png", "image/jpeg"}});
  ASSERT_TRUE(avatar);
  EXPECT_EQ(Json::parse(avatar->body)["status"], "0");
}

class AnalyticsBoundTest : public DevServerTest {
 protected:
  void tune(devserver::Options& o) override {
    o.analyticsKeepEvents = 5;
    o.analyticsKeepBytes = 3000;
  }
};

TEST_F(AnalyticsBoundTest, OnlyRecentEventsAreKept) {
  const std::string target = std::string("/sa?token=") + kSaToken;
  for (int i = 0; i < 8; ++i)
    ASSERT_EQ(client_->Post(target, "event" + std::to_string(i), "text/plain")->status, 200);
  auto events = server_->analyticsEvents();
  ASSERT_EQ(events.size(), 5u);
  EXPECT_EQ(events.front().body, "event3");
  EXPECT_EQ(events.back().body, "event7");
  for (char c : {'a', 'b', 'c'})
    ASSERT_EQ(client_->Post(target, std::string(1200, c), "text/plain")->status, 200);
  events = server_->analyticsEvents();
  std::size_t bytes = 0;
  for (const auto& e : events) bytes += e.body.size();
  EXPECT_LE(bytes, 3000u);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().body, std::string(1200, 'c'));
}

// A data folder from before the analytics token was kept out of the database: events stored with it.
class TokenKeepingDatabaseTest : public DevServerTest {
 protected:
  static constexpr const char* kOldToken = "feedface0badc0de";
  void tune(devserver::Options& o) override {
    fs::create_directories(o.dataDir);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((o.dataDir / "velmor.db").string().c_str(), &db), SQLITE_OK);
    const std::string sql = std::string(
                                "CREATE TABLE analytics_events(id INTEGER PRIMARY KEY, token TEXT NOT NULL, "
                                "content_type TEXT NOT NULL, body BLOB NOT NULL, created INTEGER NOT NULL);"
                                "INSERT INTO analytics_events(token, content_type, body, created) VALUES('") +
                            kOldToken + "', 'text/plain', 'an old event', 1);";
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
};

TEST_F(TokenKeepingDatabaseTest, OpensKeepsTheEventsAndForgetsTheTokens) {
  const std::string sa = "/sa?token=" + server_->options().analyticsToken;
  ASSERT_EQ(client_->Post(sa, "a new event", "text/plain")->status, 200);
  auto events = server_->analyticsEvents();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].body, "an old event");
  EXPECT_EQ(events[1].body, "a new event");
  server_->stop();
  // Neither token is anywhere in the data folder's files, freed pages and the log included.
  for (const auto& entry : fs::directory_iterator(root_ / "data")) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.find(kOldToken), std::string::npos) << entry.path();
    EXPECT_EQ(bytes.find(server_->options().analyticsToken), std::string::npos) << entry.path();
  }
}

}  // namespace
