// The emoji keyboard: sections from the resource, the grid's measures and hit rules, the preview and
// pick touch states, the section bar, the delete key's repeat and its every way of stopping, and the
// keyboard's edits as the input sees them.
#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/NotificationCenter.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "src/richtext/CTTextEmojiUtil.h"
#include "src/richtext/STEmoji.h"
#include "src/richtext/STEmojiCollectionView.h"
#include "src/richtext/STEmojiKeyboard.h"
#include "src/richtext/STEmojiView.h"
#include "support/Fixture.h"
#include "support/OffMainThreadFiles.h"

namespace {

using velmor::STEmoji;
using velmor::STEmojiCollectionView;
using velmor::STEmojiKeyboard;
using velmor::STEmojiToolBar;

// Counts the text-changed notifications of both kinds.
struct ChangeCounter {
  ChangeCounter() {
    auto& c = base::NotificationCenter::defaultCenter();
    view = base::ObserverToken(
        c, c.addObserver(ui::kTextViewTextDidChange, nullptr, [this](auto&) { ++views; }));
    field = base::ObserverToken(
        c, c.addObserver(ui::kTextFieldTextDidChange, nullptr, [this](auto&) { ++fields; }));
  }
  int views = 0, fields = 0;
  base::ObserverToken view, field;
};

class EmojiResourceTest : public testsupport::PlatformTest {
 protected:
  void TearDown() override {
    STEmoji::Generate::setResourcePath({});
    PlatformTest::TearDown();
  }
  std::filesystem::path write(const std::string& body) {
    auto p = home() / "emoji.json";
    std::ofstream(p) << body;
    return p;
  }
};

TEST_F(EmojiResourceTest, ShippedTableHasFiveTitledSectionsOfTexts) {
  const auto all = STEmoji::allEmojis();
  ASSERT_EQ(all.size(), 5u);
  const char* titles[] = {"人物", "自然", "日常", "建筑", "符号"};
  size_t total = 0;
  for (unsigned i = 0; i < 5; ++i) {
    EXPECT_EQ(all[i].type, i);
    EXPECT_EQ(all[i].title, titles[i]);
    EXPECT_FALSE(all[i].emojis.empty());
    total += all[i].emojis.size();
  }
  EXPECT_EQ(total, 240u);
  EXPECT_EQ(all[0].emojis.front(), "😄");
}

// The keyboard's sections come from the one read of the shipped file that gives the code table, made
// on the emoji thread: a keyboard built on the main thread reads nothing itself.
TEST_F(EmojiResourceTest, ShippedSectionsComeWithTheCodeTableReadOffTheMainThread) {
  testsupport::OffMainThreadReads reads(velmor::CTTextEmojiUtil::resourceFolder());
  velmor::CTTextEmojiUtil::resetShared();
  auto k = STEmojiKeyboard::make(gfx::Size{40, 38});
  size_t cells = 0;
  for (auto& section : k->emojiPageView()->sectionViews()) cells += section->subviews().size();
  EXPECT_EQ(cells, 240u);
  EXPECT_FALSE(velmor::CTTextEmojiUtil::shareInstance().emojis()->empty());
  EXPECT_EQ(reads.reads(), 1);
}

TEST_F(EmojiResourceTest, MissingCorruptOrOddResourcesGiveEmptyTitledSectionsAndSkipNonText) {
  for (const std::string& body :
       {std::string("{not json"), std::string("[1,2]"), std::string("\"people\"")}) {
    STEmoji::Generate::setResourcePath(write(body));
    const auto all = STEmoji::allEmojis();
    ASSERT_EQ(all.size(), 5u) << body;
    for (const auto& s : all) {
      EXPECT_FALSE(s.title.empty());
      EXPECT_TRUE(s.emojis.empty()) << body;
    }
  }
  STEmoji::Generate::setResourcePath(home() / "absent.json");
  EXPECT_EQ(STEmoji::allEmojis()[4].title, "符号");
  EXPECT_TRUE(STEmoji::allEmojis()[4].emojis.empty());

  STEmoji::Generate::setResourcePath(
      write(R"({"people": ["😄", 7, null, {"a": 1}, "", ["x"], "😃"], "flower": "🐶", "bell": null})"));
  const auto all = STEmoji::allEmojis();
  EXPECT_EQ(all[0].emojis, (std::vector<std::string>{"😄", "😃"}));
  EXPECT_TRUE(all[1].emojis.empty());
  EXPECT_TRUE(all[2].emojis.empty());

  // A keyboard on an empty table still builds its five sections and titles.
  STEmoji::Generate::setResourcePath(home() / "absent.json");
  auto k = STEmojiKeyboard::make(gfx::Size{40, 38});
  EXPECT_EQ(k->emojiPageView()->sectionViews().size(), 5u);
  EXPECT_EQ(k->emojiPageView()->sectionTitleViews()[3]->text(), "建筑");
  EXPECT_FALSE(k->emojiPageView()->emojiAtLocation({30, 40}));
}

// A grid of three sections of 12, 0 and 8 entries, emoji 40 x 38.
class Sections : public velmor::STEmojiCollectionViewDelegate {
 public:
  std::vector<std::vector<std::string>> entries;
  std::vector<std::string> picks;
  std::vector<size_t> scrolledTo;
  Sections() {
    for (size_t s = 0; s < 3; ++s) {
      std::vector<std::string> e;
      const size_t n = s == 0 ? 12 : s == 1 ? 0 : 8;
      for (size_t i = 0; i < n; ++i) e.push_back(std::to_string(s) + ":" + std::to_string(i));
      entries.push_back(e);
    }
  }
  size_t countOfEmojiPageSection() override { return entries.size(); }
  std::vector<std::string> emojisForSection(size_t s) override { return entries[s]; }
  std::string titleForSection(size_t s) override { return "标题" + std::to_string(s); }
  void emojiDidClicked(const std::string& e) override { picks.push_back(e); }
  void didScrollToSection(size_t s) override { scrolledTo.push_back(s); }
};

class EmojiGridTest : public testsupport::PlatformTest {
 protected:
  void make(double width) {
    grid = STEmojiCollectionView::create(gfx::Rect(0, 0, width, 262), gfx::Size{40, 38});
    grid->setEmojiDelegate(sections);
    grid->reloadData();
  }
  // The middle of entry (column, row) of a section, in grid coordinates.
  gfx::Point slot(size_t section, int column, int row) const {
    const double p = grid->horizontalPadding();
    return {grid->sectionViews()[section]->frame().x() + p + column * (40 + p) + 20, 25 + row * 38 + 19.0};
  }
  std::shared_ptr<Sections> sections = std::make_shared<Sections>();
  std::shared_ptr<STEmojiCollectionView> grid;
};

TEST_F(EmojiGridTest, MeasuresAndSectionsAtTwoScreenWidths) {
  struct Case {
    double width;
    int columns;
    double padding;
    double sectionWidths[3];
  };
  const double p375 = (375 - 6 * 40) / 7.0;
  const Case cases[] = {
      {320, 5, 20, {200, 60, 140}},
      {375, 6, p375, {3 * (40 + p375) + p375, 40 + p375, 2 * (40 + p375) + p375}},
  };
  for (const auto& c : cases) {
    make(c.width);
    SCOPED_TRACE(c.width);
    EXPECT_EQ(STEmojiCollectionView::columnsForWidth(c.width, 40), c.columns);
    EXPECT_NEAR(grid->horizontalPadding(), c.padding, 1e-9);
    double x = 0;
    for (size_t s = 0; s < 3; ++s) {
      const gfx::Rect f = grid->sectionViews()[s]->frame();
      EXPECT_NEAR(f.x(), x, 1e-9);
      EXPECT_NEAR(f.width(), c.sectionWidths[s], 1e-9);
      EXPECT_EQ(f.y(), 25);
      EXPECT_EQ(f.height(), 262 - 25);
      x += f.width();
    }
    EXPECT_NEAR(grid->contentSize().width, x, 1e-9);
    // Columns of five from top to bottom: entry 7 is column 1, row 2.
    const auto& cell = grid->sectionViews()[0]->subviews()[7];
    EXPECT_NEAR(cell->frame().x(), c.padding + 40 + c.padding, 1e-9);
    EXPECT_NEAR(cell->frame().y(), 2 * 38, 1e-9);
  }
  EXPECT_EQ(STEmojiCollectionView::columnsForWidth(20, 40), 0);
}

TEST_F(EmojiGridTest, TitlesStayInViewWithinTheirSection) {
  make(320);
  auto titleX = [&](size_t s) { return grid->sectionTitleViews()[s]->frame().x(); };
  const double tw0 = grid->sectionTitleViews()[0]->frame().width();
  EXPECT_EQ(titleX(0), 20);
  EXPECT_EQ(titleX(2), 260 + 20);
  grid->setContentOffset({80, 0});
  EXPECT_EQ(titleX(0), 100);  // follows the left edge
  EXPECT_EQ(titleX(2), 280);  // its section starts further right
  grid->setContentOffset({190, 0});
  EXPECT_NEAR(titleX(0), 200 - tw0 - 20, 1e-9);  // pushed along no further than its section's end
  for (auto& t : grid->sectionTitleViews()) EXPECT_EQ(t->frame().height(), 25);
}

TEST_F(EmojiGridTest, TheEmojiUnderAPointStaysInTheSectionUnderIt) {
  make(320);
  auto hit = grid->emojiAtLocation(slot(0, 2, 1));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->emoji, "0:11");
  EXPECT_NEAR(hit->center.x, slot(0, 2, 1).x, 1e-9);
  EXPECT_NEAR(hit->center.y, slot(0, 2, 1).y, 1e-9);
  // The unfilled slots of the last column, the title strip, below the rows and the empty section.
  EXPECT_FALSE(grid->emojiAtLocation(slot(0, 2, 2)));
  EXPECT_FALSE(grid->emojiAtLocation({slot(0, 0, 0).x, 10}));
  EXPECT_FALSE(grid->emojiAtLocation({slot(0, 0, 0).x, 25 + 5 * 38 + 1}));
  EXPECT_FALSE(grid->emojiAtLocation({230, 60}));
  ASSERT_TRUE(grid->emojiAtLocation(slot(2, 1, 2)));
  EXPECT_EQ(grid->emojiAtLocation(slot(2, 1, 2))->emoji, "2:7");

  // Scrolled to its end, the selection counts the whole visible width as the last section, but a
  // touch on the first section still picks from the first section.
  grid->setContentOffset({80, 0});
  EXPECT_EQ(grid->sectionForLocation({150, 35}), 2u);
  EXPECT_EQ(grid->sectionForLocation({-1, 35}), 0u);
  EXPECT_EQ(grid->sectionForLocation({30, 35}), 0u);
  ASSERT_TRUE(grid->emojiAtLocation(slot(0, 2, 0)));
  EXPECT_EQ(grid->emojiAtLocation(slot(0, 2, 0))->emoji, "0:10");
}

TEST_F(EmojiGridTest, RestingShowsTheBubbleSlidingMovesItReleasePicks) {
  make(320);
  grid->touchBegan(slot(0, 0, 0));
  advance(0.005);
  EXPECT_TRUE(grid->emojiPreview()->isHidden());
  advance(0.005);
  ASSERT_FALSE(grid->emojiPreview()->isHidden());
  EXPECT_EQ(grid->emojiPreview()->emoji(), "0:0");
  EXPECT_FALSE(grid->scrollEnabled);
  // Bottom edge on the entry's bottom edge.
  EXPECT_NEAR(grid->emojiPreview()->frame().maxY(), 25 + 38, 1e-9);

  grid->touchMoved(slot(0, 1, 3));
  EXPECT_EQ(grid->emojiPreview()->emoji(), "0:8");
  EXPECT_EQ(grid->contentOffset().x, 0);
  grid->touchMoved(slot(0, 2, 4));  // an unfilled slot: no bubble
  EXPECT_TRUE(grid->emojiPreview()->isHidden());
  grid->touchMoved(slot(0, 1, 4));
  grid->touchEnded(slot(0, 1, 4));
  EXPECT_EQ(sections->picks, (std::vector<std::string>{"0:9"}));
  EXPECT_TRUE(grid->emojiPreview()->isHidden());
  EXPECT_TRUE(grid->scrollEnabled);
  EXPECT_FALSE(grid->isPreviewing());

  // A quick tap picks too.
  grid->touchBegan(slot(2, 0, 1));
  grid->touchEnded(slot(2, 0, 1));
  EXPECT_EQ(sections->picks.back(), "2:1");
}

TEST_F(EmojiGridTest, ATouchThatScrolledPicksNothing) {
  make(320);
  // A finger that drags the grid: the scroll cancels the touch.
  grid->touchBegan(slot(0, 0, 0));
  ASSERT_TRUE(grid->beginLiveDrag());
  grid->liveDragTo({30, 0});
  grid->touchCancelled();
  EXPECT_TRUE(sections->picks.empty());
  // Lifting while the grid still glides picks nothing either.
  grid->touchBegan(slot(0, 1, 0));
  grid->touchEnded(slot(0, 1, 0));
  EXPECT_TRUE(sections->picks.empty());
  grid->endLiveDrag({30, 0});
  EXPECT_FALSE(grid->inScolling());
  // At rest again, a tap picks.
  grid->touchBegan(slot(0, 1, 0));
  grid->touchEnded(slot(0, 1, 0));
  EXPECT_EQ(sections->picks.size(), 1u);
}

class KeyboardTest : public testsupport::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    keyboard = STEmojiKeyboard::make(gfx::Size{40, 38});
    textView = std::make_shared<ui::TextView>(gfx::Rect(0, 100, 300, 40));
    window->addSubview(textView);
    textView->setText("abcdefghij");
    keyboard->setTextView(textView);
  }
  ui::Button& deleteKey() { return *keyboard->toolBar()->deleteButton(); }
  // The keyboard on a window of its own over the screen's lower part, as the shell shows it, with a
  // finger that touches it there.
  void showKeyboard(const std::shared_ptr<ui::Window>& on = nullptr) {
    keys = on ? on : std::make_shared<ui::Window>(gfx::Rect(0, 667 - 262, 375, 262));
    keys->addSubview(keyboard);
    finger = std::make_unique<testsupport::EventGenerator>(keys);
  }
  // A finger pressed on the delete key and held there.
  ui::Point holdDelete() {
    if (!finger) showKeyboard();
    ui::Point p;
    EXPECT_TRUE(finger->reach(deleteKey(), &p));
    finger->dispatcher().touchBegan(p);
    return p;
  }
  std::shared_ptr<STEmojiKeyboard> keyboard;
  std::shared_ptr<ui::TextView> textView;
  std::shared_ptr<ui::Window> keys;
  std::unique_ptr<testsupport::EventGenerator> finger;
};

TEST_F(KeyboardTest, HeldDeleteRepeatsOnTheClockAndStopsOnEveryEndOfItsTouch) {
  // Lifted on the key, lifted off it, taken by the system, and drawn off the key while still down.
  enum class End { Lift, LiftOutside, Cancel, LeaveKey };
  for (End end : {End::Lift, End::LiftOutside, End::Cancel, End::LeaveKey}) {
    textView->setText("abcdefghij");
    const ui::Point on = holdDelete();
    const ui::Point off{on.x - 120, on.y};
    EXPECT_EQ(textView->text(), "abcdefghi");  // at 0
    advance(0.29);
    EXPECT_EQ(textView->text(), "abcdefghi");
    advance(0.01);
    EXPECT_EQ(textView->text(), "abcdefgh");  // 0.3
    advance(0.1);
    EXPECT_EQ(textView->text(), "abcdefg");  // 0.4
    advance(0.1);
    EXPECT_EQ(textView->text(), "abcdef");  // 0.5
    auto& touches = finger->dispatcher();
    switch (end) {
      case End::Lift:
        touches.touchEnded(on);
        break;
      case End::LiftOutside:
        touches.touchMoved(off);
        touches.touchEnded(off);
        break;
      case End::Cancel:
        touches.touchCancelled();
        break;
      case End::LeaveKey:
        touches.touchMoved(off);
        break;
    }
    EXPECT_FALSE(keyboard->toolBar()->isDeleteHeld());
    advance(2);
    EXPECT_EQ(textView->text(), "abcdef") << static_cast<int>(end);
    if (end == End::LeaveKey) touches.touchEnded(off);
  }
}

TEST_F(KeyboardTest, HeldDeleteStopsWhenTheKeyboardLeavesOrMovesOrTheInputGoes) {
  // The input resigns: the keyboard goes down.
  ASSERT_TRUE(textView->becomeFirstResponder());
  holdDelete();
  textView->resignFirstResponder();
  advance(1);
  EXPECT_EQ(textView->text(), "abcdefghi");

  // Another input takes the keyboard.
  finger->dispatcher().touchCancelled();
  holdDelete();
  auto other = std::make_shared<ui::TextField>(gfx::Rect(0, 200, 300, 40));
  other->setText("xyz");
  window->addSubview(other);
  keyboard->setTextView(other);
  advance(1);
  EXPECT_EQ(textView->text(), "abcdefgh");
  EXPECT_EQ(other->text(), "xyz");

  // The keyboard leaves its window.
  finger->dispatcher().touchCancelled();
  auto host = std::make_shared<ui::Window>(gfx::Rect(0, 405, 375, 262));
  showKeyboard(host);
  holdDelete();
  EXPECT_EQ(other->text(), "xy");
  keyboard->removeFromSuperview();
  advance(1);
  EXPECT_EQ(other->text(), "xy");

  // The input goes away: picks and deletes do nothing, and a held key lets go.
  finger->dispatcher().touchCancelled();
  showKeyboard(host);
  holdDelete();
  window->removeAllSubviews();
  other.reset();
  textView.reset();
  EXPECT_FALSE(keyboard->textView());
  advance(1);
  EXPECT_FALSE(keyboard->toolBar()->isDeleteHeld());
  keyboard->insertEmoji("😄");
  keyboard->deletePressed();
}

TEST_F(KeyboardTest, DeleteRemovesWholeCharactersAndEachEditPostsOneNotificationOfItsKind) {
  ChangeCounter counter;
  textView->setText("a1⃣😀");
  keyboard->deletePressed();
  EXPECT_EQ(textView->text(), "a1⃣");
  keyboard->deletePressed();
  EXPECT_EQ(textView->text(), "a");
  keyboard->insertEmoji("🐶");
  EXPECT_EQ(textView->text(), "a🐶");
  EXPECT_EQ(counter.views, 3);
  EXPECT_EQ(counter.fields, 0);

  auto field = std::make_shared<ui::TextField>(gfx::Rect(0, 200, 300, 40));
  window->addSubview(field);
  keyboard->setTextView(field);
  EXPECT_EQ(field->inputView(), keyboard);
  keyboard->insertEmoji("#⃣");
  keyboard->deletePressed();
  EXPECT_EQ(field->text(), "");
  EXPECT_EQ(counter.views, 3);
  EXPECT_EQ(counter.fields, 2);
}

TEST_F(KeyboardTest, SectionButtonsJumpAndAHandScrollMovesTheSelection) {
  auto& grid = *keyboard->emojiPageView();
  auto& bar = *keyboard->toolBar();
  EXPECT_EQ(bar.showType(), 0u);
  EXPECT_TRUE(bar.sectionButton(0)->isSelected());
  showKeyboard();
  ASSERT_TRUE(finger->tap(bar.sectionButton(2)));
  EXPECT_EQ(grid.contentOffset().x, grid.sectionViews()[2]->frame().x());
  EXPECT_EQ(bar.showType(), 2u);
  EXPECT_TRUE(bar.sectionButton(2)->isSelected());
  EXPECT_FALSE(bar.sectionButton(0)->isSelected());
  EXPECT_FALSE(grid.inScolling());

  ASSERT_TRUE(grid.scrollTo({grid.sectionViews()[3]->frame().x() + 5, 0}));
  EXPECT_EQ(bar.showType(), 3u);
  EXPECT_TRUE(bar.sectionButton(3)->isSelected());
  // At the end of the grid the last section is selected.
  ASSERT_TRUE(grid.scrollTo(grid.maximumContentOffset()));
  EXPECT_EQ(bar.showType(), 4u);
}

TEST_F(KeyboardTest, SharedKeyboardHoldsTheFullTableAndDrawsColourGlyphsOffTheMainThread) {
  auto shared = STEmojiKeyboard::keyboard();
  EXPECT_EQ(shared, STEmojiKeyboard::keyboard());
  EXPECT_TRUE(shared->enableInputClicksWhenVisible());
  EXPECT_EQ(shared->frame(), gfx::Rect(0, 0, 375, 262));
  EXPECT_EQ(shared->toolBar()->frame().y(), 232);
  size_t cells = 0;
  for (auto& s : shared->emojiPageView()->sectionViews()) cells += s->subviews().size();
  EXPECT_EQ(cells, 240u);

  auto cell = std::make_shared<velmor::STEmojiView>();
  cell->setEmoji("😄");
  EXPECT_FALSE(cell->image());
  EXPECT_TRUE(loop().runUntil([&] { return velmor::STEmojiView::pendingImages() == 0; }, 60));
  runUntilIdle();
  ASSERT_TRUE(cell->image());
  // The smile is drawn in colour (a yellow face), not as a black outline.
  const auto& px = cell->image()->rgba();
  int coloured = 0;
  for (size_t i = 0; i + 3 < px.size(); i += 4) {
    if (px[i + 3] > 200 && px[i] > 180 && px[i + 1] > 120 && px[i + 2] < 100) ++coloured;
  }
  EXPECT_GT(coloured, 100);
}

}  // namespace
