// The comment input bar: its height follows its text and grows upwards, send hands the text over and
// empties the box, the keyboard switch keeps the text, and the bar rides on either keyboard.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/NotificationCenter.h"
#include "platform/ui/Responder.h"
#include "platform/ui/Window.h"
#include "src/richtext/STInputBar.h"
#include "support/Fixture.h"

namespace {

using velmor::STInputBar;

// Counts delegate clicks; the keyboard test expects open() to report exactly one.
class Host : public velmor::STInputBarDelegate {
 public:
  int clicks = 0;
  void STInputBarclick() override { ++clicks; }
};

// Each test starts from a bar centred at y 642. With its starting height of 50 it spans 617 to
// 667, so its bottom edge sits at the 667 the tests check.
class InputBarTest : public testsupport::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    bar = STInputBar::inputBar();
    bar->setCenter({375 / 2.0, 667 - 25});
    window->addSubview(bar);
    bar->setPlaceHolder("我来说两句");
    bar->setDelegate(host);
  }
  // Goes through insertText so the box's edit handling runs. After a bare setText the tests call
  // layout() themselves.
  void type(const std::string& t) { bar->textView()->insertText(t); }
  std::shared_ptr<STInputBar> bar;
  std::shared_ptr<Host> host = std::make_shared<Host>();
};

TEST_F(InputBarTest, StartsAsOneLineWithThePlaceholderAndSendDisabled) {
  // 50 high is 34 for one text line plus 8 above and 8 below. The text box starts at x 50, and 375
  // - 105 leaves 55 on the right for the send button at 320.
  EXPECT_EQ(bar->frame(), gfx::Rect(0, 617, 375, 50));
  EXPECT_EQ(bar->textView()->frame(), gfx::Rect(50, 8, 375 - 105, 34));
  EXPECT_EQ(bar->sendButton()->frame(), gfx::Rect(320, 0, 55, 50));
  EXPECT_FALSE(bar->sendButton()->isEnabled());
  EXPECT_EQ(bar->sendButton()->currentImageName(), "评论发送不可选");
  EXPECT_FALSE(bar->placeHolderLabel()->isHidden());
  EXPECT_EQ(bar->placeHolderLabel()->text(), "我来说两句");
  EXPECT_EQ(bar->keyboardTypeButton()->tag(), 0);
}

TEST_F(InputBarTest, HeightFollowsTheTextWithAFixedBottomEdge) {
  const std::string line = "这是一条评论，内容比较长，需要换行显示";
  double last = 0;
  // The counts grow to 8 lines and then come back through 2 and 0, so shrinking is checked as well
  // as growing.
  for (int n : {0, 1, 2, 3, 4, 8, 2, 0}) {
    bar->textView()->setText("");
    std::string t;
    for (int i = 0; i < n; ++i) t += line;
    if (t.empty()) {
      // Nothing is typed for zero lines, so the bar is laid out by hand after the text is cleared.
      bar->layout();
    } else {
      type(t);
    }
    const double fitted = bar->textView()->sizeThatFits({bar->textView()->frame().width(), 1000}).height;
    // The box height is the fitted height held between 34 and 80. For example, 8 lines fit taller
    // than 80, so h is 80, the bar is 96 high and its top is at 571.
    const double h = std::min(80.0, std::max(34.0, fitted));
    SCOPED_TRACE(n);
    EXPECT_EQ(bar->textView()->frame().height(), h);
    // Scrolling turns on once the fitted height passes 70, before the 80 cap is reached.
    EXPECT_EQ(bar->textView()->scrollEnabled, fitted > 70);
    EXPECT_EQ(bar->frame().height(), h + 16);
    EXPECT_EQ(bar->frame().maxY(), 667);
    EXPECT_EQ(bar->sendButton()->center().y, (h + 16) / 2);
    EXPECT_EQ(bar->keyboardTypeButton()->center().y, (h + 16) / 2);
    EXPECT_EQ(bar->sendButton()->isEnabled(), n > 0);
    EXPECT_EQ(bar->placeHolderLabel()->isHidden(), n > 0);
    if (n == 0) {
      EXPECT_EQ(h, 34);
    }
    if (n == 8) {
      EXPECT_EQ(h, 80);
    }
    if (n == 2 && last > 0) {
      // Two lines always stand above the one-line minimum, whether reached by growing or by
      // shrinking back from 8.
      EXPECT_GT(h, 34);
    }
    last = h;
  }
}

TEST_F(InputBarTest, SendHandsOverTheTextAndEmptiesTheBoxWithoutACallbackNothingHappens) {
  type("好看😄");
  ASSERT_TRUE(touch().tap(bar->sendButton()));  // no callback yet
  EXPECT_EQ(bar->textView()->text(), "好看😄");
  EXPECT_TRUE(bar->sendButton()->isEnabled());

  std::vector<std::string> sent;
  bar->setDidSendClicked([&](const std::string& t) { sent.push_back(t); });
  type("\n第二行");
  // The height is taken before sending, so the check can show that the grown bar falls back to its
  // 50-point starting frame.
  const double tall = bar->frame().height();
  ASSERT_TRUE(touch().tap(bar->sendButton()));
  EXPECT_EQ(sent, (std::vector<std::string>{"好看😄\n第二行"}));
  EXPECT_EQ(bar->textView()->text(), "");
  EXPECT_FALSE(bar->sendButton()->isEnabled());
  EXPECT_FALSE(bar->placeHolderLabel()->isHidden());
  EXPECT_GT(tall, 50);
  EXPECT_EQ(bar->frame(), gfx::Rect(0, 617, 375, 50));
}

TEST_F(InputBarTest, SwitchingKeyboardsKeepsTheTextAndTheBarRidesOnEither) {
  // With fitting on, the bar's bottom follows the keyboard: 216 up for the system keyboard and 262
  // up for the emoji keyboard.
  bar->setFitWhenKeyboardShowOrHide(true);
  type("你好");
  bar->open();
  EXPECT_EQ(host->clicks, 1);
  EXPECT_TRUE(bar->textView()->isFirstResponder());
  EXPECT_EQ(bar->frame().maxY(), 667 - 216);

  ASSERT_TRUE(touch().tap(bar->keyboardTypeButton()));  // to the emoji keyboard
  EXPECT_EQ(bar->textView()->inputView(), bar->keyboard());
  EXPECT_EQ(bar->keyboard()->textView(), bar->textView());
  EXPECT_EQ(bar->keyboardTypeButton()->tag(), 1);
  EXPECT_EQ(bar->textView()->text(), "你好");
  EXPECT_TRUE(bar->textView()->isFirstResponder());
  EXPECT_EQ(bar->frame().maxY(), 667 - 262);

  // A pick is a keyboard edit: the box lays itself out and one notification posts.
  int notes = 0;
  auto& center = base::NotificationCenter::defaultCenter();
  base::ObserverToken token(
      center, center.addObserver(ui::kTextViewTextDidChange, bar->textView().get(), [&](auto&) { ++notes; }));
  // The box is emptied and laid out first, so the pick is seen turning send on from a known off
  // state.
  bar->textView()->setText("");
  bar->layout();
  ASSERT_FALSE(bar->sendButton()->isEnabled());
  // The pick must post exactly one text-change notification and update the send button and
  // placeholder the way typing does.
  bar->keyboard()->insertEmoji("😄");
  EXPECT_EQ(notes, 1);
  EXPECT_TRUE(bar->sendButton()->isEnabled());
  EXPECT_TRUE(bar->placeHolderLabel()->isHidden());

  ASSERT_TRUE(touch().tap(bar->keyboardTypeButton()));  // back to the system keyboard
  EXPECT_FALSE(bar->textView()->inputView());
  EXPECT_EQ(bar->keyboardTypeButton()->tag(), 0);
  EXPECT_EQ(bar->textView()->text(), "😄");
  EXPECT_EQ(bar->frame().maxY(), 667 - 216);

  bar->close();
  EXPECT_FALSE(ui::Responder::isKeyboardVisible());
  EXPECT_EQ(bar->frame().maxY(), 667);
  EXPECT_EQ(bar->frame().x(), 0);
}

TEST_F(InputBarTest, RegistrationsEndWithTheBar) {
  auto& center = base::NotificationCenter::defaultCenter();
  const size_t before = center.observerCount();
  // Turning fitting on twice registers its 4 observers only once.
  bar->setFitWhenKeyboardShowOrHide(true);
  bar->setFitWhenKeyboardShowOrHide(true);
  EXPECT_EQ(center.observerCount(), before + 4);
  bar->setFitWhenKeyboardShowOrHide(false);
  EXPECT_EQ(center.observerCount(), before);
  bar->setFitWhenKeyboardShowOrHide(true);
  // Dropping the bar while fitting is on must also leave the observer count where it started.
  bar->removeFromSuperview();
  bar.reset();
  EXPECT_EQ(center.observerCount(), before);
  // The keyboard notifications reach nobody that is gone.
  auto field = std::make_shared<ui::TextView>(gfx::Rect(0, 0, 100, 40));
  window->addSubview(field);
  // Moving focus to another field makes keyboard notifications fire again now that the bar is
  // gone.
  EXPECT_TRUE(field->becomeFirstResponder());
  EXPECT_TRUE(field->resignFirstResponder());
}

}  // namespace
