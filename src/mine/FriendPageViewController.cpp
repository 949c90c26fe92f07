/*
 * Builds another user's page on top of VideoListViewController. makeHeader builds the header and
 * wires its buttons, and viewDidLoad sets that header on the table. viewDidLoad also builds a
 * FollowToggle whose host shows one row, this user, and only once concern_ holds a value. Every
 * page request calls requestHeader first through willRequestPage. A header reply is applied only
 * if it answers the latest header request, and its follow state is taken only if no follow reply
 * came while it was pending. setConcern is the only writer of concern_: it also stores the flag in
 * user defaults and repaints the follow button.
 */
#include "src/mine/FriendPageViewController.h"

#include "platform/base/UserDefaults.h"
#include "platform/services/ImageLoader.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "src/common/SceneIds.h"
#include "src/model/DefaultsKeys.h"
#include "src/net/Reply.h"
#include "src/net/Session.h"
#include "src/ui/Colors.h"
#include "src/ui/HUD.h"
#include "src/ui/SharedSelf.h"
#include "src/ui/ToolClassController.h"

namespace velmor {

namespace {

const gfx::Color kGrey = gfx::Color::rgb(98, 98, 98);

VideoListViewController::Style friendPageStyle() {
  VideoListViewController::Style s;
  s.rows = VideoListViewController::Rows::Cards;
  s.pullDown = false;
  s.deletable = false;
  return s;
}

// "007" and "7" both read as 7 and count as the same user. An integer value of 0 never matches, so
// two texts that both read as 0 match only when their texts are equal.
bool sameUser(const std::string& a, const std::string& b) {
  if (a == b) return true;
  const auto ia = base::integerValueOfText(a);
  return ia != 0 && ia == base::integerValueOfText(b);
}

}  // namespace

FriendPageViewController::FriendPageViewController() : VideoListViewController(friendPageStyle()) {}

void FriendPageViewController::setValue(const std::string& key, const base::Value& v) {
  VideoListViewController::setValue(key, v);
  // The base class sees the key first; only "user_id" is kept here, as text.
  if (key == "user_id") user_id = v.text();
}

void FriendPageViewController::makeHeader() {
  const double W = ui::Application::shared().screenSize().width;
  auto weak = weakSelf(this);

  bgview = std::make_shared<ui::View>(gfx::Rect{0, 0, W, kHeaderHeight});
  bgview->setBackgroundColor(gfx::Color::whiteColor());
  bgview->setAccessibilityIdentifier("bgview");

  // A 65-point square centred on the screen; a radius of half its side makes it a circle. The
  // button at the same frame takes the taps.
  user_avatar = std::make_shared<ui::ImageView>(gfx::Rect{W / 2 - 32.5, 16, 65, 65});
  user_avatar->setCornerRadius(32.5);
  user_avatar->setClipsToBounds(true);
  user_avatar->setContentMode(ui::ContentMode::ScaleAspectFill);
  user_avatar->setImage(gfx::Image::named("默认头像"));
  avatar_btn = std::make_shared<ui::Button>(gfx::Rect{W / 2 - 32.5, 16, 65, 65});
  avatar_btn->setAccessibilityIdentifier("imgbtn");
  avatar_btn->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
    // Holds the screen weakly, so a tap after the screen is gone does nothing.
    if (auto s = weak.lock()) s->imgbtn();
  });

  name = ToolClassController::creatLabelsize({}, "", 16, 2, gfx::Color::rgb(51, 51, 51));
  name->setFrame({16, 88, W - 32, 22});

  // Four columns of a count over its caption; the follows and fans columns open their lists.
  const double cw = W / 4;
  const char* captions[] = {"视频", "获赞", "关注", "粉丝"};
  std::shared_ptr<ui::Label>* counts[] = {&video_nums, &praise_nums, &care_nums, &fans_nums};
  for (int i = 0; i < 4; ++i) {
    *counts[i] = ToolClassController::creatLabelsize({}, "", 16, 2, gfx::Color::rgb(51, 51, 51));
    (*counts[i])->setFrame({cw * i, 118, cw, 20});
    auto caption = ToolClassController::creatLabelsize({}, captions[i], 12, 2, kGrey);
    caption->setFrame({cw * i, 140, cw, 16});
    bgview->addSubview(*counts[i]);
    bgview->addSubview(caption);
  }
  // Tag 1 and tag 2 reach care_fansAcion. Each button covers its column's count and caption, from
  // y 114 to 158.
  care_list_btn = std::make_shared<ui::Button>(gfx::Rect{cw * 2, 114, cw, 44});
  care_list_btn->setTag(1);
  care_list_btn->setAccessibilityIdentifier("care_nums_btn");
  fans_list_btn = std::make_shared<ui::Button>(gfx::Rect{cw * 3, 114, cw, 44});
  fans_list_btn->setTag(2);
  fans_list_btn->setAccessibilityIdentifier("fans_nums_btn");
  for (auto& b : {care_list_btn, fans_list_btn}) {
    b->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control& sender) {
      if (auto s = weak.lock()) s->care_fansAcion(sender.tag());
    });
  }

  care_btn = std::make_shared<ui::Button>(gfx::Rect{W / 2 - 45, 166, 90, 30});
  care_btn->setAccessibilityIdentifier("care_btn");
  care_btn->setFont(text::Font::systemFont(14));
  care_btn->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
    if (auto s = weak.lock()) s->careAction();
  });
  care_btn->setCornerRadius(15);
  care_btn->setClipsToBounds(true);
  // Until the header tells the state, the button reads as not followed (and does nothing).
  paintCareButton();

  for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{
           user_avatar, avatar_btn, name, care_list_btn, fans_list_btn, care_btn}) {
    bgview->addSubview(v);
  }
}

void FriendPageViewController::viewDidLoad() {
  makeHeader();
  tableView->setTableHeaderView(bgview);

  auto weak = weakSelf(this);
  FollowToggle::Host host;
  host.screen = weak;
  // The page's one user, once its follow state is known.
  host.count = [weak]() -> size_t {
    auto s = weak.lock();
    return s && s->concern_ ? 1 : 0;
  };
  host.userAt = [weak](size_t) {
    auto s = weak.lock();
    return s ? s->user_id : std::string();
  };
  host.flagAt = [weak](size_t) {
    auto s = weak.lock();
    return s && s->concern_ ? *s->concern_ : std::string();
  };
  // The follow reply is counted before the state is set, so a header reply that was pending when
  // it came sees a different count and leaves the state alone.
  host.setFlag = [weak](size_t, const std::string& flag) {
    auto s = weak.lock();
    if (!s) return;
    ++s->followChanges_;
    s->setConcern(flag);
  };
  host.repaintRow = [weak](size_t) {
    if (auto s = weak.lock()) s->paintCareButton();
  };
  // Built with the same copy that paintCareButton uses to read the flag.
  toggle = FollowToggle::create(std::move(host), FollowToggle::friendCareCopy());

  // Loads the first page, which asks for the header first.
  VideoListViewController::viewDidLoad();
}

api::Call FriendPageViewController::pageCall(long page) const {
  return api::queryMyVideo(currentUserId(), user_id, page);
}

void FriendPageViewController::willRequestPage(const PageRequest&) {
  requestHeader();
}

void FriendPageViewController::preparePage(std::vector<PraiseModel>& items) const {
  // Every card is the owner's: a like names the owner as the author.
  for (auto& v : items) v.author_id = user_id;
}

void FriendPageViewController::requestHeader() {
  // The serial and the follow count are taken when the request is sent and compared when the reply
  // arrives.
  const uint64_t serial = ++headerSerial_;
  const uint64_t changes = followChanges_;
  auto weak = weakSelf(this);
  api::getUserInfo(currentUserId(), user_id)
      .send([weak, serial, changes](const RequestError* error, const std::optional<std::string>& data) {
        auto s = weak.lock();
        if (!s) return;
        handleReply(*s, error, data, [&](const base::Json& root) {
          const auto map = base::Value::at(root, "map");
          if (!map.isObject()) {
            // A reply without a "map" object shows the failure hint, and the header keeps what it
            // showed before.
            showErrorHint(*s, kLoadFailedText);
            return;
          }
          // A later header request is under way: its reply is the one to show.
          if (serial != s->headerSerial_) return;
          // The follow state is taken only if no follow reply came since this request was sent.
          s->headerLoaded(map.json(), changes == s->followChanges_);
        });
      });
}

void FriendPageViewController::headerLoaded(const base::Json& map, bool takeFollowState) {
  auto& loader = services::ImageLoader::shared();
  loader.setImage(*user_avatar, base::Value::at(map, "user_avatar").text(), gfx::Image::named("默认头像"));
  name->setText(base::Value::at(map, "nick_name").text());
  video_nums->setText(base::Value::at(map, "video_num").text());
  praise_nums->setText(base::Value::at(map, "praise_num").text());
  care_nums->setText(base::Value::at(map, "attention_num").text());
  fans_nums->setText(base::Value::at(map, "followed_num").text());
  // The screen's title follows the user's nick name.
  setTitle(name->text());
  // The texts and avatar are always applied; the follow flag only when the caller allows it.
  if (takeFollowState) setConcern(base::Value::at(map, "is_concern").text());
}

void FriendPageViewController::setConcern(const std::string& flag) {
  concern_ = flag;
  // Written for other screens; this page reads only concern_.
  base::UserDefaults::standard().setObject(flag, defaults::is_concern);
  paintCareButton();
}

void FriendPageViewController::paintCareButton() {
  if (!care_btn) return;
  // The button reads as followed only when the state is known and the copy calls the flag
  // followed.
  const bool followed = concern_ && FollowToggle::friendCareCopy().isFollowed(*concern_);
  care_btn->setTitle(followed ? "已关注" : "关注");
  // The white plus of "主页加关注" sits on the accent colour; a followed user's button is plain.
  care_btn->setTitleColor(followed ? kGrey : gfx::Color::whiteColor());
  care_btn->setBackgroundColor(followed ? gfx::Color::rgb(246, 246, 246) : kAccent);
  care_btn->setImage(followed ? nullptr : gfx::Image::named("主页加关注"));
}

void FriendPageViewController::careAction() {
  // Without a login, the login scene opens and nothing is followed.
  if (!isLoggedIn()) {
    push(ui::Storyboard(storyboard::kMine).instantiate(scene::kLogin));
    return;
  }
  // Nothing is known of this user's follow state before the header came.
  if (!concern_ || !toggle) return;
  // The self-follow check applies only when the tap would follow; unfollowing is left to the
  // toggle.
  if (!toggle->copy().isFollowed(*concern_) && sameUser(user_id, currentUserId())) {
    showErrorHint(*this, kSelfFollowText);
    return;
  }
  // Row 0 is the only row the toggle's host exposes.
  toggle->tap(0);
}

void FriendPageViewController::care_fansAcion(long tag) {
  auto vc = ui::Storyboard(storyboard::kMine).instantiate(scene::kFriendCare);
  if (!vc) return;
  vc->setValue("user_id", base::Value(user_id));
  // Tag 1 asks for the people this user follows ("1"); any other tag asks for the fans ("2").
  vc->setValue("concern_type", base::Value(tag == 1 ? "1" : "2"));
  vc->setTitle(tag == 1 ? "关注的人" : "粉丝");
  push(vc);
}

void FriendPageViewController::imgbtn() {
  auto vc = ui::Storyboard(storyboard::kMine).instantiate(scene::kFriendDate);
  if (!vc) return;
  vc->setValue("user_id", base::Value(user_id));
  push(vc);
}

}  // namespace velmor
