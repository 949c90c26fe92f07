/*
 * Tests layout passes, alerts, action sheets, picker wheels, the search bar and snapshots on the
 * platform test fixture. Each test builds its views, attaches a small delegate (Answers, Wheels,
 * Searcher) that appends one string per call to a log, then drives the views through calls or
 * simulated touches and compares the log and the view state. The application singleton is shared
 * state: its tint colour is set in one test, and shown alerts and sheets sit in its visible lists
 * until they close. Alerts and the search bar are shown over a key window made visible first.
 */
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Alert.h"
#include "platform/ui/Picker.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/Window.h"
#include "support/Fixture.h"

namespace {

using namespace ui;

// Records each delegate call as a string, so a test can check both which calls came and in what
// order.
struct Answers : AlertViewDelegate, ActionSheetDelegate {
  std::vector<std::string> log;
  void alertViewClickedButtonAtIndex(AlertView&, int i) override {
    log.push_back("clicked " + std::to_string(i));
  }
  void alertViewDidDismissWithButtonIndex(AlertView&, int i) override {
    log.push_back("dismissed " + std::to_string(i));
  }
  // Logs the tapped button's title rather than its index, which checks that the sheet numbers its
  // buttons to match its titles.
  void actionSheetClickedButtonAtIndex(ActionSheet& s, int i) override {
    log.push_back("sheet " + s.buttonTitleAtIndex(i));
  }
};

using PanelTest = testsupport::PlatformTest;

// A layout pass reaches every subview a view had when its own layout was done, and only those, even
// when one of their layouts removes a later one (the pass holds it till the end) or adds another; on
// the stack for a few subviews and in a copy for many.
TEST_F(PanelTest, ALayoutPassReachesTheSubviewsItStartedWith) {
  // Counts its layoutSubviews calls and runs an optional hook inside that call, so a test can
  // change the parent's subviews in the middle of a pass.
  struct Probe : View {
    std::function<void()> onLayout;
    int layouts = 0;
    void layoutSubviews() override {
      ++layouts;
      if (onLayout) onLayout();
    }
  };
  for (size_t count : {3, 16, 17, 40}) {
    auto parent = std::make_shared<View>();
    // Children are held only weakly, so child 1 expiring after the pass shows that nothing kept it
    // once the pass ended.
    std::vector<std::weak_ptr<Probe>> children;
    for (size_t i = 0; i < count; ++i) {
      auto child = std::make_shared<Probe>();
      child->setNeedsLayout();
      parent->addSubview(child);
      children.push_back(child);
    }
    auto added = std::make_shared<Probe>();
    added->setNeedsLayout();
    // Runs during the pass. Removing child 1 drops the parent's reference, leaving the pass as its
    // only owner. Adding `added` tests that a subview which joins mid-pass is not laid out in that
    // pass.
    children[0].lock()->onLayout = [&] {
      children[1].lock()->removeFromSuperview();  // its last owner but the pass
      parent->addSubview(added);
    };
    // If the pass still reaches the removed child, that child must already see itself detached.
    children[1].lock()->onLayout = [&] { EXPECT_EQ(children[1].lock()->superview(), nullptr); };
    parent->layoutIfNeeded();
    EXPECT_TRUE(children[1].expired()) << count;
    for (size_t i = 0; i < count; ++i) {
      if (i != 1) EXPECT_EQ(children[i].lock()->layouts, 1) << count << " " << i;
    }
    // `added` was not a subview when the pass began, so only the second pass lays it out. Child 0
    // is no longer marked for layout, so its count stays at 1.
    EXPECT_EQ(added->layouts, 0) << count;
    parent->layoutIfNeeded();
    EXPECT_EQ(added->layouts, 1) << count;
    EXPECT_EQ(children[0].lock()->layouts, 1) << count;
  }
}

TEST_F(PanelTest, AlertButtonsReachTheDelegateAndTheCallback) {
  auto window = std::make_shared<Window>(Application::shared().screenBounds());
  window->makeKeyAndVisible();
  auto answers = std::make_shared<Answers>();
  Application::shared().tintColor = Color::rgb(244, 186, 11);
  auto alert =
      std::make_shared<AlertView>("是否确认取消关注", "", answers, "取消", std::vector<std::string>{"确定"});
  alert->onButton = [&](int i) { answers->log.push_back("callback " + std::to_string(i)); };
  // The cancel button takes index 0, and the other buttons follow from 1.
  EXPECT_EQ(alert->cancelButtonIndex(), 0);
  EXPECT_EQ(alert->firstOtherButtonIndex(), 1);
  alert->show();
  ASSERT_EQ(Application::shared().visibleAlerts.size(), 1u);
  EXPECT_EQ(AlertView::topAlert(), alert);
  EXPECT_EQ(alert->superview(), window.get());
  EXPECT_EQ(alert->buttonViews()[1]->currentTitle(), "确定");
  EXPECT_EQ(alert->buttonViews()[1]->currentTitleColor(), Color::rgb(244, 186, 11));

  ASSERT_TRUE(touch().tap(alert->buttonViews()[1]));
  // The delegate's click comes first, then the onButton callback, and the dismissal last.
  EXPECT_EQ(answers->log, (std::vector<std::string>{"clicked 1", "callback 1", "dismissed 1"}));
  EXPECT_TRUE(Application::shared().visibleAlerts.empty());
  EXPECT_EQ(alert->superview(), nullptr);
  EXPECT_FALSE(alert->clickButtonAtIndex(0));  // no longer showing

  // An alert without a delegate or cancel button closes on its one button; a bad index does nothing.
  std::weak_ptr<AlertView> weak;
  {
    // Built in an inner scope, so afterwards only the application's alert list and `shown` hold
    // it. Once it is clicked and `shown` is reset, the weak pointer must expire.
    auto notice = std::make_shared<AlertView>(
        "", "超过最大字数不能输入了", std::weak_ptr<AlertViewDelegate>(), "", std::vector<std::string>{"OK"});
    weak = notice;
    notice->show();
  }
  auto shown = AlertView::topAlert();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->message(), "超过最大字数不能输入了");
  EXPECT_FALSE(shown->clickButtonAtIndex(3));
  EXPECT_TRUE(shown->clickButtonAtIndex(0));
  shown.reset();
  EXPECT_TRUE(weak.expired());  // nothing keeps a closed alert
}

TEST_F(PanelTest, ActionSheetNumbersDestructiveOthersThenCancel) {
  auto answers = std::make_shared<Answers>();
  auto host = std::make_shared<View>(Rect(0, 0, 375, 667));
  auto sheet =
      std::make_shared<ActionSheet>("", answers, "取消", "删除", std::vector<std::string>{"复制", "举报"});
  // The destructive button is numbered first, the others 1 and 2, and the cancel button last (3).
  // Index 2 is therefore the second other button.
  EXPECT_EQ(sheet->destructiveButtonIndex(), 0);
  EXPECT_EQ(sheet->firstOtherButtonIndex(), 1);
  EXPECT_EQ(sheet->cancelButtonIndex(), 3);
  sheet->showInView(*host);
  EXPECT_EQ(ActionSheet::topSheet(), sheet);
  EXPECT_TRUE(ActionSheet::topSheet()->clickButtonAtIndex(2));
  EXPECT_EQ(answers->log, (std::vector<std::string>{"sheet 举报"}));
  EXPECT_TRUE(Application::shared().visibleActionSheets.empty());
}

// Serves each wheel's rows from `rows` and logs selections as "component:row". titleForRow uses
// at(), so a request for a row of an empty wheel would throw.
struct Wheels : PickerViewDataSource, PickerViewDelegate {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> log;
  int numberOfComponentsInPickerView(PickerView&) override { return static_cast<int>(rows.size()); }
  int numberOfRowsInComponent(PickerView&, int c) override { return static_cast<int>(rows[c].size()); }
  std::string titleForRow(PickerView&, int row, int c) override { return rows.at(c).at(row); }
  void didSelectRow(PickerView&, int row, int c) override {
    log.push_back(std::to_string(c) + ":" + std::to_string(row));
  }
};

TEST_F(PanelTest, PickerWithAnEmptyWheelNeverAsksForARow) {
  auto wheels = std::make_shared<Wheels>();
  wheels->rows = {{"女", "男", "保密"}, {}};
  auto picker = std::make_shared<PickerView>(Rect(0, 20, 375, 170));
  picker->setDataSource(wheels);
  picker->setDelegate(wheels);

  EXPECT_EQ(picker->numberOfComponents(), 2);
  EXPECT_EQ(picker->selectedRowInComponent(0), 0);
  // An empty wheel and a component past the last one both report -1.
  EXPECT_EQ(picker->selectedRowInComponent(1), -1);
  EXPECT_EQ(picker->selectedRowInComponent(7), -1);
  EXPECT_FALSE(picker->spinTo(0, 1));
  EXPECT_EQ(picker->titleForRow(0, 1), "");
  EXPECT_TRUE(picker->visibleRowViews(1).empty());

  // spinTo takes (row, component). Row 9 is past the end of three rows, so it lands on row 2 and
  // the delegate is told "0:2".
  EXPECT_TRUE(picker->spinTo(9, 0));  // past the end: the last row
  EXPECT_EQ(picker->selectedRowInComponent(0), 2);
  EXPECT_EQ(wheels->log, (std::vector<std::string>{"0:2"}));
  auto shown = picker->visibleRowViews(0);
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(std::dynamic_pointer_cast<Label>(shown[2])->text(), "保密");

  // Cities arrive for the second wheel; the first wheel empties: its selection goes.
  wheels->rows = {{}, {"杭州", "宁波"}};
  // After the reload, wheel 0 is empty and loses its selection (-1). Wheel 1 now has rows and
  // starts at row 0.
  picker->reloadAllComponents();
  EXPECT_EQ(picker->selectedRowInComponent(0), -1);
  EXPECT_EQ(picker->selectedRowInComponent(1), 0);
  picker->selectRow(1, 1, false);
  EXPECT_EQ(picker->selectedRowInComponent(1), 1);
  EXPECT_EQ(wheels->log.size(), 1u);  // selection from code tells nobody
}

TEST_F(PanelTest, ATouchOnARowAroundTheSelectionTurnsItsWheel) {
  auto wheels = std::make_shared<Wheels>();
  wheels->rows = {{"a", "b", "c", "d"}, {}};
  // The selected row is centred at y 80, so with 32-high rows it spans 64-96. A touch at 120 falls
  // in 96-128, the row below, which selects row 1. A touch at 10 is two rows above row 1, so it is
  // clamped to row 0.
  auto picker = std::make_shared<PickerView>(Rect(0, 0, 200, 160));  // two wheels of 100, rows of 32
  picker->setDataSource(wheels);
  picker->setDelegate(wheels);
  picker->touchEnded({50, 80 + 40});  // the row below the selection
  EXPECT_EQ(picker->selectedRowInComponent(0), 1);
  picker->touchEnded({50, 80});       // the selection itself
  picker->touchEnded({150, 10});      // an empty wheel
  picker->touchEnded({50, 80 - 70});  // two rows up: kept within the wheel
  EXPECT_EQ(picker->selectedRowInComponent(0), 0);
  EXPECT_EQ(wheels->log, (std::vector<std::string>{"0:1", "0:0"}));
}

struct Searcher : SearchBarDelegate {
  std::vector<std::string> log;
  bool allowBegin = true;
  // Returning false here makes becomeFirstResponder fail, which is checked first.
  bool searchBarShouldBeginEditing(SearchBar&) override { return allowBegin; }
  void textDidChange(SearchBar&, const std::string& t) override { log.push_back("text " + t); }
  void searchBarSearchButtonClicked(SearchBar& b) override { log.push_back("search " + b.text()); }
  void searchBarCancelButtonClicked(SearchBar&) override { log.push_back("cancel"); }
};

TEST_F(PanelTest, SearchBarReportsTypingAndItsButtons) {
  auto searcher = std::make_shared<Searcher>();
  auto window = std::make_shared<Window>(Application::shared().screenBounds());
  window->makeKeyAndVisible();
  auto bar = std::make_shared<SearchBar>(Rect(0, 20, 375, 44));
  window->addSubview(bar);
  bar->setDelegate(searcher);
  bar->setPlaceholder("搜索标签");

  searcher->allowBegin = false;
  EXPECT_FALSE(bar->becomeFirstResponder());
  searcher->allowBegin = true;
  EXPECT_TRUE(bar->becomeFirstResponder());
  bar->insertText("a");
  bar->deleteBackward();
  bar->insertText("猫");
  bar->clickSearchButton();
  bar->setText("");  // from code: nobody is told
  bar->setShowsCancelButton(true);
  ASSERT_TRUE(touch().tap(bar->cancelButton()));
  // Deleting the one character logs "text " with empty text. setText from code logs nothing, and
  // the search entry carries the text at the moment of the click.
  EXPECT_EQ(searcher->log, (std::vector<std::string>{"text a", "text ", "text 猫", "search 猫", "cancel"}));
  EXPECT_TRUE(bar->isFirstResponder());  // the search key keeps the keyboard
  // The text was cleared by setText(""), so the field shows its placeholder instead.
  EXPECT_EQ(bar->searchField()->displayedText(), "搜索标签");
}

TEST_F(PanelTest, SnapshotHasTheViewsSizeAndRemembersIt) {
  auto host = std::make_shared<View>(Rect(0, 0, 30, 20));
  host->setBackgroundColor(Color::rgb(255, 0, 0));
  // The snapshot takes the view's 30x20 size and keeps a weak link back to it. Its first RGBA byte
  // is the red channel of the background colour.
  auto shot = snapshot(*host);
  EXPECT_EQ(shot->frame().size, (Size{30, 20}));
  EXPECT_EQ(shot->source.lock(), host);
  ASSERT_NE(shot->image(), nullptr);
  EXPECT_EQ(shot->image()->pixelWidth(), 30);
  EXPECT_EQ(shot->image()->rgba()[0], 255);
  EXPECT_EQ(shot->imageName(), "snapshot");
}

}  // namespace
