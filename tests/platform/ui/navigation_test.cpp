/*
 * Exercises view controllers and views together. Push, pop and present run the lifecycle callbacks
 * in a fixed order. Storyboard scenes become placeholders, and unknown ones are reported. Views
 * find their controller, hit testing follows transforms, and animations finish on the test clock.
 * Covering a screen ends its editing, and bar items take the bar's tint. Recorder controllers
 * write "name.event" into a log vector owned by each test.
 */
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/NotificationCenter.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Control.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Responder.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "support/Fixture.h"

namespace {

using namespace ui;

struct Recorder : ViewController {
  // The log must outlive the controller; each test declares it before creating the controllers.
  std::vector<std::string>* log;
  std::string name;
  Recorder(std::vector<std::string>* l, std::string n) : log(l), name(std::move(n)) {}
  void viewDidLoad() override { log->push_back(name + ".load"); }
  void viewWillAppear(bool) override { log->push_back(name + ".willAppear"); }
  void viewDidAppear(bool) override { log->push_back(name + ".didAppear"); }
  void viewWillDisappear(bool) override { log->push_back(name + ".willDisappear"); }
  void viewDidDisappear(bool) override { log->push_back(name + ".didDisappear"); }
};

using NavigationTest = testsupport::PlatformTest;

TEST_F(NavigationTest, PushPopRunLifecycleAndPoppedScreenCannotNavigate) {
  std::vector<std::string> log;
  auto home = std::make_shared<Recorder>(&log, "home");
  auto nav = std::make_shared<NavigationController>(home);
  auto window = std::make_shared<Window>(Application::shared().screenBounds());
  window->setRootViewController(nav);
  window->makeKeyAndVisible();
  // Making the window key and visible loads and shows the navigation root.
  EXPECT_EQ(log, (std::vector<std::string>{"home.load", "home.willAppear", "home.didAppear"}));

  log.clear();
  auto page = std::make_shared<Recorder>(&log, "page");
  nav->pushViewController(page, true);
  // The pushed screen loads first; then both will-callbacks run, then both did-callbacks.
  EXPECT_EQ(log, (std::vector<std::string>{"page.load", "home.willDisappear", "page.willAppear",
                                           "home.didDisappear", "page.didAppear"}));
  EXPECT_EQ(page->navigationController(), nav.get());
  EXPECT_EQ(window->topViewController(), page.get());

  log.clear();
  EXPECT_TRUE(nav->swipeBack());
  EXPECT_EQ(log, (std::vector<std::string>{"page.willDisappear", "home.willAppear", "page.didDisappear",
                                           "home.didAppear"}));
  // Popping clears the popped controller's link to the navigation controller.
  EXPECT_EQ(page->navigationController(), nullptr);
  EXPECT_FALSE(nav->swipeBack());  // nothing to pop on the root

  // Presenting hides the stack; dismissing brings it back.
  log.clear();
  auto modal = std::make_shared<Recorder>(&log, "modal");
  home->presentViewController(modal, true);
  EXPECT_EQ(window->topViewController(), modal.get());
  modal->dismissViewController(true);
  EXPECT_EQ(window->topViewController(), home.get());
  // Only the last entry is checked: dismissing the modal ends with home appearing again.
  EXPECT_EQ(log.back(), "home.didAppear");
}

TEST_F(NavigationTest, ADeclaredSceneWithoutAFactoryIsAPlaceholderKeepingItsValues) {
  // A scene declared without a factory instantiates as a PlaceholderViewController that keeps
  // values set by key.
  Storyboard::declareScene("Main", "player");
  auto vc = Storyboard("Main").instantiate("player");
  vc->setValue("video_id", base::Value("12"));
  EXPECT_NE(dynamic_cast<PlaceholderViewController*>(vc.get()), nullptr);
  EXPECT_EQ(vc->value("video_id").description(), "12");
  EXPECT_EQ(vc->storyboardIdentifier(), "player");
}

TEST_F(NavigationTest, AnUndeclaredSceneIsReported) {
  std::vector<std::string> reported;
  Storyboard::setUnknownSceneHandler(
      [&](const std::string& sb, const std::string& id) { reported.push_back(sb + "/" + id); });
  Storyboard::declareScene("Mine", "Findfriend");
  // Scene names are case-sensitive. "FindFriend" is not the declared "Findfriend", yet it still
  // yields a controller, and the handler reports it once. The correct name reports nothing.
  EXPECT_NE(Storyboard("Mine").instantiate("FindFriend"), nullptr);  // misspelt
  EXPECT_NE(Storyboard("Mine").instantiate("Findfriend"), nullptr);
  EXPECT_EQ(reported, std::vector<std::string>{"Mine/FindFriend"});
}

TEST_F(NavigationTest, AViewFindsTheControllerHoldingIt) {
  auto page = std::make_shared<ViewController>();
  auto nav = std::make_shared<NavigationController>(page);
  auto inner = std::make_shared<View>(Rect(0, 0, 10, 10));
  auto deeper = std::make_shared<View>(Rect(0, 0, 5, 5));
  inner->addSubview(deeper);
  // The lookup walks up superviews to a controller's root view, so before inner is attached there
  // is none.
  EXPECT_EQ(deeper->enclosingViewController(), nullptr);
  page->view()->addSubview(inner);
  EXPECT_EQ(deeper->enclosingViewController(), page.get());
  EXPECT_EQ(page->view()->enclosingViewController(), page.get());
  // Building the navigation controller with page links page to it even without a window.
  EXPECT_EQ(deeper->enclosingViewController()->navigationController(), nav.get());
}

TEST_F(NavigationTest, HitTestingFollowsTransformsAndSkipsDisabledViews) {
  auto root = std::make_shared<View>(Rect(0, 0, 375, 667));
  // A 100x300 strip turned a quarter turn: it covers 300x100 on screen.
  auto strip = std::make_shared<View>(Rect(0, 0, 100, 300));
  // Centred at (187.5, 300) and turned, the strip spans x 37.5..337.5 and y 250..350. The top
  // button then covers x 37.5..187.5, which holds (75, 300), and the bottom button covers
  // 187.5..337.5, which holds (300, 300).
  strip->setCenter({187.5, 300});
  strip->setTransform(AffineTransform::rotation(-M_PI / 2));
  root->addSubview(strip);
  auto top = std::make_shared<Button>(Rect(0, 0, 100, 150));       // first half of the strip
  auto bottom = std::make_shared<Button>(Rect(0, 150, 100, 150));  // second half
  strip->addSubview(top);
  strip->addSubview(bottom);
  Rect f = strip->frame();
  EXPECT_NEAR(f.width(), 300, 1e-9);
  EXPECT_NEAR(f.height(), 100, 1e-9);
  // Turned counter-clockwise, the strip's top half lies on the left of the screen.
  EXPECT_EQ(root->hitTest({75, 300}), top.get());
  EXPECT_EQ(root->hitTest({300, 300}), bottom.get());
  top->setEnabled(false);
  // Disabled or non-interactive buttons are skipped, and the hit falls to the strip. (10, 10) lies
  // outside the strip, so it returns root.
  EXPECT_EQ(root->hitTest({75, 300}), strip.get());
  bottom->setUserInteractionEnabled(false);
  EXPECT_EQ(root->hitTest({300, 300}), strip.get());
  EXPECT_EQ(root->hitTest({10, 10}), root.get());
}

TEST_F(NavigationTest, AnimationCompletesWhenTheClockPassesItsDuration) {
  auto v = std::make_shared<View>(Rect(0, 0, 10, 10));
  bool done = false;
  View::animate(
      0.3, [&] { v->setFrame(Rect(50, 0, 10, 10)); }, [&](bool) { done = true; }, {v});
  EXPECT_EQ(v->frame().x(), 50);  // end values at once
  EXPECT_EQ(v->runningAnimations(), 1);
  advance(0.29);
  EXPECT_FALSE(done);
  advance(0.02);
  EXPECT_TRUE(done);
  EXPECT_EQ(v->runningAnimations(), 0);
}

// Whatever covers a screen takes its keyboard down: typing never goes on into a field nobody sees.
TEST_F(NavigationTest, PushPresentAlertAndSheetEndEditingOnTheCoveredScreen) {
  struct Case {
    const char* name;
    std::function<void(NavigationController&)> cover;
  };
  const Case cases[] = {
      {"push", [](NavigationController& nav) { nav.pushViewController(std::make_shared<ViewController>(), true); }},
      {"present",
       [](NavigationController& nav) {
         nav.topViewController()->presentViewController(std::make_shared<ViewController>(), true);
       }},
      {"alert",
       [](NavigationController&) {
         std::make_shared<AlertView>("t", "m", std::weak_ptr<AlertViewDelegate>{}, "取消")->show();
       }},
      {"sheet",
       [](NavigationController& nav) {
         std::make_shared<ActionSheet>("t", std::weak_ptr<ActionSheetDelegate>{}, "取消")
             ->showInView(*nav.topViewController()->view());
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a reset application, so the first responder and keyboard state of the
    // previous case do not carry over.
    Application::reset();
    auto home = std::make_shared<ViewController>();
    auto nav = std::make_shared<NavigationController>(home);
    auto window = std::make_shared<Window>(Application::shared().screenBounds());
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    auto field = std::make_shared<TextField>(Rect(10, 100, 300, 40));
    home->view()->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    ASSERT_TRUE(Responder::isKeyboardVisible());
    int hides = 0;
    // Exactly one keyboard-will-hide notification must be posted. The observer is removed each
    // round, because its lambda refers to this round's hides.
    auto token = base::NotificationCenter::defaultCenter().addObserver(
        kKeyboardWillHide, nullptr, [&](const base::Notification&) { ++hides; });
    c.cover(*nav);
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_FALSE(Responder::isKeyboardVisible());
    EXPECT_EQ(hides, 1);
    base::NotificationCenter::defaultCenter().removeObserver(token);
  }
}

// Items in a navigation bar take the bar's tint, which the app sets; a confirmation alert changes the
// app-wide tint, and the bar's items keep the bar's.
TEST_F(NavigationTest, BarItemsTakeTheBarsTintOverTheAppWideOne) {
  auto screen = std::make_shared<ViewController>();
  auto item = std::make_shared<BarButtonItem>();
  item->title = "保存";
  screen->navigationItem().rightBarButtonItem = item;
  auto nav = std::make_shared<NavigationController>(std::make_shared<ViewController>());
  // Loading the view builds the navigation bar before the push.
  nav->view();
  const Color accent = Color::rgb(244, 186, 11);
  // The bar has no tint yet, so the pushed item's button takes the app tint.
  Application::shared().tintColor = accent;
  nav->pushViewController(screen, false);
  EXPECT_EQ(nav->navigationBar()->rightButton()->currentTitleColor(), accent);  // no bar tint: the app's

  nav->navigationBar()->tintColor = Color::whiteColor();
  // Layout reapplies the new bar tint to the current button. Popping and pushing again rebuilds
  // the button, and it still takes white.
  nav->navigationBar()->layoutSubviews();
  EXPECT_EQ(nav->navigationBar()->rightButton()->currentTitleColor(), Color::whiteColor());
  nav->popViewController(false);
  nav->pushViewController(screen, false);
  EXPECT_EQ(nav->navigationBar()->rightButton()->currentTitleColor(), Color::whiteColor());
  EXPECT_EQ(nav->navigationBar()->itemTint(), Color::whiteColor());
}

}  // namespace
