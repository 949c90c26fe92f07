// The emoji keyboard in the desktop window: the keyboard host follows the first responder, touches
// on it reach the delete key and the grid (live touches: preview, slide, pick; a drag scrolls), the
// input method's composition stays out of the text until it is committed once, and a screenshot of
// the comment bar over the keyboard shows colour glyphs, the selected section and the delete key.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/base/NotificationCenter.h"
#include "platform/ui/Responder.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "shell/KeyboardHost.h"
#include "shell/Renderer.h"
#include "shell/TextInputEvents.h"
#include "platform/ui/TouchDispatcher.h"
#include "src/richtext/STEmojiKeyboard.h"
#include "src/richtext/STEmojiView.h"
#include "src/richtext/STInputBar.h"
#include "support/Fixture.h"

namespace {

using gfx::Color;
using gfx::Point;
using gfx::Rect;

// Fixture with a plain key window for the app's views and a keyboard host whose own window appears
// only while an input holds the keyboard; `router` is left empty here and set by the tests that
// send raw touches.
class KeyboardWindowTest : public testsupport::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    window = std::make_shared<ui::Window>(ui::Application::shared().screenBounds());
    window->makeKeyAndVisible();
    host = std::make_unique<shell::KeyboardHost>();
  }
  void TearDown() override {
    // The router is released before the host because `KeyboardTouchTest` builds it on the host's
    // window.
    router.reset();
    host.reset();
    PlatformTest::TearDown();
  }
  // A point of a view inside the keyboard host, in the host window's coordinates.
  Point inHost(const ui::View& v, Point local) const {
    return v.convertPointToView(local, host->window().get());
  }
  std::shared_ptr<ui::Window> window;
  std::unique_ptr<shell::KeyboardHost> host;
  std::unique_ptr<ui::TouchDispatcher> router;
};

TEST_F(KeyboardWindowTest, HostHoldsTheInputViewOrAPanelWithTheAccessoryOnTopAndGoesOnResign) {
  auto field = std::make_shared<ui::TextField>(Rect(10, 100, 300, 40));
  window->addSubview(field);
  // With no first responder, `update` reports no change and the host has no window.
  EXPECT_FALSE(host->update());
  EXPECT_FALSE(host->window());

  ASSERT_TRUE(field->becomeFirstResponder());
  EXPECT_TRUE(host->update());
  ASSERT_TRUE(host->window());
  // A plain field gets the default 216-point keyboard, so the host window sits at the bottom of
  // the 667-point screen, from y 451 down.
  EXPECT_EQ(host->window()->frame(), Rect(0, 667 - 216, 375, 216));
  ASSERT_EQ(host->window()->subviews().size(), 1u);
  EXPECT_EQ(host->window()->subviews()[0]->frame(), Rect(0, 0, 375, 216));
  EXPECT_FALSE(host->update());  // nothing changed
  // `contains` takes screen points: y 500 lies inside the band starting at 451, and y 400 lies
  // above it.
  EXPECT_TRUE(host->contains({100, 500}));
  EXPECT_FALSE(host->contains({100, 400}));

  auto accessory = std::make_shared<ui::View>(Rect(0, 0, 375, 44));
  auto keyboard = velmor::STEmojiKeyboard::make(gfx::Size{40, 38});
  field->setInputAccessoryView(accessory);
  keyboard->setTextView(field);
  field->reloadInputViews();
  EXPECT_TRUE(host->update());
  // An accessory view stacks on top of the input view: 262 for the emoji keyboard plus 44 gives a
  // 306-point window starting at y 361.
  EXPECT_EQ(host->window()->frame(), Rect(0, 667 - 262 - 44, 375, 262 + 44));
  ASSERT_EQ(host->window()->subviews().size(), 2u);
  // The keyboard is added before the accessory and pushed down by the accessory's 44-point height.
  EXPECT_EQ(host->window()->subviews()[0], keyboard);
  EXPECT_EQ(host->window()->subviews()[1], accessory);
  EXPECT_EQ(keyboard->frame().y(), 44);
  EXPECT_EQ(keyboard->window(), host->window().get());

  // Giving up the keyboard empties the host, so neither view is left in a window or under a
  // superview.
  field->resignFirstResponder();
  EXPECT_TRUE(host->update());
  EXPECT_FALSE(host->window());
  EXPECT_FALSE(keyboard->window());
  EXPECT_FALSE(accessory->superview());
}

TEST_F(KeyboardWindowTest, TappingTheBarBringsEitherKeyboardAndTheBarRidesOnIt) {
  auto bar = velmor::STInputBar::inputBar();
  // The bar's centre is 25 points above the bottom, so the tap at y 642 lands on its middle.
  bar->setCenter({375 / 2.0, 667 - 25});
  bar->setFitWhenKeyboardShowOrHide(true);
  window->addSubview(bar);
  router = std::make_unique<ui::TouchDispatcher>(window);
  router->touchBegan({200, 642});
  router->touchEnded({200, 642});
  ASSERT_TRUE(bar->textView()->isFirstResponder());
  EXPECT_TRUE(host->update());
  // With `setFitWhenKeyboardShowOrHide`, the bar's bottom edge follows the top of whichever
  // keyboard is shown.
  EXPECT_EQ(bar->frame().maxY(), host->window()->frame().y());
  EXPECT_EQ(host->window()->frame().height(), 216);

  // A `nullptr` target converts into the screen window, where this router delivers its touches.
  const Point button = bar->keyboardTypeButton()->convertPointToView({25, 15}, nullptr);
  router->touchBegan(button);
  router->touchEnded(button);
  EXPECT_TRUE(host->update());
  EXPECT_EQ(host->window()->subviews()[0], bar->keyboard());
  EXPECT_EQ(bar->frame().maxY(), host->window()->frame().y());
  EXPECT_EQ(host->window()->frame().height(), 262);
}

// Fixture with an emoji keyboard already up for an eight-character text view and a router on the
// host's window, so every touch here is in host coordinates.
class KeyboardTouchTest : public KeyboardWindowTest {
 protected:
  void SetUp() override {
    KeyboardWindowTest::SetUp();
    textView = std::make_shared<ui::TextView>(Rect(10, 100, 300, 60));
    window->addSubview(textView);
    textView->setText("abcdefgh");
    keyboard = velmor::STEmojiKeyboard::make(gfx::Size{40, 38});
    keyboard->setTextView(textView);
    ASSERT_TRUE(textView->becomeFirstResponder());
    ASSERT_TRUE(host->update());
    router = std::make_unique<ui::TouchDispatcher>(host->window());
  }
  // Centre of one grid cell: each column is 40 points wide plus padding `p`, and each row is 38
  // points high below a 25-point top. With `p` = 5, column 1 and row 2 of section 0 give x 5 + 45
  // + 20 = 70 and y 25 + 76 + 19 = 120, if that section starts at x 0.
  Point emoji(size_t section, int column, int row) {
    auto& grid = *keyboard->emojiPageView();
    const double p = grid.horizontalPadding();
    const Point local{grid.sectionViews()[section]->frame().x() + p + column * (40 + p) + 20,
                      25 + row * 38 + 19.0};
    return inHost(grid, local);
  }
  std::shared_ptr<ui::TextView> textView;
  std::shared_ptr<velmor::STEmojiKeyboard> keyboard;
};

TEST_F(KeyboardTouchTest, HeldDeleteRepeatsAndStopsWhenTheFingerSlidesOffOrLifts) {
  auto& key = *keyboard->toolBar()->deleteButton();
  const Point p = inHost(key, {12, 12});
  // Pressing deletes one character at once, and holding repeats it: three more go within half a
  // second.
  router->touchBegan(p);
  EXPECT_EQ(textView->text(), "abcdefg");
  advance(0.5);
  EXPECT_EQ(textView->text(), "abcd");
  // Sliding 60 points up leaves the key, and the repeat stops even though the finger stays down.
  router->touchMoved({p.x, p.y - 60});  // off the key
  advance(1);
  EXPECT_EQ(textView->text(), "abcd");
  router->touchEnded({p.x, p.y - 60});

  // A 0.3-second hold removes two characters, the first on the press and one repeat, and lifting
  // stops it.
  router->touchBegan(p);
  advance(0.3);
  router->touchEnded(p);
  advance(1);
  EXPECT_EQ(textView->text(), "ab");
}

TEST_F(KeyboardTouchTest, RestPreviewsSlidePicksQuickTapPicksDragScrolls) {
  textView->setText("");
  auto& grid = *keyboard->emojiPageView();
  // The expected indices fit `column × 5 + row`: (1, 2) gives 7 and (0, 1) gives 1.
  const auto& people = keyboard->emojiData()[0].emojis;

  router->touchBegan(emoji(0, 0, 0));
  // Only a touch that rests past the dispatcher's live delay counts as touching the grid. The
  // preview shows a moment later.
  advance(ui::TouchDispatcher::kLiveDelay);
  EXPECT_TRUE(grid.isTouching());
  advance(0.01);
  ASSERT_FALSE(grid.emojiPreview()->isHidden());
  EXPECT_EQ(grid.emojiPreview()->emoji(), people[0]);
  router->touchMoved(emoji(0, 1, 2));
  EXPECT_EQ(grid.emojiPreview()->emoji(), people[7]);
  // While previewing, a slide moves the preview to the new cell and doesn't scroll the page.
  EXPECT_EQ(grid.contentOffset().x, 0);
  router->touchEnded(emoji(0, 1, 2));
  EXPECT_EQ(textView->text(), people[7]);
  EXPECT_TRUE(grid.emojiPreview()->isHidden());

  // A quick tap picks at once, with no preview.
  router->touchBegan(emoji(0, 0, 1));
  router->touchEnded(emoji(0, 0, 1));
  EXPECT_EQ(textView->text(), people[7] + people[1]);

  const Point from = emoji(0, 3, 1);
  router->touchBegan(from);
  // Ten 15-point moves at 60 Hz make a fast 150-point drag left. The two seconds afterwards let
  // the scroll settle, and nothing is inserted.
  for (int i = 1; i <= 10; ++i) {
    advance(1.0 / 60);
    router->touchMoved({from.x - 15 * i, from.y});
  }
  router->touchEnded({from.x - 150, from.y});
  advance(2);
  EXPECT_GT(grid.contentOffset().x, 100);
  EXPECT_EQ(textView->text(), people[7] + people[1]);
}

#ifdef VELMOR_HAVE_SDL2

// The event is zeroed first, and at most size − 1 bytes are copied, so the text always ends in a
// zero byte.
SDL_Event editing(const char* text) {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = SDL_TEXTEDITING;
  std::strncpy(e.edit.text, text, sizeof e.edit.text - 1);
  // The length is the byte count of the UTF-8 text.
  e.edit.length = static_cast<Sint32>(std::strlen(text));
  return e;
}
SDL_Event committed(const char* text) {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = SDL_TEXTINPUT;
  std::strncpy(e.text.text, text, sizeof e.text.text - 1);
  return e;
}
SDL_Event key(SDL_Keycode k) {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = k;
  return e;
}

// Counts how often the field asks its delegate before an edit. This shows whether composing text
// ever went through the edit path.
class FieldLog : public ui::TextFieldDelegate {
 public:
  int asks = 0;
  bool shouldChangeCharactersInRange(ui::TextField&, text::Range, const std::string&) override {
    ++asks;
    return true;
  }
};

TEST_F(KeyboardWindowTest, CompositionIsMarkedTextUntilItIsCommittedOnce) {
  auto field = std::make_shared<ui::TextField>(Rect(10, 100, 300, 40));
  auto log = std::make_shared<FieldLog>();
  field->setDelegate(log);
  window->addSubview(field);
  field->setText("我在");
  ASSERT_TRUE(field->becomeFirstResponder());
  int notes = 0;
  auto& center = base::NotificationCenter::defaultCenter();
  base::ObserverToken token(
      center, center.addObserver(ui::kTextFieldTextDidChange, nullptr, [&](auto&) { ++notes; }));
  shell::TextInputEvents typing;
  const auto caretBefore = shell::caretRect(*window);
  ASSERT_TRUE(caretBefore);

  EXPECT_TRUE(typing.handle(editing("zhong")));
  EXPECT_EQ(field->markedText(), "zhong");
  EXPECT_EQ(field->text(), "我在");
  // The marked text counts for the caret, so the input method's candidate window moves along with
  // the composition.
  EXPECT_GT(shell::caretRect(*window)->x(), caretBefore->x() + 20);  // the candidate window follows
  // During a composition, backspace and return belong to the input method. They are handled
  // without touching the field's text, its notification or its delegate.
  EXPECT_TRUE(typing.handle(key(SDLK_BACKSPACE)));                   // the input method's key
  EXPECT_TRUE(typing.handle(editing("zhon")));
  EXPECT_TRUE(typing.handle(key(SDLK_RETURN)));
  EXPECT_EQ(field->text(), "我在");
  EXPECT_EQ(notes, 0);
  EXPECT_EQ(log->asks, 0);

  // One commit inserts the text once, clears the marked text, and notifies and asks exactly once.
  EXPECT_TRUE(typing.handle(committed("中")));
  EXPECT_EQ(field->text(), "我在中");
  EXPECT_EQ(field->markedText(), "");
  EXPECT_EQ(notes, 1);
  EXPECT_EQ(log->asks, 1);
  typing.handle(editing(""));  // the input method closes its composition
  EXPECT_EQ(field->text(), "我在中");

  // Backspace with no composition removes the whole last character, "中", not just one of its UTF-8
  // bytes.
  EXPECT_TRUE(typing.handle(key(SDLK_BACKSPACE)));  // no composition: an ordinary delete
  EXPECT_EQ(field->text(), "我在");
  // Escape has no handling here, so it reports false.
  EXPECT_FALSE(typing.handle(key(SDLK_ESCAPE)));

  // A composition left behind when the field gives up the keyboard is dropped.
  typing.handle(editing("wen"));
  field->resignFirstResponder();
  // `sync` drops the composition once the field has given up the keyboard. A later commit is then
  // refused, since no input has the keyboard.
  typing.sync();
  EXPECT_EQ(field->markedText(), "");
  EXPECT_FALSE(typing.handle(committed("文")));
  EXPECT_EQ(field->text(), "我在");
}

#endif

// An opaque pixel counts as colourful only if its channels spread by more than 0.4, so white,
// black and greys never count.
bool colourful(Color c) {
  return c.a > 0.9 && std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) > 0.4;
}

TEST_F(KeyboardWindowTest, ScreenshotShowsTheBarOverTheEmojiKeyboard) {
  auto bar = velmor::STInputBar::inputBar();
  bar->setCenter({375 / 2.0, 667 - 25});
  bar->setFitWhenKeyboardShowOrHide(true);
  bar->setPlaceHolder("我来说两句");
  window->addSubview(bar);
  ASSERT_TRUE(touch().tap(bar->keyboardTypeButton()));  // the emoji keyboard comes up
  // The inserted emoji gives the bar content, which is why its send button is checked as enabled
  // at the end.
  bar->keyboard()->insertEmoji("😄");
  ASSERT_TRUE(host->update());
  EXPECT_EQ(bar->frame().maxY(), host->window()->frame().y());
  testsupport::EventGenerator onKeyboard(host->window());
  ASSERT_TRUE(onKeyboard.tap(bar->keyboard()->toolBar()->sectionButton(1)));
  // Waits up to 20 seconds until no emoji images are still pending, then lets the section switch
  // finish.
  ASSERT_TRUE(loop().runUntil([] { return velmor::STEmojiView::pendingImages() == 0; }, 20));
  advance(1);

  auto canvas = shell::renderView(*window, 2);
  // The host's keyboard window is drawn over the canvas of the main window, at its own place on
  // screen.
  host->draw(*canvas);
  const auto dir = std::filesystem::path(testing::TempDir());
  canvas->writePng((dir / "emoji-keyboard.png").string());

  const Rect kb = host->window()->frame();
  int colour = 0;
  // Samples every second point in a band from 30 to 225 points below the keyboard's top.
  for (double y = kb.y() + 30; y < kb.y() + 225; y += 2)
    for (double x = 0; x < 375; x += 2) colour += colourful(canvas->colorAt({x, y}));
  EXPECT_GT(colour, 500);  // colour glyphs fill the grid
  // The selected section's plate, the delete key's picture.
  const auto* selected = bar->keyboard()->toolBar()->sectionButton(1);
  // This button lives in the host window, so `nullptr` gives host-window coordinates, and `kb.y()`
  // is added below to reach screen pixels.
  const Point sc = selected->convertPointToView({selected->bounds().width() / 2, 15}, nullptr);
  int plate = 0;
  for (double x = sc.x - 25; x < sc.x + 25; x += 1)
    plate += canvas->colorAt({x, kb.y() + sc.y - 8}).b > canvas->colorAt({x, kb.y() + sc.y - 8}).g + 0.1;
  EXPECT_GT(plate, 20);
  const auto* del = bar->keyboard()->toolBar()->deleteButton();
  const Point dp = del->convertPointToView({0, 0}, nullptr);
  int ink = 0;
  for (double y = 0; y < 25; y += 1)
    for (double x = 0; x < 25; x += 1) {
      const Color c = canvas->colorAt({dp.x + x, kb.y() + dp.y + y});
      // Dark pixels in the key's top-left 25 by 25 points stand for the delete picture.
      ink += c.r < 0.4 && c.g < 0.4 && c.b < 0.4;
    }
  EXPECT_GT(ink, 20);
  // The bar: the text it holds, the send button live.
  EXPECT_TRUE(bar->sendButton()->isEnabled());
}

}  // namespace
