// The renderer draws what a user would see: colours where views are, text where labels are, nothing
// where views are hidden, corners cut, transforms applied.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "platform/graphics/Image.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/RecordingContext.h"
#include "platform/ui/Control.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "shell/Renderer.h"
#include "support/Fixture.h"

namespace {

using gfx::Color;
using gfx::Rect;

bool near(Color a, Color b, double tol = 0.02) {
  return std::fabs(a.r - b.r) <= tol && std::fabs(a.g - b.g) <= tol && std::fabs(a.b - b.b) <= tol &&
         std::fabs(a.a - b.a) <= tol;
}

// Pixels in a rectangle (points) that differ from `background`.
int inkIn(const gfx::CairoContext& c, const Rect& r, Color background) {
  int n = 0;
  const double s = c.scale();
  for (int y = static_cast<int>(r.minY() * s); y < static_cast<int>(r.maxY() * s); ++y)
    for (int x = static_cast<int>(r.minX() * s); x < static_cast<int>(r.maxX() * s); ++x)
      if (!near(c.pixel(x, y), background, 0.1)) ++n;
  return n;
}

class RendererTest : public testsupport::PlatformTest {
 protected:
  const Color yellow = Color::rgb(244, 186, 11);
  const Color orange = Color::rgb(229, 144, 7);
};

TEST_F(RendererTest, HomeLikeScreenShowsBarButtonsTextAndCorners) {
  auto root = std::make_shared<ui::View>(Rect(0, 0, 375, 667));
  root->setBackgroundColor(Color::whiteColor());
  auto bar = std::make_shared<ui::View>(Rect(0, 0, 375, 64));
  bar->setBackgroundColor(yellow);
  root->addSubview(bar);
  auto hot = std::make_shared<ui::Button>(Rect(375 / 2.0 - 85, 32, 60, 23));
  hot->setTitle("热门");
  hot->setFont(text::Font::systemFont(16));
  hot->setCornerRadius(13);
  hot->setClipsToBounds(true);
  hot->setBackgroundColor(orange);
  bar->addSubview(hot);
  auto label = std::make_shared<ui::Label>(Rect(20, 100, 300, 30));
  label->setText("数据加载中 hello");
  root->addSubview(label);
  auto hiddenBox = std::make_shared<ui::View>(Rect(20, 200, 50, 50));
  hiddenBox->setBackgroundColor(Color::rgb(255, 0, 0));
  hiddenBox->setHidden(true);
  root->addSubview(hiddenBox);
  auto faint = std::make_shared<ui::View>(Rect(100, 200, 50, 50));
  faint->setBackgroundColor(Color::black());
  faint->setAlpha(0.5);
  root->addSubview(faint);

  auto canvas = shell::renderView(*root, 2);
  ASSERT_EQ(canvas->pixelWidth(), 750);
  ASSERT_EQ(canvas->pixelHeight(), 1334);
  EXPECT_TRUE(near(canvas->colorAt({10, 10}), yellow));
  // The pill: orange inside, its rounded corner shows the bar's yellow.
  EXPECT_TRUE(near(canvas->colorAt({hot->frame().x() + 4, hot->frame().midY()}), orange));
  EXPECT_TRUE(near(canvas->colorAt({hot->frame().x() + 0.5, hot->frame().y() + 0.5}), yellow));
  // White title text inside the pill, dark label text on white.
  EXPECT_GT(inkIn(*canvas, hot->frame().insetBy(4, 2), orange), 20);
  EXPECT_GT(inkIn(*canvas, label->frame(), Color::whiteColor()), 100);
  EXPECT_EQ(inkIn(*canvas, Rect(330, 100, 40, 30), Color::whiteColor()), 0);
  // Hidden draws nothing; half alpha blends.
  EXPECT_TRUE(near(canvas->colorAt({40, 220}), Color::whiteColor()));
  EXPECT_TRUE(near(canvas->colorAt({120, 220}), Color::white(0.5), 0.03));
}

TEST_F(RendererTest, TransformsClipsAndScrollOffsetsMoveWhatIsDrawn) {
  auto root = std::make_shared<ui::View>(Rect(0, 0, 200, 200));
  root->setBackgroundColor(Color::whiteColor());
  // A 100 x 20 bar turned a quarter: it stands 20 wide and 100 high around its centre.
  auto turned = std::make_shared<ui::View>(Rect(50, 90, 100, 20));
  turned->setBackgroundColor(Color::rgb(0, 0, 255));
  turned->setTransform(gfx::AffineTransform::rotation(M_PI / 2));
  root->addSubview(turned);
  // A clipping box whose bounds are scrolled by 30 points: its child at y 30 shows at the top.
  auto box = std::make_shared<ui::View>(Rect(0, 0, 40, 40));
  box->setClipsToBounds(true);
  box->setBounds(Rect(0, 30, 40, 40));
  auto child = std::make_shared<ui::View>(Rect(0, 30, 40, 10));
  child->setBackgroundColor(Color::rgb(0, 255, 0));
  box->addSubview(child);
  auto outside = std::make_shared<ui::View>(Rect(0, 80, 40, 10));  // beyond the box's clip
  outside->setBackgroundColor(Color::rgb(255, 0, 0));
  box->addSubview(outside);
  root->addSubview(box);

  auto c = shell::renderView(*root, 1);
  EXPECT_TRUE(near(c->colorAt({100, 60}), Color::rgb(0, 0, 255)));  // above the centre: turned
  EXPECT_TRUE(near(c->colorAt({60, 100}), Color::whiteColor()));    // where it was unturned
  EXPECT_TRUE(near(c->colorAt({20, 5}), Color::rgb(0, 255, 0)));
  EXPECT_TRUE(near(c->colorAt({20, 55}), Color::whiteColor()));
}

// A label that strikes its text through: it adds to what a label draws.
class StruckLabel : public ui::Label {
 public:
  using ui::Label::Label;
  void drawRect(gfx::DrawContext& c, const Rect& r) override {
    ui::Label::drawRect(c, r);
    c.strokeLine({0, bounds().midY()}, {bounds().width(), bounds().midY()}, Color::black(), 1);
  }
};

// Each view draws itself: the renderer knows no kind of view, so a widget of the app's own, even one
// built on a platform widget, shows what its drawRect draws, and the platform's widgets draw the same
// without the renderer.
TEST_F(RendererTest, EachViewDrawsWhatItsDrawRectDraws) {
  auto root = std::make_shared<ui::View>(Rect(0, 0, 200, 100));
  auto struck = std::make_shared<StruckLabel>(Rect(0, 0, 200, 30));
  struck->setText("划掉");
  root->addSubview(struck);
  auto button = std::make_shared<ui::Button>(Rect(0, 40, 200, 30));
  button->setTitle("确定");
  root->addSubview(button);

  gfx::RecordingContext drawn;
  shell::Renderer::draw(*root, drawn);
  EXPECT_EQ(drawn.texts(), (std::vector<std::string>{"划掉", "确定"}));
  ASSERT_EQ(drawn.commands(gfx::DrawCommand::Kind::StrokeLine).size(), 1u);

  gfx::RecordingContext alone;
  button->drawRect(alone, button->bounds());
  EXPECT_EQ(alone.texts(), std::vector<std::string>{"确定"});
}

TEST_F(RendererTest, ImageViewFitsItsContentMode) {
  // A 2 x 1 red picture in a 40 x 40 view: aspect fit leaves bands above and below.
  std::vector<uint8_t> px = {255, 0, 0, 255, 255, 0, 0, 255};
  auto img = std::make_shared<gfx::Image>(2, 1, px, 1.0);
  auto root = std::make_shared<ui::View>(Rect(0, 0, 40, 40));
  root->setBackgroundColor(Color::whiteColor());
  auto iv = std::make_shared<ui::ImageView>(img);
  iv->setFrame(Rect(0, 0, 40, 40));
  iv->setContentMode(ui::ContentMode::ScaleAspectFit);
  root->addSubview(iv);
  auto c = shell::renderView(*root, 1);
  EXPECT_TRUE(near(c->colorAt({20, 20}), Color::rgb(255, 0, 0)));
  EXPECT_TRUE(near(c->colorAt({20, 3}), Color::whiteColor()));
  iv->setContentMode(ui::ContentMode::ScaleToFill);
  c = shell::renderView(*root, 1);
  EXPECT_TRUE(near(c->colorAt({20, 3}), Color::rgb(255, 0, 0)));
}

TEST_F(RendererTest, PlaceholderScreenScreenshotHasItsBarAndBody) {
  auto [window, nav] = testsupport::openNavigationWindow(std::make_shared<ui::PlaceholderViewController>());
  nav->topViewController()->setTitle("设置");

  testsupport::TempDir dir;
  const auto file = dir.path() / "shot.png";
  ASSERT_TRUE(shell::writeScreenshot(file.string(), 2));
  auto img = gfx::loadImageFile(file.string());
  ASSERT_TRUE(img);
  EXPECT_EQ(img->pixelWidth(), 750);
  EXPECT_EQ(img->pixelHeight(), 1334);
  auto canvas = shell::renderView(*window, 2);
  EXPECT_TRUE(near(canvas->colorAt({10, 30}), Color::rgb(247, 247, 247)));
  EXPECT_TRUE(near(canvas->colorAt({10, 300}), Color::white(0.96)));
  EXPECT_GT(inkIn(*canvas, Rect(140, 20, 95, 44), Color::rgb(247, 247, 247)), 50);  // the title
}

}  // namespace
