// The window's input beyond taps and the desktop keyboard, through the event generator: the keys of
// the on-screen keyboard type into the input that has it (letters, or digits for a number field),
// the wheel turned on at the end of a list pulls its load-more footer out and loads the next page once,
// and a picker's wheel turns by dragging (also inside a list that scrolls) and by the wheel.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/base/NotificationCenter.h"
#include "platform/ui/Picker.h"
#include "platform/ui/Refresh.h"
#include "platform/ui/Responder.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "shell/KeyboardHost.h"
#include "support/Fixture.h"

namespace {

using gfx::Point;
using gfx::Rect;

class DesktopInputTest : public testsupport::PlatformTest {
 protected:
  // The desktop's wheel turned `notches` times over `at` (window points), as the window sends it.
  void wheel(Point at, double dx, double dy, int notches = 1) {
    touch().dispatcher().setRoot(window);
    for (int i = 0; i < notches; ++i) touch().dispatcher().scroll(at, dx, dy);
  }
  void SetUp() override {
    PlatformTest::SetUp();
    ui::Application::shared().setScreenSize({375, 667});
    window = std::make_shared<ui::Window>(ui::Application::shared().screenBounds());
    window->makeKeyAndVisible();
  }
  void TearDown() override {
    host.reset();
    window.reset();
    PlatformTest::TearDown();
  }
  std::shared_ptr<ui::Window> window;
  std::unique_ptr<shell::KeyboardHost> host = std::make_unique<shell::KeyboardHost>();
};

// ---- the on-screen keyboard ----

class KeyboardKeysTest : public DesktopInputTest {
 protected:
  // Gives `input` the keyboard by a touch, as a person does, and brings the keyboard up.
  void focus(ui::View& input) {
    ASSERT_TRUE(touch().tap(input));
    host->update();
    ASSERT_NE(host->window(), nullptr);
    keys = std::make_unique<testsupport::EventGenerator>(host->window());
  }
  ui::Button* key(const std::string& title) {
    for (auto* b : host->window()->descendants<ui::Button>())
      if (b->currentTitle() == title) return b;
    return nullptr;
  }
  void press(const std::vector<std::string>& titles) {
    for (const auto& t : titles) {
      auto* k = key(t);
      ASSERT_NE(k, nullptr) << t;
      EXPECT_TRUE(keys->tap(*k));
    }
  }
  std::unique_ptr<testsupport::EventGenerator> keys;
};

TEST_F(KeyboardKeysTest, KeysTypeIntoTheInputThatHasTheKeyboard) {
  auto name = std::make_shared<ui::TextField>(Rect(10, 100, 300, 40));
  auto phone = std::make_shared<ui::TextField>(Rect(10, 150, 300, 40));
  phone->keyboardType = ui::KeyboardType::NumberPad;
  auto note = std::make_shared<ui::TextView>(Rect(10, 200, 300, 80));
  for (auto v : std::initializer_list<std::shared_ptr<ui::View>>{name, phone, note}) window->addSubview(v);
  int changes = 0;
  auto& center = base::NotificationCenter::defaultCenter();
  base::ObserverToken token(center, center.addObserver(ui::kTextFieldTextDidChange, nullptr,
                                                       [&](const base::Notification&) { ++changes; }));

  // Letters type in lower case, as a keyboard's edits; delete takes the last character away.
  focus(*name);
  press({"H", "I", " ", "Y", "O", "U", "删除"});
  EXPECT_EQ(name->text(), "hi yo");
  EXPECT_EQ(changes, 7);

  // A number field gets digits and no letters, in its own text.
  focus(*phone);
  EXPECT_EQ(key("Q"), nullptr);
  press({"1", "3", "9", "删除", "8"});
  EXPECT_EQ(phone->text(), "138");
  EXPECT_EQ(name->text(), "hi yo");

  // The return key of a text view starts a new line.
  focus(*note);
  press({"A", "换行", "B"});
  EXPECT_EQ(note->text(), "a\nb");

  // Without an input that has the keyboard there is no keyboard to press.
  note->resignFirstResponder();
  EXPECT_TRUE(host->update());
  EXPECT_EQ(host->window(), nullptr);
}

// ---- the wheel at the end of a list ----

class Rows : public ui::TableViewDataSource {
 public:
  int count = 20;
  int numberOfRowsInSection(ui::TableView&, int) override { return count; }
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override {
    return std::make_shared<ui::TableViewCell>();
  }
};

TEST_F(DesktopInputTest, TheWheelAtTheEndOfAListLoadsTheNextPageOnceAsADragPastTheEndDoes) {
  auto rows = std::make_shared<Rows>();
  auto table = std::make_shared<ui::TableView>(Rect(0, 0, 375, 600));
  table->rowHeight = 60;
  table->setDataSource(rows);
  window->addSubview(table);
  int loads = 0;
  auto footer = ui::RefreshFooter::attach(*table, [&] { ++loads; });
  const double end = 20 * 60 - 600;

  // Turned down to the end in one go, the list stops there and loads nothing.
  wheel({100, 300}, 0, 40, 15);
  EXPECT_EQ(table->contentOffset().y, end);
  advance(1);
  EXPECT_EQ(loads, 0);

  // Turned on at the end: the footer is pulled out and shows it, and the page loads once when the
  // wheel rests; the list springs back to its end.
  wheel({100, 300}, 0, 40, 4);
  EXPECT_EQ(table->contentOffset().y, end + ui::RefreshFooter::kHeight);
  EXPECT_EQ(footer->state(), ui::RefreshState::Pulling);
  EXPECT_EQ(loads, 0);
  advance(1);
  EXPECT_EQ(loads, 1);
  EXPECT_TRUE(footer->isRefreshing());
  EXPECT_EQ(table->contentOffset().y, end);

  // While it loads the wheel stops at the end; a new page makes room to turn on.
  wheel({100, 300}, 0, 40, 4);
  advance(1);
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(table->contentOffset().y, end);
  footer->endRefreshing();
  rows->count = 40;
  table->reloadData();
  wheel({100, 300}, 0, 40, 2);
  EXPECT_EQ(table->contentOffset().y, end + 80);
  advance(1);
  EXPECT_EQ(loads, 1);
}

// ---- picker wheels ----

class Numbers : public ui::PickerViewDataSource, public ui::PickerViewDelegate {
 public:
  std::vector<int> told;
  int numberOfComponentsInPickerView(ui::PickerView&) override { return 1; }
  int numberOfRowsInComponent(ui::PickerView&, int) override { return 30; }
  std::string titleForRow(ui::PickerView&, int row, int) override { return std::to_string(row); }
  double rowHeightForComponent(ui::PickerView&, int) override { return 32; }
  void didSelectRow(ui::PickerView&, int row, int) override { told.push_back(row); }
};

TEST_F(DesktopInputTest, APickerWheelTurnsByDraggingAndByTheWheelAlsoInsideAListThatScrolls) {
  // As the profile's choice sheet lies: over a list that scrolls.
  auto rows = std::make_shared<Rows>();
  auto table = std::make_shared<ui::TableView>(Rect(0, 0, 375, 667));
  table->rowHeight = 60;
  table->setDataSource(rows);
  window->addSubview(table);
  auto numbers = std::make_shared<Numbers>();
  auto picker = std::make_shared<ui::PickerView>(Rect(0, 300, 375, 170));
  picker->setDataSource(numbers);
  picker->setDelegate(numbers);
  picker->selectRow(10, 0, false);
  table->addSubview(picker);
  const Point middle = picker->convertPointToView({187, 85}, window.get());

  // Up by three rows and a bit: three rows on, told once where it stopped; the list stays.
  EXPECT_TRUE(touch().drag(middle, {middle.x, middle.y - 3 * 32 - 10}));
  EXPECT_EQ(picker->selectedRowInComponent(0), 13);
  EXPECT_EQ(numbers->told, (std::vector<int>{13}));
  EXPECT_EQ(table->contentOffset().y, 0);
  // Down past the first row: it stops at the first.
  EXPECT_TRUE(touch().drag(middle, {middle.x, middle.y + 20 * 32}, 20));
  EXPECT_EQ(picker->selectedRowInComponent(0), 0);
  EXPECT_EQ(numbers->told.back(), 0);
  // A drag shorter than half a row turns nothing and tells nothing.
  numbers->told.clear();
  EXPECT_TRUE(touch().drag(middle, {middle.x, middle.y - 12}, 4));
  EXPECT_EQ(picker->selectedRowInComponent(0), 0);
  EXPECT_TRUE(numbers->told.empty());

  // The wheel turns it a row a notch, and the list under it does not move.
  numbers->told.clear();
  wheel(middle, 0, 40, 2);
  EXPECT_EQ(picker->selectedRowInComponent(0), 2);
  wheel(middle, 0, -40);
  EXPECT_EQ(picker->selectedRowInComponent(0), 1);
  EXPECT_EQ(numbers->told, (std::vector<int>{1, 2, 1}));
  EXPECT_EQ(table->contentOffset().y, 0);

  // A tap on the row below still turns it one on; beside the picker the list scrolls.
  EXPECT_TRUE(touch().tapAt({middle.x, middle.y + 32}));
  EXPECT_EQ(picker->selectedRowInComponent(0), 2);
  EXPECT_TRUE(touch().drag({100, 200}, {100, 100}));
  EXPECT_GT(table->contentOffset().y, 0);
}

}  // namespace
