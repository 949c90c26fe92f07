#include <string>
#include <vector>

#include "platform/base/NotificationCenter.h"
#include "platform/base/Utf16.h"
#include "platform/ui/Responder.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "support/Fixture.h"

namespace {

using namespace ui;

// Records what the field asks and refuses edits that would make the text longer than `limit` units.
struct Limit : TextFieldDelegate {
  size_t limit = 100;
  bool letGo = true;
  std::vector<std::string> asked;
  bool shouldChangeCharactersInRange(TextField& f, text::Range r, const std::string& with) override {
    asked.push_back(std::to_string(r.location) + "+" + std::to_string(r.length) + ":" + with);
    return f.textLength() - r.length + base::utf16Length(with) <= limit;
  }
  bool textFieldShouldEndEditing(TextField&) override { return letGo; }
};

class TextTest : public testsupport::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    field->setDelegate(limit);
    changed = base::ObserverToken(
        base::NotificationCenter::defaultCenter(),
        base::NotificationCenter::defaultCenter().addObserver(
            kTextFieldTextDidChange, field.get(), [this](const base::Notification&) { ++posts; }));
  }
  std::shared_ptr<TextField> field = std::make_shared<TextField>(Rect(0, 0, 200, 30));
  std::shared_ptr<Limit> limit = std::make_shared<Limit>();
  base::ObserverToken changed;
  int posts = 0;
};

TEST_F(TextTest, TypingGoesThroughTheDelegateInUtf16Units) {
  int editingChanged = 0;
  field->addTarget(ControlEvent::EditingChanged, [&](Control&) { ++editingChanged; });
  EXPECT_TRUE(field->insertText("a"));
  EXPECT_TRUE(field->insertText("😀"));
  EXPECT_EQ(field->textLength(), 3u);
  EXPECT_TRUE(field->deleteBackward());  // the whole pair goes
  EXPECT_EQ(field->text(), "a");
  EXPECT_EQ(limit->asked, (std::vector<std::string>{"0+0:a", "1+0:😀", "1+2:"}));
  EXPECT_EQ(posts, 3);
  EXPECT_EQ(editingChanged, 3);

  // A refused edit changes nothing and posts nothing.
  limit->limit = 4;
  EXPECT_FALSE(field->insertText("bcdef"));
  EXPECT_EQ(field->text(), "a");
  EXPECT_EQ(posts, 3);

  // Text set from code asks nobody and posts nothing.
  field->setText("xyz");
  EXPECT_EQ(posts, 3);
  EXPECT_EQ(field->selectedRange(), (text::Range{3, 0}));
}

TEST_F(TextTest, DeletesAndSelectionsNeverSplitACharacter) {
  struct Case {
    std::string before, after;
  };
  for (const Case& c : {Case{"a😀", "a"}, Case{"🇨🇳x🇨🇳", "🇨🇳x"}, Case{"e\u0301", ""}, Case{"中文", "中"}}) {
    field->setText(c.before);
    field->deleteBackward();
    EXPECT_EQ(field->text(), c.after) << c.before;
  }
  field->setText("");
  EXPECT_FALSE(field->deleteBackward());

  field->setText("a😀b");
  field->setSelectedRange({2, 0});  // inside the pair
  EXPECT_EQ(field->selectedRange(), (text::Range{1, 0}));
  field->setSelectedRange({0, 2});  // ends inside the pair: takes all of it
  EXPECT_EQ(field->selectedRange(), (text::Range{0, 3}));
  field->insertText("z");
  EXPECT_EQ(field->text(), "zb");
  field->setSelectedRange({50, 9});
  EXPECT_EQ(field->selectedRange(), (text::Range{2, 0}));
}

TEST_F(TextTest, KeyboardNotificationsFollowTheFirstResponder) {
  std::vector<std::string> seen;
  std::vector<KeyboardInfo> infos;
  auto& nc = base::NotificationCenter::defaultCenter();
  auto record = [&](const base::Notification& n) {
    seen.push_back(n.name == kKeyboardWillShow ? "show" : "hide");
    infos.push_back(KeyboardInfo::from(n));
  };
  base::ObserverToken show(nc, nc.addObserver(kKeyboardWillShow, nullptr, record));
  base::ObserverToken hide(nc, nc.addObserver(kKeyboardWillHide, nullptr, record));

  auto root = std::make_shared<View>(Rect(0, 0, 375, 667));
  root->addSubview(field);
  auto other = std::make_shared<TextField>();
  other->setInputAccessoryView(std::make_shared<View>(Rect(0, 0, 375, 50)));
  root->addSubview(other);

  EXPECT_TRUE(field->becomeFirstResponder());
  EXPECT_EQ(Responder::current(), field.get());
  EXPECT_TRUE(field->isEditing());
  EXPECT_TRUE(other->becomeFirstResponder());  // focus moves: the keyboard grows by the accessory
  EXPECT_FALSE(field->isFirstResponder());
  EXPECT_TRUE(endEditing(*root));
  EXPECT_EQ(Responder::current(), nullptr);
  ASSERT_EQ(seen, (std::vector<std::string>{"show", "show", "hide"}));
  EXPECT_EQ(infos[0].frameEnd, Rect(0, 451, 375, 216));
  EXPECT_EQ(infos[0].duration, 0.25);
  EXPECT_EQ(infos[1].frameBegin, Rect(0, 451, 375, 216));
  EXPECT_EQ(infos[1].frameEnd, Rect(0, 401, 375, 266));
  EXPECT_EQ(infos[2].frameEnd, Rect(0, 667, 375, 266));

  // A custom keyboard brings its own height; reloading the input views reports the change.
  auto box = std::make_shared<TextView>(Rect(0, 0, 200, 34));
  box->becomeFirstResponder();
  box->setInputView(std::make_shared<View>(Rect(0, 0, 375, 262)));
  box->reloadInputViews();
  EXPECT_EQ(infos.back().frameEnd, Rect(0, 405, 375, 262));

  // A field whose delegate will not let go keeps the keyboard; a disabled one never takes it.
  seen.clear();
  field->becomeFirstResponder();
  limit->letGo = false;
  EXPECT_FALSE(field->resignFirstResponder());
  EXPECT_FALSE(other->becomeFirstResponder());
  EXPECT_EQ(Responder::current(), field.get());
  limit->letGo = true;
  other->setEnabled(false);
  EXPECT_FALSE(other->becomeFirstResponder());
  EXPECT_EQ(seen, (std::vector<std::string>{"show"}));

  // The keyboard goes with its responder.
  field.reset();
  root.reset();
  EXPECT_EQ(Responder::current(), nullptr);
  EXPECT_FALSE(Responder::isKeyboardVisible());
}

TEST_F(TextTest, ReturnKeys) {
  int exits = 0;
  field->addTarget(ControlEvent::EditingDidEndOnExit, [&](Control&) { ++exits; });
  field->becomeFirstResponder();
  EXPECT_TRUE(field->pressReturn());
  EXPECT_EQ(exits, 1);
  EXPECT_FALSE(field->isFirstResponder());

  // A text view's return key types a line feed, which its delegate may refuse.
  struct NoBreaks : TextViewDelegate {
    int changes = 0;
    bool shouldChangeTextInRange(TextView&, text::Range, const std::string& with) override {
      return with != "\n";
    }
    void textViewDidChange(TextView&) override { ++changes; }
  };
  auto d = std::make_shared<NoBreaks>();
  auto box = std::make_shared<TextView>(Rect(0, 0, 200, 34));
  box->setDelegate(d);
  box->insertText("hi");
  EXPECT_FALSE(box->pressReturn());
  EXPECT_EQ(box->text(), "hi");
  EXPECT_EQ(d->changes, 1);
}

TEST_F(TextTest, TextViewSizeGrowsWithItsLines) {
  auto box = std::make_shared<TextView>(Rect(0, 0, 200, 34));
  box->setFont(text::Font::systemFont(15));
  double one = box->sizeThatFits({200, 1000}).height;
  box->setText("短");
  EXPECT_EQ(box->sizeThatFits({200, 1000}).height, one);
  box->setText(std::string(60, 'w') + " end");
  double many = box->sizeThatFits({200, 1000}).height;
  EXPECT_GT(many, one * 2);
  box->setText("line\n");
  EXPECT_GT(box->sizeThatFits({200, 1000}).height, one);  // the cursor's new line counts
}

// The caret stands after the text: a text view that has the keyboard keeps its last line in view
// while the text grows past its height and while it shrinks again.
TEST_F(TextTest, TypingKeepsTheLastLineInView) {
  auto box = std::make_shared<TextView>(Rect(0, 0, 200, 60));
  box->setFont(text::Font::systemFont(15));
  ASSERT_TRUE(box->becomeFirstResponder());
  for (int i = 0; i < 8; ++i) box->pressReturn();
  const double bottom = box->contentSize().height - box->bounds().height();
  ASSERT_GT(bottom, 0);
  EXPECT_EQ(box->contentOffset().y, bottom);
  box->setText("one");
  EXPECT_EQ(box->contentOffset().y, 0);

  // A box that then grows to fit its text (as the comment bar does) shows it from the top.
  box->pressReturn();
  box->pressReturn();
  box->pressReturn();
  ASSERT_GT(box->contentOffset().y, 0);
  box->setFrame(Rect(0, 0, 200, box->sizeThatFits({200, 1000}).height));
  box->layoutIfNeeded();
  EXPECT_EQ(box->contentOffset().y, 0);
  box->resignFirstResponder();
}

}  // namespace
