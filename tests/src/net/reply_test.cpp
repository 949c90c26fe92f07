/*
 * Tests velmor::handleReply, the step each request callback runs with the screen, an error
 * pointer, the optional body and a success callback, returning whether that callback ran. The
 * ReplyTest helper stands in a 500 error whenever no body is given, so every failure path runs
 * without a network. Cases cover which status values succeed, which toast each failure shows,
 * hiding the screen's loading hint, and the named ReplyOptions exceptions. advance() moves the
 * manual clock so one toast is gone before the next is checked.
 */
#include "src/net/Reply.h"

#include "reply_fixture.h"
#include "src/ui/HUD.h"

namespace {

using nettest::ScreenTest;
using velmor::ReplyOptions;

class ReplyTest : public ScreenTest {
 protected:
  // Runs the reply pattern on `data` (nullopt: no data) and reports whether onSuccess ran.
  bool reply(const std::optional<std::string>& data, const ReplyOptions& options = {}) {
    // Reset on each call so the check below judges this reply alone.
    successes = 0;
    // Passed only when data is nullopt; a present body always goes in with a null error.
    velmor::RequestError error{500, "x"};
    const bool ok = velmor::handleReply(
        *screen, data ? nullptr : &error, data, [this](const base::Json&) { ++successes; }, options);
    // Ties the result to the callback: true exactly when onSuccess ran once.
    EXPECT_EQ(ok, successes == 1);
    return ok;
  }
  void showLoadingHint() {
    // The hint is stored in screen->HUD, which hintShown reads; a null HUD counts as no hint.
    velmor::showHudInView(*screen, *screen->view(), "数据加载中", gfx::Color::clear());
  }
  bool hintShown() { return screen->HUD && screen->HUD->isVisible(); }

  int successes = 0;
};

// Only numeric 1, string "1" and true pass; "01", " 1", "true", 2, 0, null, [1] and a missing
// status all fail.
TEST_F(ReplyTest, StatusFormattedAsTextMustBeOne) {
  struct Case {
    const char* body;
    bool ok;
  } cases[] = {
      {R"({"status":1})", true},     {R"({"status":"1"})", true},     {R"({"status":true})", true},
      {R"({"status":"01"})", false}, {R"({"status":"true"})", false}, {R"({"status":2})", false},
      {R"({"status":0})", false},    {R"({"status":null})", false},   {R"({"msg":"no status"})", false},
      {R"({"status":" 1"})", false}, {R"({"status":[1]})", false},
  };
  for (const auto& c : cases) EXPECT_EQ(reply(std::string(c.body)), c.ok) << c.body;
}

TEST_F(ReplyTest, RefusalShowsMsgAndNoDataShowsLoadFailed) {
  EXPECT_FALSE(reply(std::string(R"({"status":"0","msg":"密码错误"})")));
  EXPECT_EQ(toasts(), std::vector<std::string>{"密码错误"});
  // Lets the first toast expire so the next check sees only the new one.
  advance(2);

  EXPECT_FALSE(reply(std::nullopt));
  EXPECT_EQ(toasts(), std::vector<std::string>{"数据加载失败"});
}

// The expected toast holds only if the body arrives empty alongside the error, since reply()
// passes no error when data is present and would then show the body's msg.
TEST_F(ReplyTest, ServerErrorWithJsonBodyShowsLoadFailedNotItsMsg) {
  velmor::NetworkRequest::postWithURL("http://api/x.action", {}, [this](auto* error, const auto& data) {
    EXPECT_TRUE(error);
    EXPECT_EQ(error ? error->httpStatus : 0, 500);
    reply(data);
  });
  server->respond(0, 500, R"({"status":"0","msg":"内部错误"})");
  EXPECT_EQ(successes, 0);
  EXPECT_EQ(toasts(), std::vector<std::string>{"数据加载失败"});
}

TEST_F(ReplyTest, BodyThatIsNotAJsonObjectFailsWithLoadFailed) {
  // Empty text, HTML, an array, null, a string, a number and a truncated object: none is a JSON
  // object.
  for (const char* body : {"", "<html>oops</html>", "[1,2]", "null", R"("text")", "1", R"({"status":1)"}) {
    EXPECT_FALSE(reply(std::string(body))) << body;
    EXPECT_EQ(toasts(), std::vector<std::string>{"数据加载失败"}) << body;
    advance(2);
  }
}

TEST_F(ReplyTest, EveryReplyHidesTheHintFirst) {
  for (auto data : {std::optional<std::string>(R"({"status":1})"),
                    std::optional<std::string>(R"({"status":0})"), std::optional<std::string>()}) {
    showLoadingHint();
    reply(data);
    EXPECT_FALSE(hintShown());
  }
}

// Only the first request is answered, yet the second hint and every shown overlay in the window
// are gone.
TEST_F(ReplyTest, FirstReplyHidesTheSecondLoadingHint) {
  int replies = 0;
  auto block = [&](auto* error, const auto& data) {
    ++replies;
    velmor::handleReply(*screen, error, data, nullptr);
  };
  showLoadingHint();
  velmor::NetworkRequest::postWithURL("http://api/list.action", {}, block);
  showLoadingHint();
  auto second = screen->HUD;
  velmor::NetworkRequest::postWithURL("http://api/flags.action", {}, block);

  // Answers request 0 (list.action); flags.action stays pending, so the block runs once.
  server->respondJson(0, {{"status", 1}});
  EXPECT_EQ(replies, 1);
  EXPECT_FALSE(second->isVisible());
  EXPECT_TRUE(visibleHuds().empty());
}

TEST_F(ReplyTest, NamedExceptions) {
  // Keep the hint.
  showLoadingHint();
  // keepHint leaves the hint up even on the no-data failure.
  reply(std::nullopt, ReplyOptions().keepHint());
  EXPECT_TRUE(hintShown());

  // Hide only on the no-data path.
  reply(std::string(R"({"status":1})"), ReplyOptions().hideOnlyWithoutData());
  EXPECT_TRUE(hintShown());
  reply(std::nullopt, ReplyOptions().hideOnlyWithoutData());
  EXPECT_FALSE(hintShown());
  advance(2);

  // Show nothing on any failure.
  for (auto data : {std::optional<std::string>(R"({"status":0,"msg":"m"})"), std::optional<std::string>("x"),
                    std::optional<std::string>()}) {
    // silent shows no toast for a refusal, a non-JSON body or no data.
    reply(data, ReplyOptions().silent());
    EXPECT_TRUE(toasts().empty());
  }

  // A fixed failure text, as a toast or as the notice.
  reply(std::string(R"({"status":0,"msg":"m"})"), ReplyOptions().fixedFailureText("上传失败"));
  EXPECT_EQ(toasts(), std::vector<std::string>{"上传失败"});
  advance(2);
  // A notice shows the same fixed text but outlasts a toast: still there at 1.5 s, gone after
  // another second.
  reply(std::string(R"({"status":0,"msg":"m"})"), ReplyOptions().fixedFailureNotice("上传失败"));
  EXPECT_EQ(toasts(), std::vector<std::string>{"上传失败"});
  advance(1.5);
  EXPECT_EQ(toasts(), std::vector<std::string>{"上传失败"}) << "a notice lasts 2 s";
  advance(1);

  // No status test, but still an object.
  EXPECT_TRUE(reply(std::string(R"({"type_list":[]})"), ReplyOptions().noStatusTest()));
  EXPECT_FALSE(reply(std::string("[]"), ReplyOptions().noStatusTest()));
}

}  // namespace
