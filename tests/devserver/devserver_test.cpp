// devserver over real HTTP on a free loopback port, with a fresh data folder per test.
#include <gtest/gtest.h>
#include <httplib.h>
#include <stdlib.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>

#include "DevServerFixture.h"
#include "devserver/server.h"

namespace {

using devserver::test::DevServerTest;
using devserver::test::Json;
namespace fs = std::filesystem;

TEST_F(DevServerTest, RepliesFollowTheConventionAndRefuseUnknownAddresses) {
  Json types = call("videoApi!typeList", {});
  EXPECT_EQ(types["status"], "1");
  ASSERT_EQ(types["type_list"].size(), static_cast<size_t>(devserver::kSampleVideoTypeCount));
  // Tabs read `week_cover` as title and `video_id` as type id, ids 1..n in list order.
  for (size_t i = 0; i < types["type_list"].size(); ++i) {
    EXPECT_EQ(types["type_list"][i]["video_id"], static_cast<int>(i + 1));
    EXPECT_TRUE(types["type_list"][i]["week_cover"].is_string());
  }

  Json hot = call("videoApi!hotList", {{"page_no", "1"}, {"type_id", "1"}});
  ASSERT_EQ(hot["status"], "1");
  ASSERT_FALSE(hot["video_list"].empty());
  for (const char* key :
       {"video_id", "video_url", "video_cover", "video_describe", "create_time", "play_nums", "author_id",
        "author_name", "author_avatar", "is_concern", "cover_width", "cover_hieght"})
    EXPECT_TRUE(hot["video_list"][0].contains(key)) << key;
  EXPECT_EQ(hot["video_list"][0]["video_url"].get<std::string>().rfind(server_->baseUrl() + "/media/", 0),
            0u);

  struct Case {
    std::string method, target;
    int status;
  };
  for (const Case& c : std::vector<Case>{{"GET", "/velmor/app/videoApi!noSuchOp.action", 404},
                                         {"GET", "/velmor/app/videoApi!hotList.action", 405},
                                         {"POST", "/velmor/app/appUserAction!sendCode.action", 405},
                                         {"GET", "/elsewhere", 404}}) {
    auto res = c.method == "GET" ? client_->Get(c.target)
                                 : client_->Post(c.target, "", "application/x-www-form-urlencoded");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status) << c.target;
    Json j = Json::parse(res->body, nullptr, false);
    EXPECT_EQ(j.value("status", ""), "0") << c.target;
    EXPECT_FALSE(j.value("msg", "").empty()) << c.target;
  }
}

TEST_F(DevServerTest, PhoneLoginRegistrationAndReset) {
  Json ok = get("appUserAction!validatePhoneLogin",
                {{"phone", std::to_string(devserver::kFirstSamplePhone)}, {"user_pwd", "123456"}});
  EXPECT_EQ(ok["status"], "1");
  EXPECT_EQ(ok["user_id"], 1);
  Json bad = get("appUserAction!validatePhoneLogin",
                 {{"phone", std::to_string(devserver::kFirstSamplePhone)}, {"user_pwd", "1234567"}});
  EXPECT_EQ(bad["status"], "0");
  EXPECT_FALSE(bad.contains("user_id"));

  // A wrong code is refused and leaves the sent one usable.
  get("appUserAction!sendCode", {{"phone", "13912345678"}});
  EXPECT_EQ(get("appUserAction!validatePhoneCode",
                {{"phone", "13912345678"}, {"code", "000000"}, {"user_pwd", "secret1"}})["status"],
            "0");
  Json reg = get("appUserAction!validatePhoneCode",
                 {{"phone", "13912345678"}, {"code", "666666"}, {"user_pwd", "secret1"}});
  ASSERT_EQ(reg["status"], "1");
  EXPECT_EQ(reg["is_reg"], "0");
  // The code is used up; a country prefix reaches the same account.
  EXPECT_EQ(get("appUserAction!validatePhoneCode",
                {{"phone", "13912345678"}, {"code", "666666"}, {"user_pwd", "secret1"}})["status"],
            "0");
  Json login = get("appUserAction!validatePhoneLogin", {{"phone", "8613912345678"}, {"user_pwd", "secret1"}});
  EXPECT_EQ(login["user_id"], reg["user_id"]);

  get("appUserAction!sendCode", {{"phone", "13912345678"}});
  EXPECT_EQ(get("appUserAction!validatePhoneCode",
                {{"phone", "13912345678"}, {"code", "666666"}, {"user_pwd", "secret1"}})["is_reg"],
            "1");
  // WeChat sign-in binds the platform's account id to one user.
  const httplib::Params wx{{"u_id", "wx-1"}, {"loginWay", "ios"}, {"type", "weixin"}, {"access_token", "t"}};
  Json first = get("appUserAction!getAccessToken", wx);
  ASSERT_EQ(first["status"], "1");
  EXPECT_EQ(get("appUserAction!getAccessToken", wx)["user_id"], first["user_id"]);

  get("appUserAction!sendCode", {{"phone", "13912345678"}});
  EXPECT_EQ(get("appUserAction!UpdatePhonePwd",
                {{"phone", "13912345678"}, {"code", "666666"}, {"user_pwd", "secret2"}})["user_id"],
            reg["user_id"]);
  EXPECT_EQ(
      get("appUserAction!validatePhoneLogin", {{"phone", "13912345678"}, {"user_pwd", "secret1"}})["status"],
      "0");
  EXPECT_EQ(
      get("appUserAction!validatePhoneLogin", {{"phone", "13912345678"}, {"user_pwd", "secret2"}})["status"],
      "1");
}

TEST_F(DevServerTest, LikeAndUnlikeChangeTheCountsOnce) {
  const std::string me = registerUser("13700000001");
  auto details = [&] { return call("videoApi!queryDetails", {{"video_id", "1"}, {"user_id", me}}); };
  Json before = details();
  ASSERT_EQ(before["status"], "1");
  EXPECT_EQ(before["is_like"], 0);
  const int likes = before["like_nums"];

  const httplib::Params like{{"user_id", me}, {"video_id", "1"}, {"by_user_id", "1"}};
  EXPECT_EQ(call("videoApi!addVideoPraise", like)["status"], "1");
  EXPECT_EQ(call("videoApi!addVideoPraise", like)["status"], "0");  // a second like counts nothing
  Json after = details();
  EXPECT_EQ(after["is_like"], 1);
  EXPECT_EQ(after["like_nums"], likes + 1);
  // The author sees it among the like notices.
  Json notices = get("infoApi!queryPraiseInfo", {{"user_id", "1"}, {"page_no", "1"}});
  ASSERT_FALSE(notices["info_list"].empty());
  EXPECT_EQ(notices["info_list"][0]["user_id"].dump(), me);

  const httplib::Params unlike{{"user_id", me}, {"video_id", "1"}};
  EXPECT_EQ(call("videoApi!delVideoPraise", unlike)["status"], "1");
  EXPECT_EQ(call("videoApi!delVideoPraise", unlike)["status"], "0");
  EXPECT_EQ(details()["like_nums"], likes);
}

TEST_F(DevServerTest, PagesAreFixedSizeAndDisjoint) {
  std::set<long long> seen;
  size_t total = 0;
  for (int page = 1;; ++page) {
    Json r = call("videoApi!findList", {{"page_no", std::to_string(page)}});
    ASSERT_EQ(r["status"], "1");
    const auto& list = r["video_list"];
    ASSERT_LE(list.size(), static_cast<size_t>(devserver::kPageSize));
    for (const auto& v : list) EXPECT_TRUE(seen.insert(v["video_id"].get<long long>()).second);
    total += list.size();
    if (list.size() < static_cast<size_t>(devserver::kPageSize)) break;
    ASSERT_LT(page, 100);
  }
  EXPECT_EQ(total, seen.size());
  EXPECT_GT(total, static_cast<size_t>(2 * devserver::kPageSize));
  // Private sample videos stay out of the public feed.
  EXPECT_EQ(call("videoApi!queryDetails", {{"video_id", "4"}, {"user_id", "2"}})["status"], "0");
  EXPECT_EQ(call("videoApi!queryDetails", {{"video_id", "4"}, {"user_id", "1"}})["status"], "1");
}

TEST_F(DevServerTest, BadInputIsRefusedWithAMessage) {
  struct Case {
    std::string op;
    httplib::Params params;
    bool get;
  };
  const std::vector<Case> cases = {
      {"videoApi!findList", {}, false},                                                // missing page_no
      {"videoApi!findList", {{"page_no", "abc"}}, false},                              // not a number
      {"videoApi!findList", {{"page_no", "0"}}, false},                                // pages count from 1
      {"videoApi!findList", {{"page_no", "99999999999999999999"}}, false},             // overflow
      {"videoApi!hotList", {{"page_no", "1"}, {"type_id", "99"}}, false},              // unknown type
      {"videoApi!queryDetails", {{"video_id", "12x"}}, false},                         // malformed id
      {"videoApi!queryDetails", {{"video_id", "999999"}}, false},                      // unknown video
      {"videoApi!addVideoPraise", {{"video_id", "1"}}, false},                         // nobody signed in
      {"videoApi!addVideoPraise", {{"user_id", "424242"}, {"video_id", "1"}}, false},  // unknown user
      {"videoApi!addComment", {{"user_id", "2"}, {"video_id", "1"}, {"content", "  "}}, false},
      {"videoApi!addComment", {{"user_id", "2"}, {"video_id", "1"}, {"content", "\xff\xfe"}}, false},
      {"appConcernAction!addConcern", {{"user_id", "2"}, {"guest_id", "2"}}, false},  // oneself
      {"appConcernAction!queryConcern", {{"user_id", "1"}, {"concern_type", "3"}, {"page_no", "1"}}, true},
      {"appUserAction!updateUser", {{"user_id", "1"}, {"updateType", "3"}, {"content", "101"}}, false},
      {"appUserAction!updateUser", {{"user_id", "1"}, {"updateType", "4"}, {"content", "1,301"}}, false},
      {"appUserAction!sendCode", {{"phone", "12345"}}, true},
      {"infoApi!delNewInfo", {{"info_id", "-1"}}, true},
      {"videoApi!addVideo",
       {{"user_id", "1"},
        {"video_url", "file:///etc/passwd"},
        {"cover_avatar", "x"},
        {"description", ""},
        {"status", "1"}},
       false},
  };
  for (const auto& c : cases) {
    Json r = call(c.op, c.params, c.get);
    EXPECT_EQ(r.value("status", ""), "0") << c.op << " " << httplib::detail::params_to_query_str(c.params);
    EXPECT_FALSE(r.value("msg", "").empty()) << c.op;
  }
  // Past the limits: a long comment is refused by its text, an oversized body by HTTP.
  Json tooLong = call("videoApi!addComment",
                      {{"user_id", "2"}, {"video_id", "1"}, {"content", std::string(600 * 3, 'x')}});
  EXPECT_EQ(tooLong.value("status", ""), "0");
  EXPECT_NE(tooLong.value("msg", "").find("content"), std::string::npos);
  auto huge = client_->Post(path("videoApi!addComment"), std::string(5 * 1024 * 1024, 'a'),
                            "application/x-www-form-urlencoded");
  ASSERT_TRUE(huge);
  EXPECT_EQ(huge->status, 413);

  // A refused comment still says that the comment switches let it through, so `msg` is what shows.
  EXPECT_EQ(call("videoApi!addComment", {{"user_id", "2"}, {"video_id", "1"}})["comment_status"], 1);
}

TEST_F(DevServerTest, UploadsStayInTheirFolder) {
  const std::string mp4 = devserver::test::tinyMp4();
  const std::string jpeg = devserver::test::tinyJpeg();  // 8 x 4

  // Only an upload with the storage's token is taken; downloads below need none.
  for (const std::string& token :
       {std::string(), std::string("0000000000000000"), devserver::Options{}.kitToken + "0"}) {
    httplib::MultipartFormDataItems items{{"video", mp4, "a.mp4", "video/mp4"}};
    if (!token.empty()) items.push_back({"token", token, "", ""});
    auto refused = client_->Post("/v/upload", items);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 403) << token;
  }
  EXPECT_TRUE(fs::is_empty(root_ / "data" / "storage"));

  auto bad = client_->Post("/v/upload",
                           httplib::MultipartFormDataItems{devserver::test::kitToken(),
                                                           {"video", mp4, "../../escape.mp4", "video/mp4"}});
  ASSERT_TRUE(bad);
  EXPECT_EQ(bad->status, 400);
  auto good =
      client_->Post("/v/upload", httplib::MultipartFormDataItems{devserver::test::kitToken(),
                                                                 {"video", mp4, "a.mp4", "video/mp4"},
                                                                 {"cover", jpeg, "a.jpg", "image/jpeg"}});
  ASSERT_TRUE(good);
  ASSERT_EQ(good->status, 200) << good->body;
  const std::string id = Json::parse(good->body)["id"];
  auto served = client_->Get("/v/" + id + ".mp4");
  ASSERT_TRUE(served);
  EXPECT_EQ(served->body, mp4);
  EXPECT_EQ(client_->Get("/v/..%2Fvelmor.db")->status, 404);

  // The published video takes its cover's size from storage.
  Json added = call("videoApi!addVideo", {{"user_id", "1"},
                                          {"video_url", server_->baseUrl() + "/v/" + id + ".mp4?token="},
                                          {"cover_avatar", server_->baseUrl() + "/v/" + id + ".jpg?token="},
                                          {"description", "新视频 #美食# @小红"},
                                          {"aitUserIds", "2"},
                                          {"status", "1"}});
  ASSERT_EQ(added["status"], "1") << added.dump();
  Json v = call("videoApi!queryDetails", {{"video_id", std::to_string(added["video_id"].get<long long>())}});
  EXPECT_EQ(v["video_describe"], "新视频 #{美食} @{小红:2}");
  EXPECT_EQ(v["video_nontag_desc"], "新视频 #美食# @小红");
  // User 2 is told of the mention; a picked friend the text does not mention, or an e-mail address,
  // tells nobody.
  auto mentionsOf = [&](const std::string& user) {
    std::vector<long long> videos;
    const Json reply = get("infoApi!queryAitInfo", {{"user_id", user}, {"page_no", "1"}});
    for (const auto& n : reply["info_list"]) videos.push_back(n["video_id"].get<long long>());
    return videos;
  };
  EXPECT_EQ(mentionsOf("2").front(), added["video_id"].get<long long>());
  // The same upload registered again by its uploader (the first answer lost on its way): that video,
  // not a second one, and no second notice.
  const size_t mentions2 = mentionsOf("2").size();
  Json again = call("videoApi!addVideo", {{"user_id", "1"},
                                          {"video_url", server_->baseUrl() + "/v/" + id + ".mp4?token=other"},
                                          {"cover_avatar", server_->baseUrl() + "/v/" + id + ".jpg?token="},
                                          {"description", "新视频 #美食# @小红"},
                                          {"aitUserIds", "2"},
                                          {"status", "1"}});
  ASSERT_EQ(again["status"], "1") << again.dump();
  EXPECT_EQ(again["video_id"], added["video_id"]);
  EXPECT_EQ(mentionsOf("2").size(), mentions2);
  const auto before3 = mentionsOf("3");
  // Another user's registration of the same address is a video of its own.
  Json quiet = call("videoApi!addVideo", {{"user_id", "2"},
                                          {"video_url", server_->baseUrl() + "/v/" + id + ".mp4"},
                                          {"cover_avatar", server_->baseUrl() + "/v/" + id + ".jpg"},
                                          {"description", "合作联系 demo@example.com <at>nobody</at>"},
                                          {"aitUserIds", "3"},
                                          {"status", "1"}});
  ASSERT_EQ(quiet["status"], "1") << quiet.dump();
  EXPECT_EQ(mentionsOf("3"), before3);
  Json latest = call("videoApi!findList", {{"page_no", "1"}});
  bool found = false;
  for (const auto& item : latest["video_list"]) {
    if (item["video_id"] == added["video_id"]) {
      found = true;
      EXPECT_EQ(item["cover_width"], 8);
      EXPECT_EQ(item["cover_hieght"], 4);
    }
  }
  EXPECT_TRUE(found);

  // Avatars: a client file name that climbs out is refused; nothing lands outside the data folder.
  httplib::MultipartFormDataItems avatar{
      {"user_id", "1", "", ""}, {"updateType", "6", "", ""}, {"img", jpeg, "../../img.png", "image/jpeg"}};
  auto res = client_->Post(path("appUserAction!updateUser"), avatar);
  ASSERT_TRUE(res);
  EXPECT_EQ(Json::parse(res->body)["status"], "0");
  avatar[2].filename = "img.png";
  res = client_->Post(path("appUserAction!updateUser"), avatar);
  EXPECT_EQ(Json::parse(res->body)["status"], "1");
  for (const auto& entry : fs::recursive_directory_iterator(root_)) {
    if (entry.is_regular_file()) {
      EXPECT_EQ(entry.path().string().rfind((root_ / "data").string(), 0), 0u) << entry.path();
    }
  }
  EXPECT_FALSE(fs::exists(root_ / "escape.mp4"));
}

TEST_F(DevServerTest, CommentsNoticesAndDeletion) {
  const std::string me = registerUser("13700000002");
  const int before = call("videoApi!queryCommentList", {{"video_id", "2"}, {"page_no", "1"}})["comment_num"];
  Json posted = call(
      "videoApi!addComment",
      {{"video_id", "2"}, {"user_id", me}, {"reply_id", "1"}, {"content", "好看[赞]"}, {"by_content", ""}});
  ASSERT_EQ(posted["status"], "1");
  EXPECT_EQ(posted["comment_status"], 1);
  Json list = call("videoApi!queryCommentList", {{"video_id", "2"}, {"page_no", "1"}});
  EXPECT_EQ(list["comment_num"], before + 1);
  EXPECT_EQ(list["comment_list"][0]["content"], "好看[赞]");
  const std::string comId = std::to_string(posted["com_id"].get<long long>());

  // The author (user 1) has a new comment notice until the comment tab is read.
  EXPECT_EQ(get("infoApi!queryNewInfo", {{"user_id", "1"}})["is_new_comment"], 1);
  Json inbox = get("infoApi!queryCommentInfo", {{"user_id", "1"}, {"page_no", "1"}});
  ASSERT_FALSE(inbox["info_list"].empty());
  EXPECT_EQ(inbox["info_list"][0]["info_content"], "好看[赞]");
  EXPECT_EQ(get("infoApi!queryNewInfo", {{"user_id", "1"}})["is_new_comment"], 0);
  const std::string infoId = std::to_string(inbox["info_list"][0]["info_id"].get<long long>());
  EXPECT_EQ(get("infoApi!delNewInfo", {{"info_id", infoId}, {"user_id", "3"}})["status"], "0");
  EXPECT_EQ(get("infoApi!delNewInfo", {{"info_id", infoId}})["status"], "1");
  EXPECT_EQ(get("infoApi!delNewInfo", {{"info_id", infoId}})["status"], "0");

  const httplib::Params del{{"user_id", "3"}, {"video_id", "2"}, {"comment_id", comId}};
  EXPECT_EQ(call("videoApi!deleteComment", del)["status"], "0");  // neither commenter nor author
  EXPECT_EQ(
      call("videoApi!deleteComment", {{"user_id", me}, {"video_id", "2"}, {"comment_id", comId}})["status"],
      "1");
  EXPECT_EQ(call("videoApi!queryCommentList", {{"video_id", "2"}, {"page_no", "1"}})["comment_num"], before);
}

TEST_F(DevServerTest, PeersAnswer) {
  auto share = client_->Get("/velmor/video/videoAction!sharePage.action?user_id=1&&video_id=2");
  ASSERT_TRUE(share);
  EXPECT_EQ(share->status, 200);
  EXPECT_NE(share->body.find("<video"), std::string::npos);
  EXPECT_EQ(client_->Get("/velmor/video/videoAction!sharePage.action?user_id=&&video_id=4")->status, 404);

  // The app's client posts a form whose `data` is the event; the collector's own port takes it too.
  ASSERT_GT(server_->analyticsPort(), 0);
  httplib::Client sink("127.0.0.1", server_->analyticsPort());
  const std::string sa = "/sa?token=" + server_->options().analyticsToken;
  auto sent = sink.Post(sa, httplib::Params{{"data", R"({"event":"hotPage"})"}});
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->status, 200);
  EXPECT_EQ(client_->Post(sa, "[1,2]", "application/json")->status, 200);
  EXPECT_EQ(client_->Post("/sa?token=nope", "{}", "application/json")->status, 400);
  // A token of the right form that is not the collector's is refused and stores nothing.
  EXPECT_EQ(client_->Post("/sa?token=0123456789abcdef", "{}", "application/json")->status, 403);
  auto events = server_->analyticsEvents();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].body, R"({"event":"hotPage"})");
  EXPECT_EQ(events[1].body, "[1,2]");

  Json found = Json::parse(client_->Post("/lookup?id=123456", "", "text/plain")->body);
  EXPECT_EQ(found["resultCount"], 1);
  EXPECT_EQ(found["results"][0]["version"], server_->options().storeVersion);
  EXPECT_EQ(Json::parse(client_->Get("/lookup?id=")->body)["resultCount"], 0);
}

}  // namespace
