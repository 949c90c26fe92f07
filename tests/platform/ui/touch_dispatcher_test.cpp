// Touches through the dispatcher: taps land on the view a user sees under the pointer (also through
// the turned pager), drags scroll and settle with the scroll callbacks, controls track inside/outside.
// The event generator taps only what a person can reach and says what stood in the way.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Alert.h"
#include "platform/ui/Control.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Picker.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TouchDispatcher.h"
#include "platform/ui/Window.h"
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
    dispatcher = std::make_unique<ui::TouchDispatcher>(root);
  }
  void TearDown() override {
    dispatcher.reset();
    PlatformTest::TearDown();
  }
  // Moves the pointer in steps of one frame.
  void drag(Point from, Point to, int steps = 10) {
    dispatcher->touchBegan(from);
    for (int i = 1; i <= steps; ++i) {
      advance(1.0 / 60);
      dispatcher->touchMoved({from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
    }
    dispatcher->touchEnded(to);
  }
  void tap(Point p) {
    dispatcher->touchBegan(p);
    dispatcher->touchEnded(p);
  }
  std::shared_ptr<ui::View> root;
  std::unique_ptr<ui::TouchDispatcher> dispatcher;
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
  EXPECT_FALSE(dispatcher->isAnimating());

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

  dispatcher->touchBegan({20, 20});
  EXPECT_TRUE(button->isHighlighted());
  dispatcher->touchEnded({22, 21});
  EXPECT_FALSE(button->isHighlighted());
  // Pressed, then let go far outside.
  dispatcher->touchBegan({20, 20});
  dispatcher->touchMoved({200, 300});
  EXPECT_FALSE(button->isHighlighted());
  dispatcher->touchEnded({200, 300});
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
  dispatcher->scroll({100, 100}, 0, 40);
  dispatcher->scroll({100, 100}, 0, 40);
  EXPECT_EQ(table->contentOffset().y, 80);
  EXPECT_TRUE(dispatcher->isAnimating());
  advance(0.5);
  EXPECT_FALSE(dispatcher->isAnimating());
  EXPECT_EQ(pager->log, (std::vector<std::string>{"begin", "end-drag"}));
  // Never past the end.
  for (int i = 0; i < 40; ++i) dispatcher->scroll({100, 100}, 0, 40);
  EXPECT_EQ(table->contentOffset().y, 3 * 400 - 667);
}

TEST_F(TouchTest, EdgeDragAndEscapePopAPushedScreenAndATapGivesAFieldTheKeyboard) {
  auto [window, nav] = testsupport::openNavigationWindow();
  dispatcher->setRoot(window);
  for (int i = 0; i < 2; ++i) nav->pushViewController(std::make_shared<ui::ViewController>(), false);

  // A drag that starts away from the edge pops nothing; one from the edge does.
  drag({100, 300}, {300, 300});
  EXPECT_EQ(nav->viewControllers().size(), 3u);
  drag({5, 300}, {200, 310});
  EXPECT_EQ(nav->viewControllers().size(), 2u);
  EXPECT_TRUE(ui::TouchDispatcher::swipeBack(*window));
  EXPECT_EQ(nav->viewControllers().size(), 1u);
  EXPECT_FALSE(ui::TouchDispatcher::swipeBack(*window));  // the root stays

  auto field = std::make_shared<ui::TextField>(Rect(20, 100, 200, 30));
  nav->topViewController()->view()->addSubview(field);
  tap({30, 110});
  EXPECT_TRUE(field->isFirstResponder());
  field->insertText("你好");
  EXPECT_EQ(field->text(), "你好");
}

// A window with a pushed screen holding one button, for the event generator.
class EventGeneratorTest : public testsupport::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    auto shown = testsupport::openNavigationWindow();
    window = shown.window;
    nav = shown.nav;
    screen = std::make_shared<ui::ViewController>();
    nav->pushViewController(screen, false);
    button = std::make_shared<ui::Button>(Rect(20, 100, 100, 40));
    button->setTitle("发送");
    button->addTarget(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { ++taps; });
    screen->view()->addSubview(button);
  }
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<ui::NavigationController> nav;
  std::shared_ptr<ui::ViewController> screen;
  std::shared_ptr<ui::Button> button;
  int taps = 0;
};

TEST_F(EventGeneratorTest, TapsWhatAPersonCanReachAndNamesWhatStoodInTheWay) {
  EXPECT_TRUE(touch().tap(button));
  EXPECT_EQ(taps, 1);

  // Each way a control cannot be touched fails the tap, touching nothing.
  struct Case {
    const char* name;
    std::function<void()> spoil, mend;
    const char* says;
  };
  auto cover = std::make_shared<ui::View>(Rect(0, 90, 375, 60));
  auto parent = std::make_shared<ui::View>(Rect(0, 0, 375, 667));
  const Case cases[] = {
      {"covered", [&] { screen->view()->addSubview(cover); }, [&] { cover->removeFromSuperview(); },
       "reached ui::View (0,90 375x60)"},
      {"hidden", [&] { button->setHidden(true); }, [&] { button->setHidden(false); }, "hidden"},
      {"transparent", [&] { button->setAlpha(0); }, [&] { button->setAlpha(1); }, "transparent"},
      {"disabled", [&] { button->setEnabled(false); }, [&] { button->setEnabled(true); }, "disabled"},
      {"no size", [&] { button->setFrame(Rect(20, 100, 0, 40)); },
       [&] { button->setFrame(Rect(20, 100, 100, 40)); }, "no size"},
      {"off the window", [&] { button->setFrame(Rect(400, 100, 100, 40)); },
       [&] { button->setFrame(Rect(20, 100, 100, 40)); }, "no part of it"},
      {"outside its parent", [&] { screen->view()->setFrame(Rect(0, 0, 375, 90)); },
       [&] { screen->view()->setFrame(Rect(0, 0, 375, 667)); }, "no part of it"},
      {"in a subtree without touches", [&] { screen->view()->setUserInteractionEnabled(false); },
       [&] { screen->view()->setUserInteractionEnabled(true); }, "takes no touches"},
  };
  for (const auto& c : cases) {
    c.spoil();
    auto result = touch().tap(button);
    EXPECT_FALSE(result) << c.name;
    EXPECT_NE(std::string(result.message()).find(c.says), std::string::npos)
        << c.name << ": " << result.message();
    EXPECT_NE(std::string(result.message()).find("Button \"发送\""), std::string::npos) << result.message();
    c.mend();
  }
  EXPECT_EQ(taps, 1);

  // Cut by its parent, the tap goes to the part that shows.
  screen->view()->setFrame(Rect(0, 0, 375, 110));
  ui::Point at;
  EXPECT_TRUE(touch().reach(*button, &at));
  EXPECT_EQ(at.y, 105);
  EXPECT_TRUE(touch().tap(button));
  EXPECT_EQ(taps, 2);
  screen->view()->setFrame(Rect(0, 0, 375, 667));

  // A label that takes no touches is tapped through to the control that holds it.
  auto label = std::make_shared<ui::Label>(Rect(10, 25, 80, 14));
  label->setUserInteractionEnabled(false);
  button->addSubview(label);
  EXPECT_TRUE(touch().tap(label));
  EXPECT_EQ(taps, 3);

  // A field takes the keyboard from a tap; what is typed goes into it. The keyboard then covers the
  // lower part of the window.
  auto field = std::make_shared<ui::TextField>(Rect(20, 200, 200, 30));
  auto low = std::make_shared<ui::Button>(Rect(20, 600, 100, 40));
  screen->view()->addSubview(field);
  screen->view()->addSubview(low);
  EXPECT_FALSE(touch().typeText("你好"));
  EXPECT_TRUE(touch().tap(field));
  EXPECT_TRUE(touch().typeText("你好a\bb"));
  EXPECT_EQ(field->text(), "你好b");
  auto underKeyboard = touch().tap(low);
  EXPECT_FALSE(underKeyboard);
  EXPECT_NE(std::string(underKeyboard.message()).find("under the keyboard"), std::string::npos);
}

TEST_F(EventGeneratorTest, SwipeBackPopsAPushedScreenAndFailsOnTheRoot) {
  EXPECT_TRUE(touch().swipeBack());
  EXPECT_EQ(nav->viewControllers().size(), 1u);
  advance(1);
  auto result = touch().swipeBack();
  EXPECT_FALSE(result);
  EXPECT_EQ(nav->viewControllers().size(), 1u);
  // A drag through the generator scrolls a list as a finger does.
  auto table = std::make_shared<ui::TableView>(Rect(0, 0, 375, 667));
  auto pager = std::make_shared<Pager>();
  table->rowHeight = 400;
  table->setDataSource(pager);
  table->setDelegate(pager);
  nav->topViewController()->view()->addSubview(table);
  EXPECT_TRUE(touch().drag({200, 500}, {200, 300}, 20));
  advance(2);
  EXPECT_GT(table->contentOffset().y, 150);
  EXPECT_EQ(pager->log.front(), "begin");
}

// A view that places its button on layout only, as a bar places its field: drawn, the button lies
// right of a strip that covers the place it had before.
class LaysOutLate : public ui::View {
 public:
  using View::View;
  std::shared_ptr<ui::Button> button = std::make_shared<ui::Button>(Rect(0, 0, 100, 30));
  void layoutSubviews() override { button->setFrame(Rect(200, 0, 100, 30)); }
};

TEST_F(EventGeneratorTest, TouchesTheWindowAsItIsLaidOutForDrawing) {
  auto bar = std::make_shared<LaysOutLate>(Rect(0, 300, 375, 30));
  bar->addSubview(bar->button);
  bar->addSubview(std::make_shared<ui::View>(Rect(0, 0, 150, 30)));
  bar->setNeedsLayout();
  screen->view()->addSubview(bar);
  int taps = 0;
  bar->button->addTarget(ui::ControlEvent::TouchUpInside, [&](ui::Control&) { ++taps; });
  EXPECT_TRUE(touch().tap(bar->button));
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(bar->button->frame().x(), 200);
}

// Rows with a button over their left half; selections and taps on the buttons are logged.
class Rows : public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  std::vector<std::string> log;
  int numberOfRowsInSection(ui::TableView&, int) override { return 30; }
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override {
    auto cell = std::make_shared<ui::TableViewCell>();
    auto b = std::make_shared<ui::Button>(Rect(0, 0, 200, 44));
    b->addTarget(ui::ControlEvent::TouchUpInside,
                 [this, row = ip.row](ui::Control&) { log.push_back("button " + std::to_string(row)); });
    cell->contentView()->addSubview(b);
    return cell;
  }
  void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override {
    log.push_back("row " + std::to_string(ip.row));
  }
  std::vector<ui::TableViewRowAction> editActionsForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override {
    return {ui::TableViewRowAction{.title = "删除", .handler = [this](const ui::IndexPath& ip) {
                                      log.push_back("delete " + std::to_string(ip.row));
                                    }}};
  }
};

TEST_F(EventGeneratorTest, RowsAreScrolledIntoViewAndChosenByTouchingThem) {
  auto table = std::make_shared<ui::TableView>(Rect(0, 104, 375, 563));
  auto rows = std::make_shared<Rows>();
  table->setDataSource(rows);
  table->setDelegate(rows);
  screen->view()->addSubview(table);

  // Off screen below, then above: the list is dragged until the row shows, then the row (not its
  // button) is touched.
  EXPECT_TRUE(touch().tapRow(*table, 25));
  EXPECT_TRUE(touch().tapRow(*table, 1));
  EXPECT_EQ(rows->log, (std::vector<std::string>{"row 25", "row 1"}));
  EXPECT_FALSE(table->isDecelerating());

  // With the keyboard up, a row under it is brought above it.
  auto field = std::make_shared<ui::TextField>(Rect(0, 64, 375, 40));
  screen->view()->addSubview(field);
  ASSERT_TRUE(touch().tap(field));
  EXPECT_TRUE(touch().tapRow(*table, 9));
  EXPECT_EQ(rows->log.back(), "row 9");
  const Rect row9 = table->cellForRowAtIndexPath(ui::IndexPath::forRow(9, 0))->convertRectToView(
      table->cellForRowAtIndexPath(ui::IndexPath::forRow(9, 0))->bounds(), nullptr);
  EXPECT_LE(row9.maxY(), ui::Responder::keyboardFrame().y() + 0.5);
  field->resignFirstResponder();

  // A leftward drag across a row shows its actions; the action is a button to touch.
  EXPECT_TRUE(touch().swipeRow(*table, 3));
  ASSERT_EQ(table->rowWithOpenActions(), ui::IndexPath::forRow(3, 0));
  EXPECT_TRUE(touch().tap(table->rowActionButtons().at(0)));
  EXPECT_EQ(rows->log.back(), "delete 3");

  // What cannot be done says why.
  auto none = touch().tapRow(*table, 30);
  EXPECT_FALSE(none);
  EXPECT_NE(std::string(none.message()).find("there is no row 0.30"), std::string::npos) << none.message();
  auto cover = std::make_shared<ui::View>(Rect(0, 0, 375, 667));
  screen->view()->addSubview(cover);
  const size_t before = rows->log.size();
  EXPECT_FALSE(touch().tapRow(*table, 2));
  EXPECT_EQ(rows->log.size(), before);
}

// A sheet a screen lays on its table (as a profile page lays its choice sheet) stays over the rows
// that a reload brings in afterwards.
TEST_F(EventGeneratorTest, RowsBroughtInLaterStayUnderASheetOnTheTable) {
  auto table = std::make_shared<ui::TableView>(Rect(0, 64, 375, 603));
  auto rows = std::make_shared<Rows>();
  table->setDataSource(rows);
  table->setDelegate(rows);
  screen->view()->addSubview(table);
  auto sheet = std::make_shared<ui::View>(Rect(0, 300, 375, 303));
  auto ok = std::make_shared<ui::Button>(Rect(20, 20, 100, 44));
  sheet->addSubview(ok);
  table->addSubview(sheet);
  EXPECT_TRUE(touch().reach(*ok));
  table->reloadData();
  EXPECT_TRUE(touch().reach(*ok));
}

class Wheels : public ui::PickerViewDataSource, public ui::PickerViewDelegate {
 public:
  std::vector<std::string> log;
  int numberOfComponentsInPickerView(ui::PickerView&) override { return 2; }
  int numberOfRowsInComponent(ui::PickerView&, int c) override { return c == 0 ? 3 : 40; }
  std::string titleForRow(ui::PickerView&, int row, int) override { return std::to_string(row); }
  void didSelectRow(ui::PickerView&, int row, int c) override {
    log.push_back(std::to_string(c) + ":" + std::to_string(row));
  }
};

TEST_F(EventGeneratorTest, WheelsTurnByDragsAndPanelButtonsAreFoundByTheirTitles) {
  auto picker = std::make_shared<ui::PickerView>(Rect(0, 400, 375, 216));
  auto wheels = std::make_shared<Wheels>();
  picker->setDataSource(wheels);
  picker->setDelegate(wheels);
  screen->view()->addSubview(picker);
  EXPECT_TRUE(touch().turnWheel(*picker, 1, 31));
  EXPECT_TRUE(touch().turnWheel(*picker, 1, 4));
  EXPECT_TRUE(touch().turnWheel(*picker, 0, 2));
  EXPECT_EQ(wheels->log, (std::vector<std::string>{"1:31", "1:4", "0:2"}));
  EXPECT_FALSE(touch().turnWheel(*picker, 0, 3));
  EXPECT_FALSE(touch().turnWheel(*picker, 2, 0));

  // "发送" lies on the screen and in the alert: only the alert's can be reached while it shows.
  std::vector<int> clicked;
  auto alert = std::make_shared<ui::AlertView>("", "发送吗", std::weak_ptr<ui::AlertViewDelegate>(), "取消",
                                               std::vector<std::string>{"发送"});
  alert->onButton = [&](int i) { clicked.push_back(i); };
  alert->show();
  EXPECT_TRUE(touch().tapTitled("发送"));
  EXPECT_EQ(clicked, std::vector<int>{1});
  EXPECT_EQ(taps, 0);
  EXPECT_FALSE(alert->isVisible());
  // Two that can be touched are one too many; none is none.
  auto twin = std::make_shared<ui::Button>(Rect(20, 200, 100, 40));
  twin->setTitle("发送");
  screen->view()->addSubview(twin);
  auto two = touch().tapTitled("发送");
  EXPECT_FALSE(two);
  EXPECT_NE(std::string(two.message()).find("several"), std::string::npos) << two.message();
  EXPECT_FALSE(touch().tapTitled("确定"));
  EXPECT_EQ(taps, 0);
}

TEST_F(EventGeneratorTest, AHeldFingerAndADragOnAViewReachWhatLiesUnderThem) {
  // A finger held on the button, slid off and lifted outside: no tap.
  EXPECT_TRUE(touch().press(*button, {50, 20}));
  EXPECT_TRUE(button->isHighlighted());
  advance(1);
  EXPECT_TRUE(touch().move({300, 400}));
  EXPECT_TRUE(touch().lift());
  EXPECT_EQ(taps, 0);
  EXPECT_FALSE(touch().lift());
  // Pressed where another view lies over it: nothing is touched.
  auto cover = std::make_shared<ui::View>(Rect(20, 100, 50, 40));
  screen->view()->addSubview(cover);
  EXPECT_FALSE(touch().press(*button, {10, 20}));
  EXPECT_TRUE(touch().press(*button, {80, 20}));
  EXPECT_TRUE(touch().lift());
  EXPECT_EQ(taps, 1);

  // A pan recogniser follows a drag that starts on its view.
  auto pad = std::make_shared<ui::View>(Rect(0, 300, 375, 200));
  auto pan = std::make_shared<ui::PanGestureRecognizer>();
  std::vector<std::string> seen;
  std::vector<double> speeds;  // of each callback, along x
  pan->addTarget([&](ui::GestureRecognizer& g) {
    auto& p = static_cast<ui::PanGestureRecognizer&>(g);
    speeds.push_back(p.velocityInView().x);
    if (g.state() == ui::GestureState::Ended)
      seen.push_back("ended at " + std::to_string(static_cast<int>(p.translationInView().x)));
  });
  pad->addGestureRecognizer(pan);
  screen->view()->addSubview(pad);
  // 120 points in ten moves a sixtieth of a second apart: 720 points a second, up to the lift.
  EXPECT_TRUE(touch().drag(pad, {-120, 0}));
  EXPECT_EQ(seen, std::vector<std::string>{"ended at -120"});
  ASSERT_GE(speeds.size(), 3u);
  for (size_t i = 1; i < speeds.size(); ++i) EXPECT_NEAR(speeds[i], -720, 1) << "callback " << i;
  // A finger that rests before it lifts has no speed left.
  speeds.clear();
  ASSERT_TRUE(touch().press(*pad, {200, 100}));
  advance(1.0 / 60);
  ASSERT_TRUE(touch().move(pad->convertPointToView({140, 100}, nullptr)));
  EXPECT_NEAR(speeds.back(), -3600, 1);
  advance(0.5);
  ASSERT_TRUE(touch().lift());
  EXPECT_EQ(speeds.back(), 0);
  pad->setHidden(true);
  EXPECT_FALSE(touch().drag(pad, {-120, 0}));
}

}  // namespace
