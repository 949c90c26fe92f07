// Mouse touches through the router: taps land on the view a user sees under the pointer (also through
// the turned pager), drags scroll and settle with the scroll callbacks, controls track inside/outside.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "shell/TouchRouter.h"
#include "support/Fixture.h"

namespace {

using gfx::Point;
using gfx::Rect;

// A pager of three full-width pages, laid out as the home screen's: a table turned a quarter to the
// left so that its rows run from left to right, each row one screen wide, with a card button.
class Pager : public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  std::vector<std::string> log;
  int numberOfRowsInSection(ui::TableView&, int) override { return 3; }
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& t,
                                                           const ui::IndexPath& ip) override {
    auto cell = std::make_shared<ui::TableViewCell>();
    auto card = std::make_shared<ui::Button>(Rect(0, 0, t.bounds().width(), t.rowHeight));
    card->setTag(100 + ip.row);
    card->addTarget(ui::ControlEvent::TouchUpInside,
                    [this](ui::Control& c) { log.push_back("card " + std::to_string(c.tag() - 100)); });
    cell->contentView()->addSubview(card);
    return cell;
  }
  void scrollViewWillBeginDragging(ui::ScrollView&) override { log.push_back("begin"); }
  void scrollViewDidEndDragging(ui::ScrollView&, bool decelerate) override {
    log.push_back(decelerate ? "end-drag decelerate" : "end-drag");
  }
  void scrollViewDidEndDecelerating(ui::ScrollView& s) override {
    log.push_back("rest " + std::to_string(static_cast<int>(s.contentOffset().y)));
  }
};

class TouchTest : public testsupport::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    root = std::make_shared<ui::View>(Rect(0, 0, 375, 667));
    router = std::make_unique<shell::TouchRouter>(root);
  }
  void TearDown() override {
    router.reset();
    PlatformTest::TearDown();
  }
  // Moves the pointer in steps of one frame.
  void drag(Point from, Point to, int steps = 10) {
    router->touchBegan(from);
    for (int i = 1; i <= steps; ++i) {
      advance(1.0 / 60);
      router->touchMoved({from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
    }
    router->touchEnded(to);
  }
  void tap(Point p) {
    router->touchBegan(p);
    router->touchEnded(p);
  }
  std::shared_ptr<ui::View> root;
  std::unique_ptr<shell::TouchRouter> router;
};

TEST_F(TouchTest, TapsAndDragsGoThroughTheTurnedPager) {
  auto pager = std::make_shared<Pager>();
  const double h = 667 - 104;
  auto table = std::make_shared<ui::TableView>(Rect(0, 0, h, 375));
  table->setCenter({375 / 2.0, 104 + h / 2});
  table->setTransform(gfx::AffineTransform::rotation(-M_PI / 2));
  table->rowHeight = 375;
  table->pagingEnabled = true;
  table->setDataSource(pager);
  table->setDelegate(pager);
  root->addSubview(table);
  table->setContentOffset({0, 375});

  tap({100, 300});
  EXPECT_EQ(pager->log, (std::vector<std::string>{"card 1"}));

  // A quick flick to the left turns one page on and comes to rest there.
  pager->log.clear();
  drag({300, 300}, {200, 310}, 6);
  advance(1);
  EXPECT_EQ(pager->log, (std::vector<std::string>{"begin", "end-drag decelerate", "rest 750"}));
  EXPECT_EQ(table->contentOffset().y, 750);
  EXPECT_FALSE(router->isAnimating());

  pager->log.clear();
  tap({100, 300});
  EXPECT_EQ(pager->log, (std::vector<std::string>{"card 2"}));

  // A slow drag of less than half a page springs back to its page.
  pager->log.clear();
  drag({100, 300}, {200, 300}, 30);
  advance(1);
  EXPECT_EQ(table->contentOffset().y, 750);
  EXPECT_EQ(pager->log.back(), "rest 750");
}

TEST_F(TouchTest, ControlsTrackInsideAndOutsideAndDisabledOnesAreSkipped) {
  auto button = std::make_shared<ui::Button>(Rect(10, 10, 100, 40));
  std::vector<std::string> log;
  for (auto [e, name] : {std::pair{ui::ControlEvent::TouchDown, "down"},
                         {ui::ControlEvent::TouchUpInside, "up-in"},
                         {ui::ControlEvent::TouchUpOutside, "up-out"}}) {
    button->addTarget(e, [&log, name = std::string(name)](ui::Control&) { log.push_back(name); });
  }
  root->addSubview(button);

  router->touchBegan({20, 20});
  EXPECT_TRUE(button->isHighlighted());
  router->touchEnded({22, 21});
  EXPECT_FALSE(button->isHighlighted());
  // Pressed, then let go far outside.
  router->touchBegan({20, 20});
  router->touchMoved({200, 300});
  EXPECT_FALSE(button->isHighlighted());
  router->touchEnded({200, 300});
  EXPECT_EQ(log, (std::vector<std::string>{"down", "up-in", "down", "up-out"}));

  // A view above it that takes no touches lets them through; a disabled button takes none.
  auto glass = std::make_shared<ui::View>(Rect(0, 0, 375, 667));
  glass->setUserInteractionEnabled(false);
  root->addSubview(glass);
  log.clear();
  tap({20, 20});
  button->setEnabled(false);
  tap({20, 20});
  EXPECT_EQ(log, (std::vector<std::string>{"down", "up-in"}));
}

TEST_F(TouchTest, WheelScrollsTheListUnderThePointerAndSettles) {
  auto pager = std::make_shared<Pager>();
  auto table = std::make_shared<ui::TableView>(Rect(0, 0, 375, 667));
  table->rowHeight = 400;
  table->setDataSource(pager);
  table->setDelegate(pager);
  root->addSubview(table);
  router->scroll({100, 100}, 0, 40);
  router->scroll({100, 100}, 0, 40);
  EXPECT_EQ(table->contentOffset().y, 80);
  EXPECT_TRUE(router->isAnimating());
  advance(0.5);
  EXPECT_FALSE(router->isAnimating());
  EXPECT_EQ(pager->log, (std::vector<std::string>{"begin", "end-drag"}));
  // Never past the end.
  for (int i = 0; i < 40; ++i) router->scroll({100, 100}, 0, 40);
  EXPECT_EQ(table->contentOffset().y, 3 * 400 - 667);
}

TEST_F(TouchTest, EdgeDragAndEscapePopAPushedScreenAndATapGivesAFieldTheKeyboard) {
  auto& app = ui::Application::shared();
  auto window = std::make_shared<ui::Window>(app.screenBounds());
  auto nav = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
  window->setRootViewController(nav);
  window->makeKeyAndVisible();
  router->setRoot(window);
  for (int i = 0; i < 2; ++i) nav->pushViewController(std::make_shared<ui::ViewController>(), false);

  // A drag that starts away from the edge pops nothing; one from the edge does.
  drag({100, 300}, {300, 300});
  EXPECT_EQ(nav->viewControllers().size(), 3u);
  drag({5, 300}, {200, 310});
  EXPECT_EQ(nav->viewControllers().size(), 2u);
  EXPECT_TRUE(shell::TouchRouter::swipeBack(*window));
  EXPECT_EQ(nav->viewControllers().size(), 1u);
  EXPECT_FALSE(shell::TouchRouter::swipeBack(*window));  // the root stays

  auto field = std::make_shared<ui::TextField>(Rect(20, 100, 200, 30));
  nav->topViewController()->view()->addSubview(field);
  tap({30, 110});
  EXPECT_TRUE(field->isFirstResponder());
  field->insertText("你好");
  EXPECT_EQ(field->text(), "你好");
}

}  // namespace
