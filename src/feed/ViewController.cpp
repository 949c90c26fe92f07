/*
 * Runs the home screen: its title bar, the hot feed with its tab strip, the find and follow feeds,
 * the side drawer, the record button and the share panel. viewDidLoad builds them in order and
 * then asks for the hot type list; the tab strip is built later by creatTABbar and slotted beneath
 * the overlay views. Title-bar tags switch between the hot, find and follow pages, or open the
 * drawer or the comment page. Helper objects call back through closures that lock a weak pointer
 * to the controller, so they do nothing once it is gone. The recorder delegate methods write the
 * recording's paths into user defaults before the publish page loads.
 */
#include "src/feed/ViewController.h"

#include <algorithm>

#include "platform/base/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/services/Analytics.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "src/common/MusicList.h"
#include "src/common/SceneIds.h"
#include "src/model/DefaultsKeys.h"
#include "src/net/Api.h"
#include "src/net/AppInfo.h"
#include "src/net/Reply.h"
#include "src/net/Session.h"
#include "src/ui/HUD.h"
#include "src/ui/SharedSelf.h"
#include "src/ui/ToolClassController.h"

namespace velmor {

namespace {

constexpr const char* kFeedLoadingText = "数据加载中";
const gfx::Color kStripGrey = gfx::Color::rgb(246, 246, 246);
const gfx::Color kTabGrey = gfx::Color::rgb(82, 82, 82);
// The strip spans y 64 to 104, which is where the hot feed's pager begins (kTopOfPager).
constexpr double kStripTop = 64;
constexpr double kStripHeight = 40;
// Each tab's underline is centred at (tabWidth - 30) / 2 from its tab's left edge.
constexpr double kUnderlineWidth = 30;
constexpr double kStripAnimation = 0.3;

// The profile values the drawer header shows, in the order they are written.
constexpr const char* kProfileKeys[] = {
    defaults::user_avatar,   defaults::praise_num,   defaults::nick_name, defaults::video_num,
    defaults::attention_num, defaults::followed_num, defaults::newInfo};

gfx::Size screen() {
  return ui::Application::shared().screenSize();
}

void track(const char* event) {
  services::Analytics::shared().track(event);
}

}  // namespace

// Gives the strong pointer that callbacks capture and from which the weak ones are made.
std::shared_ptr<ViewController> ViewController::self() {
  return sharedSelf(this);
}

void ViewController::viewDidLoad() {
  track("hotPage");
  type_dic["type"] = kHotPage;

  paintNavigationBar();
  user_id = currentUserId();
  is_open = false;
  setNavigationBarHidden(true);

  titleBar = titleView::create();
  titleBar->delegate = self();
  view()->addSubview(titleBar);

  requestNewInfo();

  // The feed keeps a plain pointer to this controller as its host; the controller owns the feed
  // through hotFeed.
  hotFeed = std::make_shared<HotFeed>(*this);
  hotFeed->build(*view());

  FindFollowFeeds::Hooks hooks;
  std::weak_ptr<ViewController> weak = self();
  // A gone controller counts as a closed drawer.
  hooks.isDrawerOpen = [weak] {
    auto s = weak.lock();
    return s && s->is_open;
  };
  hooks.hideDrawer = [weak] {
    if (auto s = weak.lock(); s && s->sideSlipView) s->sideSlipView->hide();
  };
  // The feed is passed as an int together with the tapped button's tag.
  hooks.rowButton = [weak](FindFollowFeeds::Feed feed, ui::Button& button) {
    if (auto s = weak.lock(); s && s->rowActions)
      s->rowActions->rowButton(static_cast<int>(feed), button.tag());
  };
  feeds = FindFollowFeeds::create(weak, std::move(hooks));
  creatRowActions();

  creatTheDrawer();
  creatPhoto();

  // HotFeed expects its caller to show the loading hint before the type list is requested.
  showHudInView(*this, *view(), kFeedLoadingText, gfx::Color::clear());
  hotFeed->requestData_type();

  // The share panel of the feed rows, parked below the screen behind its dimming cover, above
  // everything else.
  share = VideoShare::create(self(), ShareCopy::home());
  // These views are kept so that insertBelowOverlays can slot the tab strip beneath them.
  photoshentView = share->photoshentView();
  coverButton = share->coverButton();
  projectNoShowView = share->projectNoShowView();
  projectShowView = share->projectShowView();
}

void ViewController::creatRowActions() {
  using Feed = FindFollowFeeds::Feed;
  std::weak_ptr<ViewController> weak = self();
  VideoRowActions::Host host;
  host.screen = weak;
  // Gives the mutable list for the find or follow feed, or null for any other list or a gone
  // controller.
  host.items = [weak](int list) -> std::vector<PraiseModel>* {
    auto s = weak.lock();
    if (!s || !s->feeds) return nullptr;
    if (list == static_cast<int>(Feed::Find)) return &s->feeds->findArrMutable();
    if (list == static_cast<int>(Feed::Follow)) return &s->feeds->focusArrMutable();
    return nullptr;
  };
  host.repaintRow = [weak](int list, size_t index) {
    auto s = weak.lock();
    if (!s || !s->feeds) return;
    // The find table's row 0 is the strip of top videos.
    const bool find = list == static_cast<int>(Feed::Find);
    const auto& table = find ? s->feeds->find_tableView() : s->feeds->focus_tableView();
    const auto& items = find ? s->feeds->findArr() : s->feeds->focusArr();
    if (!table || index >= items.size()) return;
    // The find table's row 0 is the strip, so item 0 sits in row 1; follow rows match item
    // indexes.
    const int row = static_cast<int>(index) + (find ? 1 : 0);
    // Only a row that yields a PraiseCell is refreshed; anything else is skipped.
    if (auto cell = std::dynamic_pointer_cast<PraiseCell>(
            table->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0)))) {
      cell->refreshActions(items[index]);
    }
  };
  host.isDrawerOpen = [weak] {
    auto s = weak.lock();
    return s && s->is_open;
  };
  host.hideDrawer = [weak] {
    if (auto s = weak.lock(); s && s->sideSlipView) s->sideSlipView->hide();
  };
  host.share = [weak](int, const PraiseModel& item) {
    if (auto s = weak.lock(); s && s->share) s->share->open(ShareItem::from(item));
  };
  rowActions = VideoRowActions::create(std::move(host));
}

void ViewController::paintNavigationBar() {
  auto* nav = navigationController();
  if (!nav || !nav->navigationBar()) return;
  nav->navigationBar()->setBackgroundColor(titleView::themeYellow());
  // The back chevron reads white on the yellow bar.
  nav->navigationBar()->tintColor = gfx::Color::whiteColor();
}

// A user who signed in or out while another screen showed is noticed by comparing against the
// stored user_id.
void ViewController::viewWillAppear(bool) {
  // The stack may build its bar only after its root has loaded.
  paintNavigationBar();
  ui::Application::shared().statusBarHidden = false;
  setNavigationBarHidden(true);
  if (currentUserId() != user_id) userChanged();
  requestNewInfo();
}

void ViewController::viewWillDisappear(bool) {
  if (feeds) feeds->viewWillDisappear();
}

// The new id is stored first, so the next appearance does not repeat the reset.
void ViewController::userChanged() {
  user_id = currentUserId();
  // What the screen shows for the previous user goes: the badge, and the feeds that depend on who
  // is signed in.
  showBadge(false);
  if (hotFeed) hotFeed->userChanged();
  if (feeds) feeds->userChanged();
}

void ViewController::setNavigationBarHidden(bool hidden) {
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(hidden, true);
}

void ViewController::push(const std::shared_ptr<ui::ViewController>& vc) {
  if (auto* nav = navigationController()) nav->pushViewController(vc, true);
}

// ---- title bar ----

void ViewController::titleViewAction(long tag) {
  // Tags outside 1 to 5 are ignored. Any other tag closes the feeds' player first, even when tag 5
  // only closes the drawer.
  if (tag < 1 || tag > 5) return;
  if (feeds) feeds->closePlayer();
  switch (tag) {
    case 1:
      setNavigationBarHidden(true);
      btn->setHidden(true);
      is_open = true;
      requestData();
      if (sideSlipView) {
        view()->bringSubviewToFront(sideSlipView->view().get());
        sideSlipView->switchMenu();
      }
      break;
    case 2:
      track("hotPage");
      type_dic["type"] = kHotPage;
      setHotPageViewsHidden(false);
      feeds->hideTables();
      break;
    case 3:
      type_dic["type"] = kFindPage;
      setHotPageViewsHidden(true);
      feeds->showFind();
      track("findPage");
      break;
    case 4:
      setHotPageViewsHidden(true);
      feeds->showFollow();
      type_dic["type"] = kFollowPage;
      if (!isLoggedIn()) {
        push(ui::Storyboard(storyboard::kMine).instantiate(scene::kLogin));
      } else if (feeds->focus_is_click() == 1) {
        track("focusPage");
        feeds->requestData_focus();
      }
      break;
    case 5:
      if (is_open) {
        if (sideSlipView) sideSlipView->hide();
        return;
      }
      if (!isLoggedIn()) {
        push(ui::Storyboard(storyboard::kMine).instantiate(scene::kLogin));
      } else {
        auto comment = ui::Storyboard(storyboard::kMine).instantiate(scene::kComment);
        comment->setValue("user_id", base::Value(user_id));
        push(comment);
      }
      break;
  }
}

// The tab strip and search button exist only once the types have arrived, so each view is checked.
void ViewController::setHotPageViewsHidden(bool hidden) {
  if (search_btn) search_btn->setHidden(hidden);
  if (mainScrollView) mainScrollView->setHidden(hidden);
  if (btn) btn->setHidden(hidden);
  if (hotFeed && hotFeed->tableView) hotFeed->tableView->setHidden(hidden);
}

// ---- badge and profile counts ----

void ViewController::showBadge(bool shown) {
  // The label is made lazily, the first time the badge is shown; hiding it before that does
  // nothing. At 6 by 6 with radius 3 it draws a red dot above the title bar.
  if (!red_lb) {
    if (!shown) return;
    const double W = screen().width;
    red_lb = std::make_shared<ui::Label>(gfx::Rect(W - 15, 30, 6, 6));
    red_lb->setBackgroundColor(gfx::Color::rgb(255, 0, 0));
    red_lb->setCornerRadius(3);
    red_lb->setClipsToBounds(true);
    red_lb->setAccessibilityIdentifier("red_lb");
    view()->insertSubviewAbove(red_lb, titleBar.get());
  }
  red_lb->setHidden(!shown);
}

// Nothing is asked while signed out. The reply closure holds the controller strongly until it
// runs, and the badge shows when any of the three flags is nonzero.
void ViewController::requestNewInfo() {
  if (!isLoggedIn()) return;
  auto s = self();
  api::queryNewInfo(currentUserId())
      .send([s](const RequestError* error, const std::optional<std::string>& data) {
        handleReply(
            *s, error, data,
            [&](const base::Json& root) {
              bool any = false;
              for (const char* key : {"is_new_comment", "is_new_like", "is_new_ait"}) {
                any = any || base::Value::at(root, key).integerValue() != 0;
              }
              s->showBadge(any);
            },
            ReplyOptions().quietOnFailure());
      });
}

void ViewController::requestData() {
  auto& d = base::UserDefaults::standard();
  if (!isLoggedIn()) {
    // Signed out, each profile key is blanked, so the drawer shows nothing of the previous user.
    for (const char* key : kProfileKeys) d.setObject("", key);
    d.synchronize();
    if (sideSlipView) sideSlipView->reloadMenu();
    return;
  }
  auto s = self();
  api::getUserInfo(currentUserId())
      .send([s](const RequestError* error, const std::optional<std::string>& data) {
        handleReply(
            *s, error, data,
            [&](const base::Json& root) {
              auto& store = base::UserDefaults::standard();
              const base::Json map = base::Value::at(root, "map").json();
              // A reply without the profile, or without one of its values, keeps what is stored
              // rather than writing "(null)" over it.
              if (!map.is_object()) return;
              // The avatar address is text like the rest; a null one is no address.
              if (map.contains(defaults::user_avatar)) {
                // The avatar is written with text(); the other keys below are written with
                // description(), and a key absent from the map is skipped.
                store.setObject(base::Value::at(map, defaults::user_avatar).text(), defaults::user_avatar);
              }
              for (const char* key : kProfileKeys) {
                if (std::string_view(key) == defaults::user_avatar || !map.contains(key)) continue;
                store.setObject(base::Value::at(map, key).description(), key);
              }
              store.synchronize();
              if (s->sideSlipView) s->sideSlipView->reloadMenu();
            },
            ReplyOptions().hideOnlyWithoutData());
      });
}

// ---- drawer ----

void ViewController::creatTheDrawer() {
  // The drawer's view is added only when make returns a drawer.
  std::weak_ptr<ViewController> weak = self();
  SideDrawer::Hooks hooks;
  hooks.didClose = [weak] {
    if (auto s = weak.lock()) s->closemine();
  };
  hooks.didSelectMenuRow = [weak](long tag) {
    if (auto s = weak.lock()) s->didSelectMenuRow(tag);
  };
  sideSlipView = SideDrawer::make(self(), std::move(hooks));
  if (sideSlipView) view()->addSubview(sideSlipView->view());
}

void ViewController::didSelectMenuRow(long tag) {
  if (sideSlipView) sideSlipView->hide();
  struct Route {
    long tag;
    const char* scene;
    bool needsUser;
    bool withUserId;
  };
  static constexpr Route kRoutes[] = {
      {1, scene::kPraise, true, false},        {2, scene::kSystemNotes, true, false},
      {4, scene::kUsageMethods, false, false}, {5, scene::kSetter, false, false},
      {100, scene::kMyDate, true, false},      {101, scene::kFindfriend, true, false},
      {102, scene::kMyVideo, true, false},     {103, scene::kCare, true, true},
      {104, scene::kFans, true, true},
  };
  // Tag 3 opens the store page and leaves the bar as it is; any tag missing from kRoutes also
  // returns early, after the drawer has hidden.
  if (tag == 3) {
    openStorePage();
    return;
  }
  const auto route =
      std::find_if(std::begin(kRoutes), std::end(kRoutes), [&](const Route& r) { return r.tag == tag; });
  if (route == std::end(kRoutes)) return;
  // A route that needs a user opens the login page instead while signed out; withUserId routes
  // also receive the current user id.
  if (route->needsUser && !isLoggedIn()) {
    push(ui::Storyboard(storyboard::kMine).instantiate(scene::kLogin));
  } else {
    auto page = ui::Storyboard(storyboard::kMine).instantiate(route->scene);
    if (route->withUserId) page->setValue("user_id", base::Value(currentUserId()));
    push(page);
  }
  // The pushed page, the login page included, shows the navigation bar.
  setNavigationBarHidden(false);
}

void ViewController::closemine() {
  // The record button reappears only when the hot page is current.
  if (btn) btn->setHidden(currentPage() != kHotPage);
  is_open = false;
}

// ---- tab strip ----

void ViewController::insertBelowOverlays(const std::shared_ptr<ui::View>& v) {
  // The new view goes at the lowest index held by any overlay, and so beneath all of them. For
  // subviews [title bar, pager, drawer, btn] it lands at 2; with no overlay present, it goes on
  // top.
  const auto& subs = view()->subviews();
  const ui::View* drawer = sideSlipView ? sideSlipView->view().get() : nullptr;
  const ui::View* overlays[] = {drawer, btn.get(), coverButton.get(), photoshentView.get()};
  size_t index = subs.size();
  for (size_t i = 0; i < subs.size(); ++i) {
    if (std::find(std::begin(overlays), std::end(overlays), subs[i].get()) != std::end(overlays)) {
      index = std::min(index, i);
    }
  }
  view()->insertSubview(v, index);
}

void ViewController::creatTABbar() {
  // The strip is built once; later calls return at once.
  if (mainScrollView) return;
  const double W = screen().width;
  // Six tab widths span the screen, and the last is the search button. With W = 375 a tab is 62.5
  // wide, and 10 types give 625 points of strip content.
  const double tabWidth = W / 6;
  const auto& types = hotFeed->type_list;
  std::weak_ptr<ViewController> weak = self();
  // Both the tabs and the search button are Buttons, so the cast matches every sender.
  auto onTap = [weak](ui::Control& sender) {
    if (auto s = weak.lock()) s->clicktab(static_cast<ui::Button&>(sender));
  };

  search_btn = std::make_shared<ui::Button>(gfx::Rect(W - tabWidth, kStripTop, tabWidth, kStripHeight));
  search_btn->setFont(text::Font::systemFont(15));
  search_btn->setTitleColor(gfx::Color::whiteColor());
  search_btn->setBackgroundColor(kStripGrey);
  search_btn->setImage(gfx::Image::named("搜索"));
  search_btn->setTag(kSearchButtonTag);
  search_btn->setAccessibilityIdentifier("search_btn");
  search_btn->addTarget(ui::ControlEvent::TouchUpInside, onTap);

  mainScrollView = std::make_shared<ui::ScrollView>(gfx::Rect(0, kStripTop, W - tabWidth, kStripHeight));
  mainScrollView->setBackgroundColor(kStripGrey);
  mainScrollView->setShowsIndicators(false);
  mainScrollView->setDelegate(self());
  mainScrollView->setTag(2);
  mainScrollView->setAccessibilityIdentifier("mainScrollView");
  mainScrollView->setContentSize({tabWidth * static_cast<double>(types.size()), 0});

  // A 2-point bar at y 37 lies along the bottom of the 40-point strip.
  lab = std::make_shared<ui::Label>(gfx::Rect((tabWidth - kUnderlineWidth) / 2, 37, kUnderlineWidth, 2));
  lab->setBackgroundColor(titleView::themeYellow());
  lab->setAccessibilityIdentifier("lab");
  mainScrollView->addSubview(lab);

  for (size_t i = 0; i < types.size(); ++i) {
    auto tab =
        std::make_shared<ui::Button>(gfx::Rect(tabWidth * static_cast<double>(i), 0, tabWidth, kStripHeight));
    tab->setTitle(types[i].week_cover);
    tab->setFont(text::Font::systemFont(14));
    tab->setTitleColor(kTabGrey);
    // Tags start at 1, so clicktab maps tag t back to type index t - 1.
    tab->setTag(static_cast<int>(i + 1));
    tab->addTarget(ui::ControlEvent::TouchUpInside, onTap);
    mainScrollView->addSubview(tab);
  }

  insertBelowOverlays(mainScrollView);
  insertBelowOverlays(search_btn);
  // The types may arrive while another page shows.
  const bool onHot = currentPage() == kHotPage;
  mainScrollView->setHidden(!onHot);
  search_btn->setHidden(!onHot);
}

void ViewController::clicktab(ui::Button& sender) {
  if (sender.tag() == kSearchButtonTag) {
    if (is_open) {
      if (sideSlipView) sideSlipView->hide();
      return;
    }
    push(ui::Storyboard(storyboard::kMine).instantiate(scene::kSearch));
    setNavigationBarHidden(false);
    return;
  }
  // The search tag is handled first above; any other tag from 1 up selects the type at tag - 1.
  if (sender.tag() >= 1) hotFeed->selectType(static_cast<size_t>(sender.tag() - 1));
}

// p is the pager's offset in pages. With 10 types the strip scrolls only for 2 < p < 7, and at p =
// 4.5 it moves to 2.5 tabs (156.25 points). The underline's x is 16.25 + p × 62.5 when W = 375.
void ViewController::hotFeedPagerDidScroll(double p) {
  const double W = screen().width;
  const double tabWidth = W / 6;
  const double n = static_cast<double>(hotFeed->type_list.size());
  // The strip keeps the current tab in view only away from its two ends.
  if (mainScrollView && 2 < p && p < n - 3) mainScrollView->setContentOffset({(p - 2) * tabWidth, 0}, true);
  if (!lab) return;
  auto underline = lab;
  ui::View::animate(kStripAnimation,
                    [&] {
                      underline->setFrame(
                          gfx::Rect((tabWidth - kUnderlineWidth) / 2 + p * tabWidth, 37, kUnderlineWidth, 2));
                    },
                    nullptr, {underline});
}

// ---- rich-text spans of hot cards ----

void ViewController::subjectcell(const CTTextTapInfo& obj) {
  // Span taps need a signed-in user. A missing "key" or "value" in the tap info becomes an empty
  // string.
  if (!isLoggedIn()) {
    push(ui::Storyboard(storyboard::kMine).instantiate(scene::kLogin));
    setNavigationBarHidden(false);
    return;
  }
  auto get = [&](const char* key) {
    auto it = obj.find(key);
    return it == obj.end() ? std::string() : it->second;
  };
  auto mark = ui::Storyboard(storyboard::kMine).instantiate(scene::kMark);
  mark->setValue("searchType", base::Value(get("key")));
  mark->setValue("searchText", base::Value(get("value")));
  mark->setTitle(get("value"));
  push(mark);
}

// ---- record button ----

void ViewController::creatPhoto() {
  const auto s = screen();
  // A 94-point button, centred horizontally and 100 points above the bottom edge.
  btn = ToolClassController::creatButtontype(2, gfx::Rect(s.width * 0.5 - 47, s.height - 100, 94, 94), "", 1,
                                             gfx::Color::black());
  btn->setImage(gfx::Image::named("拍照"));
  btn->setAccessibilityIdentifier("btn");
  std::weak_ptr<ViewController> weak = self();
  btn->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
    if (auto s = weak.lock()) s->takephoto();
  });
  // Inserted at the end, so it lies above every subview present at that time.
  view()->insertSubview(btn, view()->subviews().size());
}

void ViewController::takephoto() {
  // Recording needs a signed-in user.
  if (!isLoggedIn()) {
    push(ui::Storyboard(storyboard::kMine).instantiate(scene::kLogin));
    return;
  }
  track("TakenStatistics");
  auto& kit = services::RecordingKit::shared();
  // The shared kit's delegate is this controller, so the recorder reports back through recorder()
  // and the music methods.
  kit.delegate = std::static_pointer_cast<services::RecorderDelegate>(self());
  kit.waterMaskEnabled = true;
  kit.waterMaskImage = "水印";
  kit.waterMaskPosition = 0;
  auto recorder = kit.createRecorder(5, 300, 1000000);
  navigation = ui::Storyboard(storyboard::kMain).instantiateAs<ui::NavigationController>(scene::kMain);
  // Falls back to an empty navigation controller when the storyboard gives none.
  if (!navigation) navigation = std::make_shared<ui::NavigationController>();
  navigation->setViewControllers({recorder});
  navigation->setNavigationBarHidden(true);
  presentViewController(navigation, true);
}

void ViewController::recorder(services::RecorderViewController&, const std::optional<std::string>& videoPath,
                              const std::optional<std::string>& thumbnailPath) {
  auto& d = base::UserDefaults::standard();
  // With a video, the publish page is pushed onto the recorder's own stack.
  if (videoPath) {
    // Both entries are in place before the publish screen loads; a video without a thumbnail stores
    // none rather than leaving the previous recording's.
    d.setObject(*videoPath, defaults::videoPath);
    d.setObject(thumbnailPath.value_or(""), defaults::thumbnailPath);
    d.synchronize();
    if (navigation)
      navigation->pushViewController(ui::Storyboard(storyboard::kMain).instantiate(scene::kPublish), true);
    return;
  }
  // Without a video, only a thumbnail, if any, is stored, and the recorder stack is dismissed.
  if (thumbnailPath) {
    d.setObject(*thumbnailPath, defaults::thumbnailPath);
    d.synchronize();
  }
  // The recorder stack was presented by the outermost container of this screen.
  if (auto* presenter = navigation ? navigation->presentingViewController() : nullptr) {
    presenter->dismissViewController(true);
  }
}

std::vector<services::KitMusic> ViewController::recorderMusics(services::RecorderViewController&) {
  // The second list is offered once the more-music view has been opened; the first list before
  // that.
  return loadMusicList(_down ? "music2" : "music1");
}

void ViewController::recorderShowMoreMusicView(services::RecorderViewController&, ui::ViewController& top) {
  if (auto more = ui::Storyboard(storyboard::kMain).instantiate(scene::kMoreMusic))
    top.presentViewController(more, true);
  // The flag is set even when the storyboard gives no page to present.
  _down = true;
}

}  // namespace velmor
