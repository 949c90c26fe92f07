/*
 * Runs the video page: a player across the top at 16:9 of the screen width, the video's details
 * and their like, follow and share buttons as the header of a paged comment table, and an input
 * bar at the foot. A comment action sheet, a share panel and an end view offering two recommended
 * videos lie over these. viewDidLoad builds every view, then wires the controls, then stacks the
 * views with arrangeViews, and only then asks for the details. The details reply fills the header,
 * the recommendations and the first page of comments. Every asynchronous callback holds a weak
 * pointer to the page and, where the video matters, a copy of generation_, so a reply for an
 * earlier video is dropped once img_btn moves on. is_select decides whether leaving the page
 * closes the player or only pauses it.
 */
#include "src/player/PlayerViewController.h"

#include "src/common/OpenComplaint.h"
#include "src/common/PagedTable.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/services/Analytics.h"
#include "platform/services/ImageLoader.h"
#include "platform/services/Pasteboard.h"
#include "platform/text/Fonts.h"
#include "platform/text/TextLayout.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Refresh.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "src/common/SceneIds.h"
#include "src/model/Description.h"
#include "src/net/Api.h"
#include "src/net/Reply.h"
#include "src/net/Session.h"
#include "src/richtext/CTTextStyleModel.h"
#include "src/ui/Colors.h"
#include "src/ui/HUD.h"
#include "src/ui/RelativeTime.h"
#include "src/ui/SharedSelf.h"

namespace velmor {

namespace {

// The default text colour of every label made by label() below, and the colour of a count that is
// not liked.
const gfx::Color kGrey = gfx::Color::rgb(98, 98, 98);

// All frames are worked out from the screen size at the moment each view is built; nothing here
// lays views out again when the screen changes.
gfx::Size screen() {
  return ui::Application::shared().screenSize();
}
// 16:9 of the screen width: a 375-point-wide screen gives 375 * 9 / 16 = 210.9375 points, which is
// where the details header and the table begin.
double playerHeight() {
  return screen().width * 9 / 16;
}

// Makes a grey system-font label with the given frame; the size defaults to 13 when none is
// passed.
std::shared_ptr<ui::Label> label(const gfx::Rect& frame, double size = 13) {
  auto l = std::make_shared<ui::Label>();
  l->setFrame(frame);
  l->setFont(text::Font::systemFont(size));
  l->setTextColor(kGrey);
  return l;
}

// The comments of a reply's `comment_list`, read in place rather than copied; non-objects skipped.
std::vector<CommentModel> commentsOf(const base::Json& root) {
  std::vector<CommentModel> out;
  if (!root.is_object()) return out;
  const auto it = root.find("comment_list");
  if (it == root.end() || !it->is_array()) return out;
  // Reserves room for every entry of the array, so when entries that are not objects are skipped
  // the vector ends up holding fewer than it reserved.
  out.reserve(it->size());
  for (const auto& item : *it)
    if (item.is_object()) out.push_back(CommentModel::fromJson(item));
  return out;
}

}  // namespace

// ---- commentCell ----

commentCell::commentCell() {
  // Frames are fixed from the screen width. The like button sits at W-80 and its count at W-50, so
  // the name label stops 180 points short of the right edge.
  const double W = screen().width;
  img = std::make_shared<ui::ImageView>();
  img->setFrame({16, 10, 40, 40});
  img->setCornerRadius(20);
  img->setClipsToBounds(true);
  name = label({66, 8, W - 180, 18}, 14);
  create_time = label({66, 26, 120, 14}, 11);
  // Rows are 66 or 80 points high, room for one or two lines of the comment.
  title = label({66, 42, W - 127, 17}, 14);
  // The text is held to two lines and cut at the tail, because an 80-point row has no room for a
  // third line.
  title->setNumberOfLines(2);
  title->setLineBreakMode(ui::LineBreakMode::TruncateTail);
  title->setLineSpacing(4);
  likes_num = label({W - 50, 10, 40, 20}, 12);
  // like_num is the tappable heart image. cellForRowAtIndexPath gives it a tag of row + 1 and its
  // target; likes_num is only the label showing the count.
  like_num = std::make_shared<ui::Button>(gfx::Rect(W - 80, 8, 26, 26));
  for (auto v :
       std::initializer_list<std::shared_ptr<ui::View>>{img, name, create_time, title, likes_num, like_num})
    addSubview(v);
}

void commentCell::refreshUI(const CommentModel& c) {
  // Shows the default avatar until the author's image loads, or when no image is given.
  services::ImageLoader::shared().setImage(*img, c.author_avatar, gfx::Image::named("默认头像"));
  name->setText(c.author_name);
  title->setText(c.content);
  // is_like arrives as text; only a value that parses to exactly 1 counts as liked, so an empty or
  // unknown value shows the comment as not liked.
  const bool liked = base::integerValueOfText(c.is_like) == 1;
  likes_num->setTextColor(liked ? kAccent : kGrey);
  like_num->setImage(gfx::Image::named(liked ? "已点赞" : "点赞"));
  // An empty count shows "0" rather than a blank.
  likes_num->setText(c.like_nums.empty() ? "0" : c.like_nums);
  // create_time is read as an integer timestamp and shown as relative time; an empty value leaves
  // the label blank.
  create_time->setText(c.create_time.empty() ? ""
                                             : relativeTimeText(base::integerValueOfText(c.create_time)));
}

void commentCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  // The row's height already says whether the text takes one line or two; no second measurement.
  static const double line = text::lineHeight(title->font());
  gfx::Rect f = title->frame();
  // With a line height of 17 and the spacing of 4, an 80-point row gets ceil(2*17 + 4) = 38 points
  // and a 66-point row gets 17.
  f.size.height = std::ceil(bounds().height() >= 80 ? 2 * line + title->lineSpacing() : line);
  title->setFrame(f);
}

// ---- Commentview ----

Commentview::Commentview() {
  // Five full-width rows, each 49 points high, placed 49.6 apart. Their tags 1 to 5 are the cases
  // of CommentviewClickedButonCount: reply, view profile, copy, report and cancel.
  const double W = screen().width;
  setBackgroundColor(gfx::Color::whiteColor());
  const char* titles[] = {"回复", "查看主页", "复制", "举报", "取消"};
  for (int i = 0; i < 5; ++i) {
    auto b = std::make_shared<ui::Button>(gfx::Rect(0, i * 49.6, W, 49));
    b->setTitle(titles[i]);
    b->setTitleColor(kGrey);
    b->setTag(i + 1);
    b->addTarget(ui::ControlEvent::TouchUpInside, [this](ui::Control& c) {
      // The page sets clicked in wireComments; until then a tap does nothing.
      if (clicked) clicked(c.tag());
    });
    // The first row is kept as delete_btn so that didSelectRowAtIndexPath can turn it into "删除"
    // (delete) with tag 100 when the comment is the user's own.
    if (i == 0) delete_btn = b;
    addSubview(b);
  }
}

// ---- the page ----

std::shared_ptr<PlayerViewController> PlayerViewController::self() {
  // The weak pointers that every callback and delegate in this file captures are taken from this
  // shared pointer.
  return sharedSelf(this);
}

PlayerViewController::~PlayerViewController() {
  // Closes the player if viewDidDisappear or img_btn has not already closed and released it.
  if (player) player->close();
}

// Whoever pushes the page must set "url" and "video_id" before it loads: createUI reads url and
// requestData reads video_id.
void PlayerViewController::setValue(const std::string& key, const base::Value& v) {
  ViewController::setValue(key, v);
  if (key == "url") url = v.text();
  if (key == "video_id") video_id = v.text();
}

// Clearing is_select first means viewDidDisappear only pauses the player while the pushed screen
// covers the page.
void PlayerViewController::push(const std::shared_ptr<ui::ViewController>& vc) {
  auto* nav = navigationController();
  if (!nav || !vc) return;
  is_select = false;
  nav->pushViewController(vc, true);
}

// Returns true when the user is signed in. Otherwise it clears is_select, so the login screen
// pauses the player rather than closing it, and starts loginTest; every caller stops on false.
bool PlayerViewController::needUser() {
  if (isLoggedIn()) return true;
  is_select = false;
  loginTest(*this);
  return false;
}

// The like and follow helpers receive only a weak pointer to the page.
void PlayerViewController::viewDidLoad() {
  view()->setBackgroundColor(gfx::Color::whiteColor());
  std::weak_ptr<PlayerViewController> weak = self();
  likes_ = std::make_unique<LikeCore>(weak);
  follows_ = std::make_unique<FollowCore>(weak);
  ui::Application::shared().statusBarHidden = true;
  by_content.clear();
  // By default, leaving the page closes the player; push, needUser and the report action clear
  // this flag to pause it instead.
  is_select = true;
  is_bool = true;

  // The player must exist first, because buildEndView's placeEndView reads its size. The details
  // header must be built before the table, which takes it as its header. Wiring needs every view
  // to exist, and arrangeViews comes last so that it sees them all.
  createUI();
  buildDetailsArea();
  buildEndView();
  buildCommentTable();
  buildSharePanel();
  buildInputBar();
  buildCommentSheet();
  wireDetailsButtons();
  wireEndView();
  wireComments();
  arrangeViews();

  requestData();
}

void PlayerViewController::buildDetailsArea() {
  // Author, time, counts and the buttons, then the description.
  const double W = screen().width;
  // The description from creatUI fills the top of this 125-point header (at y 10, 45 high), and
  // the author row starts at y 65.
  headerview = std::make_shared<ui::View>();
  headerview->setFrame({0, playerHeight(), W, 125});
  author_avatar = std::make_shared<ui::ImageView>();
  author_avatar->setFrame({12, 65, 40, 40});
  author_avatar->setCornerRadius(20);
  author_avatar->setClipsToBounds(true);
  author_name = label({60, 65, W - 200, 20}, 14);
  create_time = label({60, 85, 120, 18}, 11);
  play_nums = label({W - 140, 85, 60, 18}, 11);
  like_img = std::make_shared<ui::ImageView>();
  like_img->setFrame({W - 132, 62, 22, 22});
  like_img->setImage(gfx::Image::named("点赞"));
  like_nums = label({W - 106, 62, 40, 22}, 12);
  // A 70-point-wide area laid over the heart image and its count. Tag 2 sends it to the like
  // branch of focus_action, and tag 1 sends focus_btn to the follow branch.
  like_btn = std::make_shared<ui::Button>(gfx::Rect(W - 135, 60, 70, 26));
  like_btn->setTag(2);
  focus_btn = std::make_shared<ui::Button>(gfx::Rect(W - 62, 62, 50, 22));
  focus_btn->setTag(1);
  focus_btn->setImage(gfx::Image::named("关注-1"));
  share_btn = std::make_shared<ui::Button>(gfx::Rect(W - 40, 90, 30, 30));
  share_btn->setImage(gfx::Image::named("分享"));
  for (auto v :
       std::initializer_list<std::shared_ptr<ui::View>>{author_avatar, author_name, create_time, play_nums,
                                                        like_img, like_nums, like_btn, focus_btn, share_btn})
    headerview->addSubview(v);
}

void PlayerViewController::buildEndView() {
  // The end view lies over the player once the video has ended; placeEndView sizes it.
  end_view = std::make_shared<ui::View>();
  end_view->setBackgroundColor(gfx::Color::black());
  img_1 = std::make_shared<ui::ImageView>();
  img_2 = std::make_shared<ui::ImageView>();
  img_1->setImage(gfx::Image::named("占底图片"));
  img_2->setImage(gfx::Image::named("占底图片"));
  // Clear buttons placed over the two images; their tags 1 and 2 become recommendation indexes 0
  // and 1 in img_btn.
  img_btn_1 = std::make_shared<ui::Button>();
  img_btn_1->setTag(1);
  img_btn_2 = std::make_shared<ui::Button>();
  img_btn_2->setTag(2);
  // The end view hides the player's own controls, so it carries the way back.
  back_btn = std::make_shared<ui::Button>(gfx::Rect(8, 8, 30, 30));
  back_btn->setImage(gfx::Image::named("返回"));
  for (auto v :
       std::initializer_list<std::shared_ptr<ui::View>>{img_1, img_2, img_btn_1, img_btn_2, back_btn})
    end_view->addSubview(v);
  // Sized before it is added and kept hidden until playFinishedWithItem shows it.
  placeEndView();
  view()->addSubview(end_view);
  end_view->setHidden(true);
}

void PlayerViewController::buildCommentTable() {
  // The comments fill the rest above the input bar; the details scroll with them as the table's header.
  const double W = screen().width, H = screen().height, P = playerHeight();
  // Runs from the player's bottom edge to 60 points above the screen's bottom: a 667-point screen
  // with a 210.94-point player gives 667 - 210.94 - 60 = 396.06 points.
  tableView = std::make_shared<ui::TableView>(gfx::Rect(0, P, W, H - P - 60));
  tableView->separatorStyle = ui::TableViewCellSeparatorStyle::None;
  // The same identifier is used to dequeue rows in cellForRowAtIndexPath; a row that cannot be
  // cast back to commentCell is replaced there by a blank cell.
  tableView->registerCell<commentCell>(commentCell::kReuseIdentifier);
  tableView->setTableHeaderView(headerview);
  view()->addSubview(tableView);
}

void PlayerViewController::buildSharePanel() {
  // The panel asks for sign-in and shows its panel first. Of its five links, the first four use
  // the share page and the fifth the video's URL.
  share = VideoShare::create(self(), [] {
    ShareCopy c;
    c.loginTest = true;
    c.reveal = ShareCopy::Reveal::PanelFirst;
    c.links = {ShareCopy::Link::SharePage, ShareCopy::Link::SharePage, ShareCopy::Link::SharePage,
               ShareCopy::Link::SharePage, ShareCopy::Link::VideoUrl};
    c.weiboHint = false;
    return c;
  }());
}

void PlayerViewController::buildInputBar() {
  const double W = screen().width, H = screen().height;
  inputBar = STInputBar::inputBar();
  // Centred across the screen with its bottom edge on the screen's bottom, and moved with the
  // keyboard as it shows and hides.
  inputBar->setCenter({W / 2, H - inputBar->frame().height() / 2});
  inputBar->setFitWhenKeyboardShowOrHide(true);
  inputBar->setPlaceHolder("我来说两句");
  view()->addSubview(inputBar);
}

void PlayerViewController::buildCommentSheet() {
  const double W = screen().width, H = screen().height;
  commentview = std::make_shared<Commentview>();
  // Starts hidden, just below the screen's bottom edge; showPhotosview slides it up and
  // parkCommentSheet slides it back down.
  commentview->setFrame({0, H, W, Commentview::kHeight});
  commentview->setHidden(true);
  view()->addSubview(commentview);
}

void PlayerViewController::wireDetailsButtons() {
  std::weak_ptr<PlayerViewController> weak = self();
  // Both buttons go to focus_action, which tells like from follow by the tag set in
  // buildDetailsArea.
  for (auto b : {like_btn, focus_btn}) {
    b->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control& c) {
      if (auto s = weak.lock()) s->focus_action(static_cast<ui::Button&>(c));
    });
  }
  share_btn->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
    if (auto s = weak.lock()) s->more();
  });
}

void PlayerViewController::wireEndView() {
  std::weak_ptr<PlayerViewController> weak = self();
  for (auto b : {img_btn_1, img_btn_2}) {
    b->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control& c) {
      if (auto s = weak.lock()) s->img_btn(c.tag());
    });
  }
  // The player's back button's way back: full size is left first.
  back_btn->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
    // If the page is already gone, the tap does nothing.
    auto s = weak.lock();
    if (!s) return;
    if (s->player) {
      s->player->backClick();
    } else {
      // Without a player, the page is simply popped.
      s->backClick();
    }
  });
}

void PlayerViewController::wireComments() {
  std::weak_ptr<PlayerViewController> weak = self();
  // The table, the input bar and the sheet all get the page only weakly, so none of them keeps it
  // alive.
  tableView->setDataSource(weak);
  tableView->setDelegate(weak);
  // Reaching the table's footer calls refreshData, which decides whether another page is due.
  ui::RefreshFooter::attach(*tableView, [weak] {
    if (auto s = weak.lock()) s->refreshData();
  });
  inputBar->setDelegate(weak);
  inputBar->setDidSendClicked([weak](const std::string& text) {
    if (auto s = weak.lock()) s->updateMessage(text);
  });
  commentview->clicked = [weak](int tag) {
    if (auto s = weak.lock()) s->CommentviewClickedButonCount(tag);
  };
  // The share panel's cover puts the comment sheet away too.
  share->coverButton()->removeAllTargets();
  share->coverButton()->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
    if (auto s = weak.lock()) s->hidePhotosview();
  });
}

void PlayerViewController::arrangeViews() {
  auto root = view();
  placeEndView();
  // Bottom to top: the player with the end view over it, the details and comments, then the cover,
  // the input bar, the share panel and the comment sheet, whatever opened or closed last. At full
  // size the player (and its own controls, or the end view) lies over all of them.
  std::vector<std::shared_ptr<ui::View>> order = {tableView};
  // The share panel's views are added only when the panel exists; any view that is not a direct
  // subview of the root is dropped by the erase below.
  if (share) order.push_back(share->coverButton());
  order.push_back(inputBar);
  if (share) order.push_back(share->photoshentView());
  order.push_back(commentview);
  const bool full = player && player->isFullScreen();
  // At full size the player and end view go to the top of the stack; at small size they go to the
  // bottom.
  order.insert(full ? order.end() : order.begin(), {player, end_view});
  // Dropping nulls matters because createUI calls this before most of the views exist.
  std::erase_if(order, [&](const auto& v) { return !v || v->superview() != root.get(); });
  // Into the places these views hold now: views of their own (a hint) keep theirs.
  std::vector<std::shared_ptr<ui::View>> wanted = root->subviews();
  size_t next = 0;
  for (auto& v : wanted)
    if (std::find(order.begin(), order.end(), v) != order.end()) v = order[next++];
  for (size_t i = 0; i < wanted.size(); ++i)
    if (root->subviews()[i] != wanted[i]) root->insertSubview(wanted[i], i);
}

void PlayerViewController::placeEndView() {
  // Returns early when called before buildEndView, for example from createUI's arrangeViews.
  if (!end_view) return;
  // The end view takes the player's place at either size: turned a quarter over the whole screen at
  // full size, as the player is, else the player's own rectangle.
  const gfx::Size size = screen();
  if (player && player->isFullScreen()) {
    const ui::Window* window = ui::Application::shared().keyWindow();
    // A quarter turn with the bounds' width and height swapped, centred on the key window, or on
    // the screen's centre when there is no window.
    end_view->setTransform(gfx::AffineTransform::rotation(std::numbers::pi / 2));
    end_view->setBounds({0, 0, size.height, size.width});
    end_view->setCenter(window ? window->center() : gfx::Point{size.width / 2, size.height / 2});
  } else {
    end_view->setTransform(gfx::AffineTransform::identity());
    end_view->setFrame({0, 0, size.width, playerHeight()});
  }
  const double w = end_view->bounds().width(), h = end_view->bounds().height();
  // Two covers with 10-point margins on the left, between and on the right. At w = 375: cw =
  // 172.5, img_1 spans 10 to 182.5 and img_2 spans 192.5 to 365. Both are h - 40 high, starting 20
  // points from the top.
  const double cw = (w - 30) / 2;
  img_1->setFrame({10, 20, cw, h - 40});
  img_2->setFrame({20 + cw, 20, cw, h - 40});
  // The tap areas follow the images at either size.
  img_btn_1->setFrame(img_1->frame());
  img_btn_2->setFrame(img_2->frame());
}

void PlayerViewController::createUI() {
  // Plays url in the player's small rectangle, with the page as its delegate held weakly.
  player = CDPVideoPlayer::initWithFrame({0, 0, screen().width, playerHeight()}, url,
                                         std::weak_ptr<CDPVideoPlayerDelegate>(self()), true);
  player->setTitle("");
  view()->addSubview(player);
  // Puts the new player below or above the other views according to its size.
  arrangeViews();
}

void PlayerViewController::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  // Resumes a player that viewDidDisappear paused; after a close the player is null and nothing
  // plays.
  if (player) player->play();
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(true);
  ui::Application::shared().statusBarHidden = true;
  services::Analytics::shared().track("videoPage");
}

void PlayerViewController::viewDidDisappear(bool animated) {
  ViewController::viewDidDisappear(animated);
  if (!player) return;
  // A page that is still on the stack only lies under a pushed screen and comes back to its video.
  auto* nav = navigationController();
  // Walks the navigation stack looking for this page; without a navigation controller the page
  // counts as off the stack.
  bool onStack = false;
  if (nav)
    for (auto& vc : nav->viewControllers()) onStack = onStack || vc.get() == this;
  // Only a page that was left for good, with is_select still set and the page off the stack,
  // closes and releases its player. Every other case pauses it.
  if (is_select && !onStack) {
    player->close();
    player.reset();
  } else {
    player->pause();
  }
}

void PlayerViewController::requestData() {
  showHudInView(*this, *view(), "数据加载中", gfx::Color::clear());
  std::weak_ptr<PlayerViewController> weak = self();
  // The generation at the time of asking; img_btn increments it, so details for a previous video
  // are ignored.
  const uint64_t gen = generation_;
  // Without sign-in an empty user id is sent.
  api::queryDetails(video_id, isLoggedIn() ? currentUserId() : "")
      .send([weak, gen](auto* error, const auto& data) {
        auto s = weak.lock();
        if (!s || gen != s->generation_) return;
        // The page's fields change only through applyDetails, with the root that handleReply hands
        // it.
        handleReply(*s, error, data, [&](const base::Json& root) { s->applyDetails(root); });
      });
}

void PlayerViewController::applyDetails(const base::Json& root) {
  recommendedArr.clear();
  const auto videos = base::valueAt(root, "video_list");
  // Keeps at most the first two entries that are objects, one for each end-view slot; anything
  // else in the list is skipped.
  if (videos.isArray())
    for (const auto& v : videos.json())
      if (v.is_object() && recommendedArr.size() < 2) recommendedArr.push_back(v);
  auto& loader = services::ImageLoader::shared();
  // A missing recommendation keeps its placeholder.
  if (recommendedArr.size() > 0)
    loader.setImage(*img_1, base::valueAt(recommendedArr[0], "video_cover").text(),
                    gfx::Image::named("占底图片"));
  if (recommendedArr.size() > 1)
    loader.setImage(*img_2, base::valueAt(recommendedArr[1], "video_cover").text(),
                    gfx::Image::named("占底图片"));

  author_id = base::valueAt(root, "author_id").text();
  // Follow and like states are 1 when set; any other value is shown as not set.
  like = base::valueAt(root, "is_like").integerValue();
  focus = base::valueAt(root, "is_concern").integerValue();
  like_img->setImage(gfx::Image::named(like == 1 ? "已点赞" : "点赞"));
  focus_btn->setImage(gfx::Image::named(focus == 1 ? "已关注-1" : "关注-1"));
  video_cover = base::valueAt(root, "video_cover").text();
  // A reply without a video id leaves the id the page was opened with.
  if (auto id = base::valueAt(root, "video_id").text(); !id.empty()) video_id = id;
  // A comment that is not a reply goes to the video's author by default.
  reply_id = author_id;
  // Appended, not replaced; the list is emptied only by img_btn when another video starts.
  for (auto& c : commentsOf(root)) dataArr.push_back(std::move(c));
  loader.setImage(*author_avatar, base::valueAt(root, "author_avatar").text(), gfx::Image::named("默认头像"));
  // The tappable description comes from video_describe, while the text handed to sharing comes
  // from video_nontag_desc.
  creatUI(boundedDescription(base::valueAt(root, "video_describe").text()));
  video_describes = boundedDescription(base::valueAt(root, "video_nontag_desc").text());
  auto count = [&](const char* key) {
    auto t = base::valueAt(root, key).text();
    // An empty or missing count shows "0".
    return t.empty() ? std::string("0") : t;
  };
  like_nums->setText(count("like_nums"));
  const auto time = base::valueAt(root, "create_time");
  create_time->setText(time.isNil() ? "" : relativeTimeText(time));
  author_name->setText(base::valueAt(root, "author_name").text());
  play_nums->setText(count("play_nums"));
  comment_num = count("comment_nums");
  // The details carried the first page of comments.
  pager_.reset();
  auto r = pager_.refresh();
  pager_.succeeded(r);
  // Reloaded once the count is known: the table builds its header at the reload.
  tableView->reloadData();
}

void PlayerViewController::creatUI(const std::string& text) {
  // Any description from an earlier reply is removed before the new one is added to the header.
  if (textDisplayView) textDisplayView->removeFromSuperview();
  textDisplayView = std::make_shared<CTTextDisplayView>(gfx::Rect(8, 10, screen().width - 16, 45));
  textDisplayView->setDelegate(std::weak_ptr<CTTextDisplayViewDelegate>(self()));
  textDisplayView->setBackgroundColor(gfx::Color::clear());
  auto style = std::make_shared<CTTextStyleModel>();
  style->font = text::Font::systemFont(15);
  style->faceSize = {22, 22};
  style->tagImgSize = {14, 14};
  style->faceOffset = 6;
  style->lineSpace = 4;
  // Taps on highlighted parts of the text come back through ct_textDisplayView, because the page
  // is set as this view's delegate.
  style->numberOfLines = -1;
  style->highlightBackgroundRadius = 4;
  style->highlightBackgroundAdjustHeight = 3;
  style->highlightBackgroundOffset = 2.5;
  style->highlightBackgroundColor = gfx::Color::rgb(201, 229, 242);
  style->atColor = gfx::Color::rgb(202, 158, 126);
  style->keyColor = gfx::Color::rgb(62, 104, 162);
  style->emailColor = gfx::Color::rgb(62, 104, 162);
  style->phoneColor = gfx::Color::rgb(167, 99, 49);
  style->urlColor = gfx::Color::rgb(62, 104, 162);
  style->subjectColor = gfx::Color::rgb(202, 158, 126);
  style->textColor = kGrey;
  style->urlUnderLine = style->emailUnderLine = style->phoneUnderLine = true;
  textDisplayView->setStyleModel(style);
  headerview->addSubview(textDisplayView);
  textDisplayView->setText(text);
}

void PlayerViewController::ct_textDisplayView(CTTextDisplayView&, const CTTextTapInfo& obj) {
  // Opening a tag needs sign-in; without it the login prompt is shown instead.
  if (!needUser()) return;
  // A missing entry in the tap info becomes an empty string.
  auto find = [&](const char* k) {
    auto it = obj.find(k);
    return it == obj.end() ? std::string() : it->second;
  };
  // Opens the kMark scene with the tapped key as the search type and its value as both the search
  // text and the title.
  auto vc = ui::Storyboard(storyboard::kMine).instantiate(scene::kMark);
  vc->setValue("searchType", base::Value(find("key")));
  vc->setValue("searchText", base::Value(find("value")));
  vc->setTitle(find("value"));
  push(vc);
}

void PlayerViewController::hidetext(bool) {
  // The player knows its size already: at full size it goes over the input bar and everything else.
  arrangeViews();
}

void PlayerViewController::switchSizeClick() {
  if (!inputBar) return;
  // The bar follows the size the player has, not the count of presses: a press refused during a
  // switch would otherwise leave the bar hidden at small size.
  const bool full = player && player->isFullScreen();
  inputBar->setHidden(full);
  // is_bool records whether the comment bar is showing.
  is_bool = !full;
}

void PlayerViewController::playFinishedWithItem(const std::shared_ptr<media::PlayerItem>&) {
  // The end view lies over the player, at the size the player has.
  end_view->setHidden(false);
  arrangeViews();
}

void PlayerViewController::backClick() {
  // Does nothing when the page is not in a navigation controller.
  if (auto* nav = navigationController()) nav->popViewController(true);
}

void PlayerViewController::img_btn(long tag) {
  // Tag 1 picks the first recommendation; any other tag picks the second.
  const size_t index = tag == 1 ? 0 : 1;
  // A missing recommendation does nothing.
  if (index >= recommendedArr.size()) return;
  // Copied out before any state is reset.
  const base::Json next = recommendedArr[index];
  if (textDisplayView) textDisplayView->removeFromSuperview();
  textDisplayView.reset();
  // The next video starts at small size, whatever size the last one ended at: the page turns back
  // upright and the comment bar returns.
  if (player && player->isFullScreen())
    ui::Application::shared().statusBarOrientation = ui::InterfaceOrientation::Portrait;
  if (player) player->close();
  player.reset();
  by_content.clear();
  is_select = true;
  is_bool = true;
  if (inputBar) inputBar->setHidden(false);
  end_view->setHidden(true);
  arrangeViews();
  // From here on, replies for the old video are dropped by their generation checks.
  ++generation_;
  pager_.reset();
  // url must be set before createUI, which builds the new player from it.
  url = base::valueAt(next, "video_url").text();
  video_id = base::valueAt(next, "video_id").text();
  // The new video's author is not known until its details arrive.
  author_id.clear();
  // The buttons keep their old images until the new details arrive.
  like = focus = 0;
  dataArr.clear();
  tableView->reloadData();
  createUI();
  requestData();
}

void PlayerViewController::focus_action(ui::Button& sender) {
  if (!needUser()) return;
  // Nothing can be sent before the details name the author.
  if (author_id.empty()) return;
  std::weak_ptr<PlayerViewController> weak = self();
  const uint64_t gen = generation_;
  if (sender.tag() == 1) {
    // focus == 0 asks to follow, and anything else asks to unfollow. The button image then follows
    // the reported state.
    follows_->send(author_id, focus == 0, [weak, gen](bool followed) {
      auto s = weak.lock();
      if (!s || gen != s->generation_) return;
      s->focus = followed ? 1 : 0;
      s->focus_btn->setImage(gfx::Image::named(followed ? "已关注-1" : "关注-1"));
    });
  } else {
    likes_->send(video_id, author_id, like == 0, [weak, gen](bool liked) {
      auto s = weak.lock();
      if (!s || gen != s->generation_) return;
      // If the reported state already matches what is shown, the count is left alone, so a
      // repeated result is not counted twice.
      if ((s->like != 0) == liked) return;
      s->like = liked ? 1 : 0;
      const int64_t shown = base::integerValueOfText(s->like_nums->text());
      // The count shown moves by one and never drops below zero: "12" becomes "13" on a like, and
      // "0" stays "0" on an unlike.
      s->like_nums->setText(std::to_string(std::max<int64_t>(0, shown + (liked ? 1 : -1))));
      s->like_nums->setTextColor(liked ? kAccent : kGrey);
      s->like_img->setImage(gfx::Image::named(liked ? "已点赞" : "点赞"));
    });
  }
}

void PlayerViewController::more() {
  if (!needUser()) return;
  ShareItem item;
  item.video_id = video_id;
  item.video_url = url;
  item.video_cover = video_cover;
  item.video_nontag_desc = video_describes;
  // Both description fields of the shared item get the untagged text.
  item.video_describe = video_describes;
  // type 1 marks the share panel as the open sheet; showPhotosview returns early while it is set.
  type = 1;
  share->open(item);
}

// ---- comments ----

std::shared_ptr<ui::TableViewCell> PlayerViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                               const ui::IndexPath& ip) {
  auto cell =
      std::dynamic_pointer_cast<commentCell>(table.dequeueReusableCell(commentCell::kReuseIdentifier, ip));
  // A dequeued row that is not a commentCell is replaced by a blank cell.
  if (!cell) return std::make_shared<ui::TableViewCell>();
  const size_t row = static_cast<size_t>(ip.row);
  cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
  // Tags are row + 1, so that click_like can reject 0 and anything past the list.
  cell->like_num->setTag(ip.row + 1);
  // Rows are reused, so the target of the row's earlier use is removed first; otherwise one tap
  // would like several comments.
  cell->like_num->removeAllTargets();
  std::weak_ptr<PlayerViewController> weak = self();
  cell->like_num->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control& c) {
    if (auto s = weak.lock()) s->click_like(c.tag());
  });
  // A row past the list is returned without its content filled in.
  if (row < dataArr.size()) cell->refreshUI(dataArr[row]);
  return cell;
}

double PlayerViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) {
  const size_t row = static_cast<size_t>(ip.row);
  if (row >= dataArr.size()) return 66;
  // The table asks for every row's height at every reload; a text is measured once.
  const std::string& content = dataArr[row].content;
  // Cached by the text itself, so two comments with the same text share one measurement.
  if (auto it = rowHeights_.find(content); it != rowHeights_.end()) return it->second;
  // One line gets 66 points, two or more 80 (less than 33 points high is one line of the phone's
  // font). A text takes one line when it has no line break and its width fits, which is cheaper to
  // learn than a full layout.
  static const text::Font font = text::Font::systemFont(14);
  // For example, a text containing "\n" gets 80 points at once, while a short single line of 150
  // points on a 375-point screen (limit 248) gets 66.
  const bool oneLine = content.find_first_of("\r\n") == std::string::npos &&
                       text::measureWidth(content, font) <= screen().width - 127;
  const double h = oneLine ? 66 : 80;
  rowHeights_.emplace(content, h);
  return h;
}

std::shared_ptr<ui::View> PlayerViewController::viewForHeaderInSection(ui::TableView&, int) {
  auto header = std::make_shared<ui::View>();
  header->setFrame({0, 0, screen().width, 50});
  header->setBackgroundColor(gfx::Color::whiteColor());
  auto a = label({16, 0, 35, 50}, 15);
  a->setText("评论");
  auto b = label({51, 0, 100, 50}, 15);
  // Shows, for example, "(12)", or "(0)" before the count is known.
  b->setText("(" + (comment_num.empty() ? std::string("0") : comment_num) + ")");
  header->addSubview(a);
  header->addSubview(b);
  return header;
}

void PlayerViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) {
  if (!needUser()) return;
  const size_t row = static_cast<size_t>(ip.row);
  if (row >= dataArr.size()) return;
  // type 2 lets showPhotosview open the comment sheet.
  type = 2;
  const auto& c = dataArr[row];
  reply_id = c.author_id;
  const bool own = reply_id == currentUserId();
  // delete_comment changes only when the chosen comment is the user's own, and deleteComment sends
  // it only through tag 100.
  if (own) delete_comment = c.com_id;
  commentview->delete_btn->setTitle(own ? "删除" : "回复");
  commentview->delete_btn->setTag(own ? 100 : 1);
  // The chosen comment's text is used for copying and quoted in a reply; its id is used for a
  // report.
  by_content = c.content;
  com_id = c.com_id;
  showPhotosview();
}

void PlayerViewController::showPhotosview() {
  // This is also why more() sets type to 1.
  if (type == 1) return;  // the share panel opens through its own component
  const auto size = screen();
  commentview->setHidden(false);
  // The sheet is moved to the top of the stack before it slides up.
  arrangeViews();
  std::weak_ptr<PlayerViewController> weak = self();
  ui::View::animate(
      VideoShare::kAnimation,
      [weak, size] {
        if (auto s = weak.lock())
          s->commentview->setFrame({0, size.height - Commentview::kHeight, size.width, Commentview::kHeight});
      },
      [weak](bool) {
        // The cover appears only once the sheet is in place; a tap on it then puts everything
        // away.
        if (auto s = weak.lock()) s->share->coverButton()->setHidden(false);
      });
}

void PlayerViewController::hidePhotosview() {
  // Closes the input bar and the share panel as well as the sheet, so one call puts away whatever
  // is open.
  if (inputBar) inputBar->close();
  share->hidePhotosview();
  parkCommentSheet();
}

void PlayerViewController::parkCommentSheet() {
  const auto size = screen();
  std::weak_ptr<PlayerViewController> weak = self();
  ui::View::animate(
      VideoShare::kAnimation,
      [weak, size] {
        if (auto s = weak.lock())
          s->commentview->setFrame({0, size.height, size.width, Commentview::kHeight});
      },
      [weak](bool) {
        // Hidden only after it has slid fully below the screen.
        if (auto s = weak.lock()) s->commentview->setHidden(true);
      });
}

void PlayerViewController::CommentviewClickedButonCount(int tag) {
  switch (tag) {
    case 1:
      // The reply is written in the input bar over the keyboard, where the sheet would lie over it:
      // the sheet makes way; the cover stays, so a tap beside the bar still puts everything away.
      parkCommentSheet();
      if (inputBar) inputBar->open();
      break;
    case 2: {
      // Opens the profile of the chosen comment's author; the sheet is put away after the push.
      auto vc = ui::Storyboard(storyboard::kMine).instantiate(scene::kFriendPage);
      vc->setValue("user_id", base::Value(reply_id));
      push(vc);
      hidePhotosview();
      break;
    }
    case 3:
      services::Pasteboard::general().setString(by_content);
      hidePhotosview();
      break;
    case 4:
      hidePhotosview();
      // Cleared so that the report screen covering the page pauses the player rather than closing
      // it.
      is_select = false;
      // "2" makes this a comment report, naming both the video and the chosen comment.
      openComplaint(*this, "2", video_id, com_id);
      break;
    case 5:
      hidePhotosview();
      break;
    case 100:
      // Tag 100 exists only when didSelectRowAtIndexPath found the comment to be the user's own.
      deleteComment();
      hidePhotosview();
      break;
    default:
      break;
  }
}

void PlayerViewController::refreshData() {
  // The footer stops spinning at once; the page that follows fills the table when its reply
  // arrives.
  if (tableView->refreshFooter()) tableView->refreshFooter()->endRefreshing();
  // Nothing more is asked for once as many comments are held as comment_num states: 20 loaded of
  // "20" stops here.
  if (static_cast<int64_t>(dataArr.size()) >= base::integerValueOfText(comment_num)) return;
  refresh_list();
}

void PlayerViewController::refresh_list() {
  // loadMore gives no request when the pager declines, for example while a load is already under
  // way.
  auto r = pager_.loadMore();
  if (!r) return;
  // Another video resets the pager, so a page of the previous video's comments is no longer current.
  auto take = [req = *r](PlayerViewController& s, const base::Json& root) {
    std::vector<CommentModel> items = commentsOf(root);
    // A reply that states a new total replaces comment_num; a missing total keeps the old one.
    if (auto n = base::valueAt(root, "comment_num").text(); !n.empty()) s.comment_num = n;
    s.pager_.succeeded(req, s.dataArr, std::move(items));
  };
  api::queryCommentList(video_id, r->page)
      .send(pagedTable::reply(weakSelf(this), *r, &PlayerViewController::pager_,
                              &PlayerViewController::tableView, std::move(take)));
}

void PlayerViewController::click_like(long tag) {
  if (!needUser()) return;
  // Tags are row + 1; 0 and anything past the list are ignored.
  if (tag < 1 || static_cast<size_t>(tag) > dataArr.size()) return;
  const CommentModel c = dataArr[static_cast<size_t>(tag - 1)];
  // Only one like request per comment is sent at a time; a comment without an id is never sent.
  if (c.com_id.empty() || commentLikesInFlight_.count(c.com_id)) return;
  const bool unlike = base::integerValueOfText(c.is_like) != 0;
  const std::string user = currentUserId();
  auto call =
      unlike ? api::delCommentPraise(user, c.com_id) : api::addCommentPraise(user, c.author_id, c.com_id);
  commentLikesInFlight_.insert(c.com_id);
  std::weak_ptr<PlayerViewController> weak = self();
  const uint64_t gen = generation_;
  const std::string id = c.com_id;
  call.send([weak, gen, id, unlike](auto* error, const auto& data) {
    auto s = weak.lock();
    if (!s) return;
    // Removed before the generation test, so a reply that arrives after a video switch still frees
    // the id.
    s->commentLikesInFlight_.erase(id);
    if (gen != s->generation_) return;
    handleReply(*s, error, data, [&](const base::Json&) {
      // The list may have been reloaded meanwhile: the comment is found again by its id.
      for (auto& m : s->dataArr) {
        if (m.com_id != id) continue;
        const int64_t n = base::integerValueOfText(m.like_nums);
        // Every entry with this id is updated. The count moves by one and never drops below zero.
        m.is_like = unlike ? "0" : "1";
        m.like_nums = std::to_string(std::max<int64_t>(0, n + (unlike ? -1 : 1)));
      }
      if (!unlike) services::Analytics::shared().track("like");
      s->tableView->reloadData();
    });
  });
}

void PlayerViewController::deleteComment() {
  if (!needUser() || delete_comment.empty()) return;
  std::weak_ptr<PlayerViewController> weak = self();
  // Copied so the reply matches the comment deleted even if delete_comment changes meanwhile.
  const std::string id = delete_comment;
  api::deleteComment(currentUserId(), video_id, id).send([weak, id](auto* error, const auto& data) {
    auto s = weak.lock();
    if (!s) return;
    handleReply(*s, error, data, [&](const base::Json&) {
      const int64_t target = base::integerValueOfText(id);
      // Ids are compared as integers, so "042" and "42" match the same comment.
      std::erase_if(s->dataArr,
                    [&](const CommentModel& m) { return base::integerValueOfText(m.com_id) == target; });
      s->tableView->reloadData();
      showErrorHint(*s, "删除成功");
    });
  });
}

void PlayerViewController::restoreComment(const std::string& text, const std::string& replyTo,
                                          const std::string& byContent) {
  // Something typed since takes precedence over the returned comment.
  if (!inputBar || !inputBar->textView()->text().empty()) return;
  inputBar->textView()->setText(text);
  inputBar->layout();
  // The reply target and the quoted text come back together with the text.
  reply_id = replyTo;
  by_content = byContent;
}

void PlayerViewController::updateMessage(const std::string& text) {
  hidePhotosview();
  if (inputBar) inputBar->resignFirstResponder();
  // Taken now because the reply handler below resets reply_id and by_content, and a failed send
  // must restore what was sent.
  const std::string replyTo = reply_id, byContent = by_content;
  if (!isLoggedIn()) {
    // The comment waits in the bar for the user's return.
    restoreComment(text, replyTo, byContent);
    // Prompts sign-in after the text has been put back in the bar.
    needUser();
    return;
  }
  std::weak_ptr<PlayerViewController> weak = self();
  const uint64_t gen = generation_;
  api::addComment(video_id, currentUserId(), replyTo, text, byContent)
      .send([weak, gen, text, replyTo, byContent](auto* error, const auto& data) {
        auto s = weak.lock();
        if (!s || gen != s->generation_) return;
        hideHud(*s);
        s->by_content.clear();
        // After any reply, the next comment goes to the author again, with nothing quoted.
        s->reply_id = s->author_id;
        const auto root = data ? parseReplyObject(*data) : std::nullopt;
        if (error || !root) {
          showErrorHint(*s, kLoadFailedText);
          s->restoreComment(text, replyTo, byContent);
          return;
        }
        const auto st = base::valueAt(*root, "comment_status");
        // A reply without the switch goes on to the status test.
        const int64_t cs = st.isNil() ? 1 : st.integerValue();
        const char* refused = cs == 0   ? "总开关禁止"
                              : cs == 2 ? "视频禁止评论"
                              : cs == 3 ? "用户禁止评论"
                                        : nullptr;
        if (refused) {
          showHint(*s, refused);
          s->restoreComment(text, replyTo, byContent);
          return;
        }
        if (!statusIsSuccess(*root)) {
          // The server's own msg is shown when the status is not a success.
          showErrorHint(*s, base::valueAt(*root, "msg").description());
          s->restoreComment(text, replyTo, byContent);
          return;
        }
        services::Analytics::shared().track("comment");
        showHint(*s, "评论成功");
        // The list is loaded again from a reset pager so that the new comment can appear.
        s->pager_.reset();
        s->refresh_list();
      });
}

void PlayerViewController::STInputBarclick() {
  // Showing the cover when the bar is tapped means a tap beside the bar runs hidePhotosview and
  // puts the bar away.
  if (share && share->coverButton()) share->coverButton()->setHidden(false);
}

}  // namespace velmor
