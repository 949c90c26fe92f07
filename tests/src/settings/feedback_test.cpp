// Feedback: the type list from the server (closed again by a choice, a failed or empty reply, or a
// touch beside it), the checks before sending in their order, what is sent, and one request per send
// however often it is pressed. Everything is done by touching the screen and typing.
#include "src/settings/FeedbackViewController.h"
#include "src/settings/TypeCell.h"
#include "tests/src/settings/settings_fixture.h"

namespace velmor::testing {
namespace {

class FeedbackTest : public SettingsFixture {
 protected:
  void SetUp() override {
    SettingsFixture::SetUp();
    signInAs("5");
    page = open<FeedbackViewController>("Feedback");
  }
  // Four types whose ids are not their positions.
  static base::Json fourTypes() {
    base::Json list = base::Json::array();
    for (int i = 0; i < 4; ++i)
      list.push_back({{"type_id", 40 + i}, {"name", "类型" + std::to_string(i + 1)}});
    return {{"status", "1"}, {"msg", "成功"}, {"list", list}};
  }
  void openTypes(const base::Json& reply) {
    ASSERT_TRUE(touch().tap(page->type_btn));
    ASSERT_TRUE(server->respondJsonTo("getEchoMessageType", reply));
  }
  std::shared_ptr<TypeCell> row(int r) {
    page->view()->layoutIfNeeded();
    return std::dynamic_pointer_cast<TypeCell>(
        page->tableView->cellForRowAtIndexPath(ui::IndexPath::forRow(r, 0)));
  }
  void choose(int r) {
    auto cell = row(r);
    ASSERT_NE(cell, nullptr);
    ASSERT_TRUE(touch().tap(cell->btn));
  }
  // The field touched, its text replaced by `text`.
  void type(ui::TextField& field, const std::string& text) {
    ASSERT_TRUE(touch().tap(field));
    field.setText("");
    ASSERT_TRUE(touch().typeText(text));
  }
  void send() { EXPECT_TRUE(touch().tap(page->save_btn)); }
  size_t sends() const {
    size_t n = 0;
    for (size_t i = 0; i < server->count(); ++i)
      n += server->request(i).url.find("addEchoMessage") != std::string::npos;
    return n;
  }
  // The form a person fills in: each of its parts can be touched.
  void expectFormReachable() {
    for (ui::View* v : std::initializer_list<ui::View*>{page->type_btn.get(), page->advise_field.get(),
                                                         page->contact_field.get(), page->save_btn.get()})
      EXPECT_TRUE(touch().reach(*v));
  }
  std::shared_ptr<FeedbackViewController> page;
};

TEST_F(FeedbackTest, TypeListOpenedTwiceShowsEachTypeOnceAndTheThirdRowSendsThree) {
  EXPECT_TRUE(page->tableView->isHidden());
  openTypes(fourTypes());
  EXPECT_FALSE(page->tableView->isHidden());
  openTypes(fourTypes());
  EXPECT_EQ(server->count(), 2u);
  ASSERT_EQ(page->tableView->numberOfRowsInSection(0), 4);
  EXPECT_EQ(page->tableView->rectForRowAtIndexPath(ui::IndexPath::forRow(1, 0)).height(), 30);
  EXPECT_EQ(row(2)->name->text(), "类型3");
  EXPECT_EQ(server->request(0).method, net::Method::Post);

  choose(2);
  EXPECT_EQ(page->select, 3);
  EXPECT_EQ(page->type_btn->currentTitle(), "类型3");
  EXPECT_TRUE(page->tableView->isHidden());
  expectFormReachable();

  type(*page->advise_field, "播放时卡顿");
  type(*page->contact_field, "qq 12345");
  send();
  ASSERT_EQ(sends(), 1u);
  const auto& sent = server->lastRequest();
  EXPECT_EQ(sent.method, net::Method::Post);
  EXPECT_EQ(sent.fields,
            (net::Fields{
                {"user_id", "5"}, {"echo_type", "3"}, {"message", "播放时卡顿"}, {"contact1", "qq 12345"}}));
  ASSERT_TRUE(server->respondJsonTo("addEchoMessage", {{"status", "1"}, {"msg", "成功"}}));
  // A sent feedback shows nothing and changes nothing.
  EXPECT_TRUE(toasts().empty());
  EXPECT_EQ(topScene(), "Feedback");
  EXPECT_EQ(page->advise_field->text(), "播放时卡顿");
}

// The list opens over the message, the contact and 提交 before the types come: a reply that brings
// none closes it again, with the reply's word, and the types shown before stay for the next opening.
TEST_F(FeedbackTest, ARepliedListWithoutTypesClosesAndSaysWhy) {
  openTypes(fourTypes());
  choose(0);
  struct Case {
    const char* what;
    int status;
    std::string body;
    std::string toast;
  };
  const Case cases[] = {
      {"list not a list", 200, R"({"status":"1","list":{"name":"x"}})", "数据加载失败"},
      {"no list", 200, R"({"status":1})", "数据加载失败"},
      {"refused", 200, R"({"status":"0","msg":"服务繁忙"})", "服务繁忙"},
      {"not JSON", 200, "oops", "数据加载失败"},
      {"no data", 502, "", "数据加载失败"},
      {"empty list", 200, R"({"status":"1","msg":"暂无反馈类型","list":[]})", "暂无反馈类型"},
      {"empty list, no word", 200, R"({"status":"1","list":[]})", "数据加载失败"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(touch().tap(page->type_btn));
    EXPECT_FALSE(page->tableView->isHidden());
    ASSERT_TRUE(server->respondTo("getEchoMessageType", c.status, c.body));
    EXPECT_TRUE(page->tableView->isHidden());
    EXPECT_EQ(toasts(), std::vector<std::string>{c.toast});
    advance(2);  // the notice goes
    expectFormReachable();
  }
  // The choice made before stands; a failed list took nothing away.
  EXPECT_EQ(page->select, 1);
  EXPECT_EQ(page->type_btn->currentTitle(), "类型1");
  ASSERT_TRUE(touch().tap(page->type_btn));
  EXPECT_EQ(page->tableView->numberOfRowsInSection(0), 4);
}

TEST_F(FeedbackTest, ATouchBesideTheListClosesItAndChoosesNothing) {
  // Still waiting for the types, then shown: a touch on the screen beside the list closes it.
  for (bool answered : {false, true}) {
    SCOPED_TRACE(answered ? "shown" : "waiting");
    ASSERT_TRUE(touch().tap(page->type_btn));
    if (answered) ASSERT_TRUE(server->respondJsonTo("getEchoMessageType", fourTypes()));
    ASSERT_FALSE(page->tableView->isHidden());
    EXPECT_FALSE(touch().reach(*page->save_btn));
    ASSERT_TRUE(touch().tapAt({187, 400}));
    EXPECT_TRUE(page->tableView->isHidden());
    EXPECT_EQ(page->select, 0);
    EXPECT_EQ(page->type_btn->currentTitle(), "请选择反馈类型");
    expectFormReachable();
  }
  // A reply that comes after the list was closed leaves it closed.
  ASSERT_TRUE(server->respondJsonTo("getEchoMessageType", fourTypes()));
  EXPECT_TRUE(page->tableView->isHidden());
}

TEST_F(FeedbackTest, ChecksComeInOrderAndTheMessageIsCountedInUtf16Units) {
  // No type: only the type is asked for, even with no message.
  send();
  EXPECT_EQ(toasts(), std::vector<std::string>{"请选择反馈类型"});
  EXPECT_EQ(sends(), 0u);
  advance(1);

  openTypes(fourTypes());
  choose(0);
  const std::string emoji = "\xF0\x9F\x98\x80";  // two UTF-16 units
  struct Case {
    std::string message;
    bool sent;
  };
  const Case cases[] = {
      {"", false},
      {std::string(500, 'a'), true},
      {std::string(501, 'a'), false},
      {std::string(498, 'a') + emoji, true},
      {std::string(499, 'a') + emoji, false},
      {std::string(500, ' '), true},  // the server judges blank messages
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message.size());
    const size_t before = sends();
    // Set as a paste would: the field takes what it is given, the check counts it.
    ASSERT_TRUE(touch().tap(page->advise_field));
    page->advise_field->setText(c.message);
    send();
    EXPECT_EQ(sends() - before, c.sent ? 1u : 0u);
    if (c.sent) {
      EXPECT_EQ(server->lastRequest().field("message"), c.message);
      ASSERT_TRUE(server->respondJsonTo("addEchoMessage", {{"status", "1"}}));
      EXPECT_TRUE(toasts().empty());
    } else {
      EXPECT_EQ(toasts(), std::vector<std::string>{"请输入您遇到的问题"});
    }
    advance(1);
  }
}

TEST_F(FeedbackTest, ASendUnderWaySendsNothingMoreAndAFailedOneCanBeSentAgain) {
  openTypes(fourTypes());
  choose(1);
  type(*page->advise_field, "闪退");
  send();
  send();
  send();
  EXPECT_EQ(sends(), 1u);
  EXPECT_TRUE(page->isSending());

  ASSERT_TRUE(server->respondJsonTo("addEchoMessage", {{"status", "0"}, {"msg", "请先登录"}}));
  EXPECT_EQ(toasts(), std::vector<std::string>{"请先登录"});
  advance(1);
  send();
  EXPECT_EQ(sends(), 2u);
  ASSERT_TRUE(server->fail(server->last()));
  EXPECT_EQ(toasts(), std::vector<std::string>{"数据加载失败"});
  advance(1);
  send();
  EXPECT_EQ(sends(), 3u);
}

TEST_F(FeedbackTest, ATouchOnTheScreenPutsTheKeyboardAway) {
  for (auto* field : {page->advise_field.get(), page->contact_field.get()}) {
    ASSERT_TRUE(touch().tap(*field));
    ASSERT_TRUE(field->isFirstResponder());
    ASSERT_TRUE(touch().tapAt({187, 400}));
    EXPECT_FALSE(page->advise_field->isFirstResponder());
    EXPECT_FALSE(page->contact_field->isFirstResponder());
  }
}

}  // namespace
}  // namespace velmor::testing
