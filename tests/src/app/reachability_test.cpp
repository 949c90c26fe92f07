// Every scene of the storyboards, opened in its main states (filled with sample rows, empty, with the
// keyboard up, with its sheets and panels open, the player at full size), checked as a person meets
// it: each visible control and row is reached by a touch at its visible centre, lies inside the
// window and its parents, rows do not overlap, labels hold their text (auditScreen). Once closed, the
// scene leaves no view alive.
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/UserDefaults.h"
#include "platform/media/SimulatedEngine.h"
#include "platform/net/ScriptedTransport.h"
#include "platform/services/RecordingKit.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Responder.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/Window.h"
#include "src/app/Scenes.h"
#include "src/common/CDPVideoPlayer.h"
#include "src/common/PraiseCell.h"
#include "src/common/VideoResultRows.h"
#include "src/feed/ViewController.h"
#include "src/messages/CommentViewController.h"
#include "src/model/DefaultsKeys.h"
#include "src/net/Api.h"
#include "src/player/PlayerViewController.h"
#include "src/profile/MyDateTableViewController.h"
#include "src/record/PublishViewController.h"
#include "src/search/MarkViewController.h"
#include "src/search/SearchVideoViewController.h"
#include "src/settings/FeedbackViewController.h"
#include "src/richtext/STEmojiKeyboard.h"
#include "support/Fixture.h"
#include "support/ScreenAudit.h"

namespace velmor {
namespace {

// ---- sample replies, made from what the screens read in each operation's reply ----

base::Json sampleField(std::string_view key, FieldKind kind, int row) {
  auto has = [&](std::string_view part) { return key.find(part) != std::string_view::npos; };
  if (kind == FieldKind::Number) {
    if (has("time")) return 1'699'990'000 - row * 3600;
    if (key.substr(0, 3) == "is_") return 0;
    return 10 + row;
  }
  if (has("avatar") || has("cover") || has("url") || has("img") || has("pic") || has("image")) return "";
  if (has("time")) return std::to_string(1'699'990'000 - row * 3600);
  if (key.size() >= 2 && key.substr(key.size() - 2) == "id") return std::to_string(10 + row);
  // The second row has none: rows without a description are laid out differently.
  if (has("describe") || has("content") || has("desc") || has("signature"))
    return row == 1 ? "" : "今天去海边拍的一段视频 #旅行# 风很大[微笑]";
  if (has("name")) return "样例用户" + std::to_string(row + 1);
  return "样例" + std::to_string(row + 1);
}

base::Json sampleReply(api::Op op, bool empty) {
  base::Json reply = {{"status", 1}, {"msg", "成功"}};
  for (const auto& reads : api::replyItemReads(op)) {
    auto item = [&](int row) {
      base::Json o = base::Json::object();
      for (const auto& f : reads.fields) o[std::string(f.key)] = sampleField(f.key, f.kind, row);
      return o;
    };
    if (reads.list) {
      base::Json list = base::Json::array();
      for (int row = 0; !empty && row < 3; ++row) list.push_back(item(row));
      reply[std::string(reads.key)] = list;
    } else if (reads.key.empty()) {
      const base::Json fields = item(0);
      for (auto& [k, v] : fields.items()) reply[k] = v;
    } else {
      reply[std::string(reads.key)] = item(0);
    }
  }
  return reply;
}

// ---- the scenes and their states ----

class ReachabilityTest;

struct State {
  std::string name;
  // Brings the opened screen into the state (through touches); false when the screen has no such
  // state.
  std::function<bool(ReachabilityTest&)> enter;
  // Faults accepted in this state only, as the scene's are (a part of the fault's text, then why).
  std::vector<std::pair<std::string, std::string>> accepted = {};
};

struct Scene {
  std::string storyboard, identifier;
  std::vector<std::pair<std::string, std::string>> values;
  std::vector<State> states;  // beside loaded, empty and keyboard
  // Faults accepted as laid out, each with the reason (a part of the fault's text, then why).
  std::vector<std::pair<std::string, std::string>> accepted = {};
  // Shown by presenting it over the window, with no navigation bar, as the app shows it.
  bool presented = false;
  // Sets up what the screen finds when it opens (files, tasks, defaults), before each opening.
  std::function<void(const std::filesystem::path& home)> prepare = nullptr;
};

class ReachabilityTest : public testsupport::ScriptedServerTest, public ::testing::WithParamInterface<Scene> {
 public:
  using PlatformTest::advance;
  using PlatformTest::touch;
  using ScriptedServerTest::server;
  using PlatformTest::home;
  using PlatformTest::runUntilIdle;

  void SetUp() override {
    ScriptedServerTest::SetUp();
    sim = media::SimulatedEngine::install();
    viewsBefore = viewsOutsideTheKeyboard();
  }
  void TearDown() override {
    window.reset();
    screen.reset();
    media::Engine::setFactory(nullptr);
    sim.reset();
    ScriptedServerTest::TearDown();
  }

  // Answers every request (and those its answers bring) with sample rows, or with empty lists.
  void answer(bool empty) {
    for (int round = 0; round < 6; ++round) {
      auto waiting = server->pending();
      if (waiting.empty()) break;
      for (size_t i : waiting) {
        const std::string url = server->request(i).url;
        bool known = false;
        for (const auto& info : api::operationTable()) {
          if (url.find(api::operationPath(info.op)) == std::string::npos) continue;
          server->respondJson(i, sampleReply(info.op, empty));
          known = true;
          break;
        }
        // Pictures and other addresses: nothing comes back, the placeholders stay.
        if (!known) server->fail(i);
      }
      runUntilIdle();
    }
    advance(1);
  }

  void open(const Scene& s, bool empty) {
    auto* current = ui::Responder::current();
    if (current) current->resignFirstResponder();
    ui::Application::reset();
    server->clear();
    ui::Application::shared().setScreenSize({375, 667});
    base::UserDefaults::standard().setObject("1", "user_id");
    registerScenes();
    if (s.prepare) s.prepare(home());
    auto vc = ui::Storyboard(s.storyboard).instantiate(s.identifier);
    ASSERT_NE(vc, nullptr);
    for (const auto& [k, v] : s.values) vc->setValue(k, base::Value(v));
    auto shown = testsupport::openNavigationWindow();
    window = shown.window;
    if (s.presented || std::dynamic_pointer_cast<ui::NavigationController>(vc)) {
      window->setRootViewController(vc);  // shown alone, as the app shows it
    } else {
      shown.nav->pushViewController(vc, false);
    }
    screen = vc;
    runUntilIdle();
    answer(empty);
  }

  // The first text input a person can see, tapped: the keyboard comes up.
  bool showKeyboard() {
    for (auto* input : window->descendants<ui::TextInput>()) {
      auto& v = input->responderView();
      if (!v.isVisibleOnScreen() || !touch().reach(v)) continue;
      EXPECT_TRUE(touch().tap(v));
      advance(1);
      return ui::Responder::current() != nullptr;
    }
    return false;
  }

  template <class T>
  std::shared_ptr<T> screenAs() const {
    return std::dynamic_pointer_cast<T>(screen);
  }

  void audit(const std::string& state, const std::vector<std::pair<std::string, std::string>>& also = {}) {
    for (const auto& fault : testsupport::auditScreen(touch())) {
      bool known = false;
      for (const auto* list : {&GetParam().accepted, &also})
        for (const auto& accepted : *list) known = known || fault.find(accepted.first) != std::string::npos;
      if (!known)
        ADD_FAILURE() << GetParam().storyboard << "/" << GetParam().identifier << " (" << state
                      << "): " << fault;
    }
  }

  // The emoji keyboard is one for the whole process, as a phone's keyboards are, not a screen's.
  static long viewsOutsideTheKeyboard() {
    auto keyboard = STEmojiKeyboard::keyboard();
    return ui::View::liveCount() - static_cast<long>(keyboard->descendants<ui::View>().size()) - 1;
  }

  // Everything the screen opened is closed: the views go with it (no view holds its owner, no block
  // or timer holds a screen, no reply still out holds one).
  void expectNoViewLeft() {
    if (auto* current = ui::Responder::current()) current->resignFirstResponder();
    window.reset();
    screen.reset();
    ui::Application::reset();
    server->clear();
    runUntilIdle();
    advance(60);
    EXPECT_EQ(viewsOutsideTheKeyboard(), viewsBefore)
        << GetParam().storyboard << "/" << GetParam().identifier;
  }

  long viewsBefore = 0;
  std::shared_ptr<media::SimulatedEngine> sim;
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<ui::ViewController> screen;
};

// The video page's own states: each opens through touches, so the way in is checked too.
std::vector<State> videoPageStates() {
  auto page = [](ReachabilityTest& t) { return t.screenAs<PlayerViewController>(); };
  auto firstRow = [page](ReachabilityTest& t) -> std::shared_ptr<ui::TableViewCell> {
    auto cells = page(t)->tableView->visibleCells();
    return cells.empty() ? nullptr : cells.front();
  };
  return {
      {"comment sheet",
       [firstRow](ReachabilityTest& t) {
         EXPECT_TRUE(t.touch().tap(firstRow(t)));
         t.advance(1);
         return true;
       }},
      {"replying after the comment sheet",
       [page, firstRow](ReachabilityTest& t) {
         EXPECT_TRUE(t.touch().tap(firstRow(t)));
         t.advance(1);
         EXPECT_TRUE(t.touch().tap(page(t)->commentview->delete_btn));
         t.advance(1);
         return true;
       }},
      {"comment sheet closed, then typing",
       [page, firstRow](ReachabilityTest& t) {
         EXPECT_TRUE(t.touch().tap(firstRow(t)));
         t.advance(1);
         auto* cancel = page(t)->commentview->viewWithTag(5);
         if (!cancel) return false;
         EXPECT_TRUE(t.touch().tap(*cancel));
         t.advance(1);
         EXPECT_TRUE(t.touch().tap(page(t)->inputBar->textView()));
         t.advance(1);
         return true;
       }},
      {"share panel",
       [page](ReachabilityTest& t) {
         EXPECT_TRUE(t.touch().tap(page(t)->share_btn));
         t.advance(1);
         return true;
       }},
      {"full size",
       [page](ReachabilityTest& t) {
         // The controls come up at a touch on the picture.
         const auto f = page(t)->player->frame();
         EXPECT_TRUE(t.touch().tapAt({f.maxX() - 60, f.midY()}));
         t.advance(0.5);
         EXPECT_TRUE(t.touch().tap(page(t)->player->switchButton()));
         t.advance(1);
         return true;
       }},
  };
}

// The video page once its clip has played to the end, at the size it was left at.
std::vector<State> videoPageEndStates() {
  auto ended = [](ReachabilityTest& t) {
    auto clip = t.sim->last();
    if (!clip) return false;
    clip->becomeReady(10);
    t.advance(0.5);
    clip->reachEnd();
    t.advance(1);
    return true;
  };
  auto states = videoPageStates();
  State fullSize = states.back();
  return {
      // The page's back button lies over the player's own at the small size: one back button is
      // reached, and both leave the page.
      {"clip ended", ended, {{"reached ui::Button (8,8 30x30) in velmor::PlayerViewController", "two back buttons"}}},
      {"clip ended at full size",
       [fullSize, ended](ReachabilityTest& t) {
         if (!fullSize.enter(t)) return false;
         return ended(t);
       }},
  };
}

// Row `row` of `table`, dragged into view, as a video row.
std::shared_ptr<PraiseCell> videoRow(ReachabilityTest& t, ui::TableView& table, int row) {
  EXPECT_TRUE(t.touch().scrollToShow(table, table.rectForRowAtIndexPath(ui::IndexPath::forRow(row, 0))));
  table.layoutIfNeeded();
  return std::dynamic_pointer_cast<PraiseCell>(table.cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0)));
}

// The share panel opened from a video row's share button.
bool shareFrom(ReachabilityTest& t, ui::TableView& table, int row) {
  auto cell = videoRow(t, table, row);
  if (!cell) return false;
  EXPECT_TRUE(t.touch().tap(cell->share_btn));
  t.advance(1);
  return true;
}

// The home screen's find (title-bar button 3) or follow (4) page, loaded; its table.
std::shared_ptr<ui::TableView> homePage(ReachabilityTest& t, int titleTag) {
  auto home = t.screenAs<ViewController>();
  if (!home || !home->titleBar) return nullptr;
  EXPECT_TRUE(t.touch().tap(home->titleBar->buttonWithTag(titleTag)));
  t.answer(false);
  return titleTag == 3 ? home->feeds->find_tableView() : home->feeds->focus_tableView();
}

std::vector<State> homeStates() {
  // The find table is headed by the week's and the month's top videos: its first video is row 1.
  auto playing = [](int titleTag, int row) {
    return [titleTag, row](ReachabilityTest& t) {
      auto table = homePage(t, titleTag);
      if (!table) return false;
      EXPECT_TRUE(t.touch().tapRow(*table, row));
      auto clip = t.sim->last();
      if (!clip) return false;
      clip->becomeReady(10);
      t.advance(0.5);
      EXPECT_TRUE(t.screenAs<ViewController>()->feeds->is_player());
      return true;
    };
  };
  return {
      {"find page, a row playing", playing(3, 1)},
      {"follow page, a row playing", playing(4, 0)},
      {"share panel",
       [](ReachabilityTest& t) {
         auto table = homePage(t, 3);
         return table && shareFrom(t, *table, 1);
       }},
      // The menu and, beside it, the blurred picture of the screen cover the whole window; a touch on
      // the picture closes the drawer.
      {"drawer open",
       [](ReachabilityTest& t) {
         auto home = t.screenAs<ViewController>();
         EXPECT_TRUE(t.touch().tap(home->titleBar->buttonWithTag(1)));
         t.answer(false);
         return home->sideSlipView && home->sideSlipView->isOpen();
       },
       {{"reached ui::View (0,0 312.5x667) in velmor::ViewController", "under the open drawer's menu"},
        {"reached ui::ImageView 'blurImageView'", "under the open drawer's picture of the screen"}}},
  };
}

std::vector<State> videoSearchStates() {
  auto typed = [](ReachabilityTest& t) {
    if (!t.showKeyboard()) return false;
    EXPECT_TRUE(t.touch().typeText("旅行"));
    t.answer(false);
    return true;
  };
  return {
      {"results with the keyboard up", typed},
      {"share panel from a result row",
       [typed](ReachabilityTest& t) {
         if (!typed(t)) return false;
         auto page = t.screenAs<SearchVideoViewController>();
         return shareFrom(t, *page->search->searchResultTableView(), 0);
       }},
  };
}

std::vector<State> tagResultStates() {
  return {{"share panel from a row", [](ReachabilityTest& t) {
             return shareFrom(t, *t.screenAs<MarkViewController>()->tableView, 0);
           }}};
}

std::vector<State> feedbackStates() {
  auto open = [](ReachabilityTest& t) {
    auto page = t.screenAs<FeedbackViewController>();
    EXPECT_TRUE(t.touch().tap(page->type_btn));
    return true;
  };
  // Open, the list lies over the form until a type is chosen or a touch beside it closes it.
  const std::vector<std::pair<std::string, std::string>> overTheForm = {
      {"'advise_field'", "under the open type list"},
      {"'contact_field'", "under the open type list"},
      {"'save_btn'", "under the open type list"}};
  return {
      {"type list, waiting for the types", open, overTheForm},
      {"type list after the types came",
       [open](ReachabilityTest& t) {
         open(t);
         t.answer(false);
         return true;
       },
       overTheForm},
      {"type list after a failed reply",
       [open](ReachabilityTest& t) {
         open(t);
         for (size_t i : t.server->pending()) t.server->fail(i);
         t.advance(1);
         return true;
       }},
  };
}

std::vector<State> messageCentreStates() {
  return {{"a row's delete revealed", [](ReachabilityTest& t) {
             auto page = t.screenAs<CommentViewController>();
             if (!page->comment_tableView || page->comment_tableView->numberOfRowsInSection(0) == 0) return false;
             EXPECT_TRUE(t.touch().swipeRow(*page->comment_tableView, 0));
             t.advance(1);
             return page->comment_tableView->rowWithOpenActions().has_value();
           }}};
}

std::vector<State> profileSheetStates() {
  auto sheet = [](int row) {
    return [row](ReachabilityTest& t) {
      auto page = t.screenAs<MyDateTableViewController>();
      EXPECT_TRUE(t.touch().tapRow(*page->tableView(), row));
      t.answer(false);
      return true;
    };
  };
  return {
      // The photo sheet ends 60 points up on a table screen whose view starts 64 points down: the
      // top 4 points of the status bar show above its dimming, and nothing there takes a touch.
      {"photo sheet",
       sheet(ProfileDataTable::kAvatarRow),
       {{"reached velmor::photosView 'photosView' (0,4 375x667)", "rows under the photo sheet"}}},
      {"sex sheet", sheet(ProfileDataTable::kSexRow)},
      {"area sheet", sheet(ProfileDataTable::kAreaRow)},
  };
}

// The publish screen for a recorded clip, with another task of the kit listed below the form.
void preparePublish(const std::filesystem::path& home) {
  auto& uploads = services::RecordingKit::shared().uploads();
  uploads.removeAll();
  for (const char* name : {"old.mp4", "rec.mp4", "rec.jpg"}) std::ofstream(home / name) << name;
  uploads.createTask((home / "old.mp4").string(), "");
  base::UserDefaults::standard().setObject((home / "rec.mp4").string(), defaults::videoPath);
  base::UserDefaults::standard().setObject((home / "rec.jpg").string(), defaults::thumbnailPath);
}

// Publishing, as far as `stage`: 0 uploading, 1 uploaded and waiting for its registration, 2 registered.
State publishing(const char* name, int stage) {
  return {name, [stage](ReachabilityTest& t) {
            auto page = t.screenAs<PublishViewController>();
            if (!page || !page->uploadButton) return false;
            EXPECT_TRUE(t.touch().tap(page->uploadButton));
            const auto upload = t.server->find("/v/upload");
            EXPECT_TRUE(upload.has_value()) << "no upload went out";
            if (!upload) return false;
            t.server->progress(*upload, 1, 2);
            t.runUntilIdle();
            if (stage >= 1) {
              t.server->respondJson(*upload, {{"status", "1"}, {"id", "rid"}});
              t.runUntilIdle();
            }
            if (stage >= 2) {
              const auto registration = t.server->find(api::operationPath(api::Op::addVideo));
              EXPECT_TRUE(registration.has_value()) << "no registration went out";
              if (!registration) return false;
              t.server->respondJson(*registration, {{"status", "1"}, {"msg", "成功"}});
              t.runUntilIdle();  // the screen closes half a second later
            }
            return true;
          }};
}

TEST_P(ReachabilityTest, EveryControlAndRowIsReachedInEveryState) {
  const Scene& s = GetParam();
  std::vector<State> states = {
      {"loaded", [](ReachabilityTest&) { return true; }},
      {"keyboard", [](ReachabilityTest& t) { return t.showKeyboard(); }},
  };
  states.insert(states.end(), s.states.begin(), s.states.end());
  for (const auto& state : states) {
    SCOPED_TRACE(state.name);
    open(s, false);
    if (HasFatalFailure()) return;
    if (state.enter(*this)) audit(state.name, state.accepted);
  }
  open(s, true);
  audit("empty");
  expectNoViewLeft();
}

// The search mask is as tall as the screen from below the 64-point header; its last 64 points lie
// past the bottom edge, where nothing of it is drawn or touched (the result table on it ends at the
// edge).
constexpr const char* kMaskReason = "mask laid 64 points down at the screen's full height";

const std::vector<Scene>& scenes() {
  static const std::vector<Scene> table = {
      {"Main", "home", {}, homeStates()},
      {"Main",
       "player",
       {{"url", "http://v/42.mp4"}, {"video_id", "42"}},
       [] {
         auto states = videoPageStates();
         for (auto& s : videoPageEndStates()) states.push_back(std::move(s));
         return states;
       }(),
       // The open comment sheet and share panel lie over the input bar's keyboard button; the bar
       // is back when they close.
       {{"at (25,642) reached ui::Button \"取消\"", "sheet over the input bar while open"},
        // The player's play and size buttons stand 60 points high on its 40-point bottom bar, as the
        // player lays them out; their last 10 points pass the picture's edge.
        {"runs out of its parent velmor::CDPVideoPlayer", "player's bottom-bar buttons"}}},
      {"Main", "complaint", {{"type", "1"}, {"video_id", "42"}}, {}},
      {"Main",
       "Publish",
       {},
       {publishing("publishing, uploading", 0), publishing("publishing, waiting to register", 1),
        publishing("published", 2)},
       {},
       false,
       preparePublish},
      {"Main", "main", {}, {}},
      {"Main", "moreMusic", {}, {}, {}, true},
      {"Mine", "Login", {}, {}},
      {"Mine", "Register", {}, {}},
      {"Mine", "AddDate", {{"user_id", "1"}}, {}},
      {"Mine", "MyDate", {}, profileSheetStates()},
      {"Mine", "Nick", {}, {}},
      {"Mine", "Age", {}, {}},
      {"Mine", "Kidney", {}, {}},
      {"Mine", "Setter", {}, {}},
      {"Mine", "Feedback", {}, feedbackStates()},
      {"Mine", "UsageMethods", {}, {}},
      {"Mine", "UsageDetail", {{"lb_num", "4"}}, {}},
      {"Mine", "Praise", {}, {}},
      {"Mine", "SystemNotes", {}, {}},
      {"Mine", "Comment", {{"user_id", "1"}}, messageCentreStates()},
      {"Mine", "MyVideo", {}, {}},
      {"Mine", "Care", {{"user_id", "1"}}, {}},
      {"Mine", "Fans", {{"user_id", "1"}}, {}},
      {"Mine", "Findfriend", {}, {}, {{"'maskView'", kMaskReason}}},
      {"Mine", "FriendPage", {{"user_id", "12"}}, {}},
      {"Mine", "FriendCare", {{"user_id", "12"}}, {}},
      {"Mine", "FriendDate", {{"user_id", "12"}}, {}},
      {"Mine", "Mark", {{"searchType", "1"}, {"searchText", "旅行"}}, tagResultStates()},
      {"Mine", "search", {}, videoSearchStates(), {{"'maskView'", kMaskReason}}},
  };
  return table;
}

INSTANTIATE_TEST_SUITE_P(Scenes, ReachabilityTest, ::testing::ValuesIn(scenes()),
                         [](const ::testing::TestParamInfo<Scene>& info) {
                           return info.param.storyboard + "_" + info.param.identifier;
                         });

// A scene added to the storyboards joins the table above, or this fails.
// (The app's two storyboards: other tests in the process declare probe storyboards of their own.)
TEST(ReachabilityTable, CoversEveryDeclaredScene) {
  registerScenes();
  std::set<std::pair<std::string, std::string>> covered;
  for (const auto& s : scenes()) covered.insert({s.storyboard, s.identifier});
  for (const auto& declared : ui::Storyboard::declaredScenes()) {
    if (declared.first != "Main" && declared.first != "Mine") continue;
    EXPECT_TRUE(covered.count(declared)) << declared.first << "/" << declared.second;
  }
}

}  // namespace
}  // namespace velmor
