/*
 * Tests for the drawing layer. They check where images land for each content mode, and that a
 * recording context captures each draw call with the transform, clip and alpha in force at that
 * moment. They also check a Cairo-backed raster context by reading pixels back, either by point
 * with colorAt or by device pixel with pixel. Most canvases use scale 2, so one point covers two
 * pixels each way. The cached-picture test compares whole surfaces byte for byte against a single
 * fresh paint.
 */
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/graphics/CairoContext.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/RecordingContext.h"
#include "platform/text/TextLayout.h"
#include "support/Fixture.h"

namespace {

using gfx::Color;
using gfx::ContentMode;
using gfx::DrawCommand;
using gfx::Rect;

// Each channel may differ by 0.02, about five steps of an 8-bit channel, so rounding from blending
// or premultiplication does not fail a check; `where` labels the failing sample.
void expectColor(Color actual, Color expected, const std::string& where) {
  EXPECT_NEAR(actual.r, expected.r, 0.02) << where;
  EXPECT_NEAR(actual.g, expected.g, 0.02) << where;
  EXPECT_NEAR(actual.b, expected.b, 0.02) << where;
  EXPECT_NEAR(actual.a, expected.a, 0.02) << where;
}

TEST(ImageRect, ContentModes) {
  gfx::Size img{20, 10};
  Rect box(0, 0, 40, 40);
  struct Case {
    ContentMode mode;
    Rect expected;
  };
  // The 20x10 image goes in a 40x40 box. Fit scales by min(2, 4) = 2, giving 40x20 centred at y
  // 10. Fill scales by max = 4, giving 80x40 at x (40-80)/2 = -20. Center keeps 20x10 at
  // ((40-20)/2, (40-10)/2) = (10, 15). Top and Left pin one edge and centre the other axis.
  for (auto c : {Case{ContentMode::ScaleToFill, Rect(0, 0, 40, 40)},
                 Case{ContentMode::ScaleAspectFit, Rect(0, 10, 40, 20)},
                 Case{ContentMode::ScaleAspectFill, Rect(-20, 0, 80, 40)},
                 Case{ContentMode::Center, Rect(10, 15, 20, 10)}, Case{ContentMode::Top, Rect(10, 0, 20, 10)},
                 Case{ContentMode::Left, Rect(0, 15, 20, 10)}}) {
    // Printing the mode as an int identifies which case failed.
    EXPECT_EQ(gfx::imageRect(img, box, c.mode), c.expected) << static_cast<int>(c.mode);
  }
}

TEST(RecordingContext, RecordsCommandsWithTheStateInForce) {
  gfx::RecordingContext ctx;
  ctx.save();
  ctx.translate(10, 20);
  ctx.clip(Rect(0, 0, 50, 50));
  ctx.setAlpha(0.5);
  ctx.fillRect(Rect(1, 2, 3, 4), Color::rgb(255, 0, 0));
  ctx.drawText("你好", text::Font::systemFont(13), Color::black(), {5, 15});
  ctx.restore();
  ctx.restore();  // unbalanced: ignored
  ctx.fillHighlight({Rect(0, 0, 10, 10), Rect(0, 10, 5, 10)}, 4, Color::white(0.9));
  gfx::Image img(2, 2, std::vector<uint8_t>(16, 255));
  img.setName("点赞");
  ctx.drawImage(img, Rect(0, 0, 22, 22), ContentMode::Center);

  // save, translate, clip, setAlpha and restore record nothing themselves, leaving fillRect,
  // drawText, fillHighlight and drawImage in that order.
  ASSERT_EQ(ctx.commands().size(), 4u);
  const DrawCommand& fill = ctx.commands()[0];
  EXPECT_EQ(fill.kind, DrawCommand::Kind::FillRect);
  EXPECT_EQ(fill.rect, Rect(1, 2, 3, 4));
  // The recorded transform maps local (1, 2) through translate(10, 20) to (11, 22).
  EXPECT_EQ(fill.toCanvas({1, 2}), (gfx::Point{11, 22}));
  // The clip was given in local coordinates after the translate and is stored offset into canvas
  // coordinates.
  EXPECT_EQ(fill.clip, Rect(10, 20, 50, 50));
  EXPECT_EQ(fill.alpha, 0.5);
  EXPECT_EQ(ctx.texts(), std::vector<std::string>{"你好"});
  EXPECT_EQ(ctx.commands()[1].from, (gfx::Point{5, 15}));
  // The highlight was recorded after the restores, so it carries default state: identity
  // transform, no clip and alpha 1.
  const DrawCommand& hl = ctx.commands()[2];
  EXPECT_TRUE(hl.transform.isIdentity());
  EXPECT_FALSE(hl.clip);
  EXPECT_EQ(hl.alpha, 1);
  EXPECT_EQ(hl.rects.size(), 2u);
  ASSERT_EQ(ctx.commands(DrawCommand::Kind::DrawImage).size(), 1u);
  EXPECT_EQ(ctx.commands(DrawCommand::Kind::DrawImage)[0]->imageName, "点赞");
  // A depth of zero shows the extra restore did not underflow the state stack.
  EXPECT_EQ(ctx.saveDepth(), 0u);
}

TEST(CairoContext, FillsClipsAndBlends) {
  // 20x10 points at scale 2 gives a 40x20 pixel canvas.
  gfx::CairoContext ctx(20, 10, 2);
  EXPECT_EQ(ctx.pixelWidth(), 40);
  EXPECT_EQ(ctx.pixelHeight(), 20);
  ctx.fillRect(Rect(0, 0, 10, 10), Color::rgb(255, 0, 0));
  ctx.save();
  ctx.translate(10, 0);
  ctx.clip(Rect(0, 0, 5, 10));
  ctx.setAlpha(0.5);
  ctx.fillRect(Rect(0, 0, 10, 10), Color::rgb(0, 0, 255));
  ctx.restore();

  expectColor(ctx.colorAt({5, 5}), Color::rgb(255, 0, 0), "red square");
  // The blue fill spans points 10 to 20, but the translated clip keeps only 10 to 15. At alpha 0.5
  // over a clear canvas it reads back as blue with alpha 0.5.
  expectColor(ctx.colorAt({12, 5}), Color{0, 0, 1, 0.5}, "half-transparent blue");
  // Point 17 lies past the clip's right edge at 15, so nothing was painted there.
  expectColor(ctx.colorAt({17, 5}), Color::clear(), "clipped away");
  expectColor(ctx.pixel(-1, 0), Color::clear(), "outside");
  // restore brings the alpha set inside the save back to 1.
  EXPECT_EQ(ctx.alpha(), 1);
}

TEST(CairoContext, FlatteningTransformHidesOnlyUntilRestore) {
  gfx::CairoContext ctx(10, 10, 1);
  ctx.save();
  // A zero scale flattens everything to nothing; the test requires that the fill under it paints
  // nothing and that drawing after restore still works.
  ctx.concat(gfx::AffineTransform::scale(0, 0));
  ctx.fillRect(Rect(0, 0, 10, 10), Color::black());
  ctx.restore();
  expectColor(ctx.colorAt({5, 5}), Color::clear(), "nothing under a flat transform");
  ctx.fillRect(Rect(0, 0, 10, 10), Color::rgb(0, 255, 0));
  expectColor(ctx.colorAt({5, 5}), Color::rgb(0, 255, 0), "drawing goes on");
}

// Columns of the canvas that hold any ink.
std::pair<int, int> inkColumns(const gfx::CairoContext& ctx) {
  // Scans column by column and moves to the next column at the first pixel with alpha above 0.3.
  // It returns (-1, -1) when no column has ink.
  int first = -1, last = -1;
  for (int x = 0; x < ctx.pixelWidth(); ++x)
    for (int y = 0; y < ctx.pixelHeight(); ++y)
      if (ctx.pixel(x, y).a > 0.3) {
        if (first < 0) first = x;
        last = x;
        break;
      }
  return {first, last};
}

TEST(CairoContext, DrawnTextSpansItsMeasuredWidth) {
  text::Font f = text::Font::systemFont(15);
  for (std::string s : {"HHHHHHHH", "中文中文"}) {
    double w = text::measureWidth(s, f);
    // Scale 1 makes pixel columns equal points; the extra 10 points leave room for the start
    // offset of 5.
    gfx::CairoContext ctx(w + 10, 30, 1);
    ctx.drawText(s, f, Color::black(), {5, 20});
    auto [first, last] = inkColumns(ctx);
    ASSERT_GE(first, 0) << s;
    // Three pixels of slack allow for glyph side bearings and antialiasing.
    EXPECT_NEAR(first, 5, 3) << s;
    EXPECT_NEAR(last, 5 + w, 3) << s;
  }
}

TEST(CairoContext, DrawsImagesAndWritesPng) {
  std::vector<uint8_t> px;
  for (int i = 0; i < 4; ++i) px.insert(px.end(), {0, 0, 255, 255});
  // 2x2 pixels at scale 2 is a 1x1-point image. Center places it at (10-1)/2 = 4.5, so it covers
  // points 4.5 to 5.5.
  gfx::Image blue(2, 2, px, 2);
  gfx::CairoContext ctx(10, 10, 2);
  ctx.drawImage(blue, Rect(0, 0, 10, 10), ContentMode::Center);
  expectColor(ctx.colorAt({5, 5}), Color::rgb(0, 0, 255), "centre of the image");
  expectColor(ctx.colorAt({1, 1}), Color::clear(), "outside the 1x1-point image");

  testsupport::TempDir dir;
  std::string path = (dir.path() / "out.png").string();
  ASSERT_TRUE(ctx.writePng(path));
  auto back = gfx::loadImageFile(path);
  ASSERT_TRUE(back);
  // The file holds the 20 pixels of a 10-point canvas at scale 2, and its pixels match toImage's.
  EXPECT_EQ(back->pixelWidth(), 20);
  EXPECT_EQ(back->rgba(), ctx.toImage()->rgba());
}

// A picture of display pixels is painted as the same picture in RGBA is, scaled and translucent alike,
// whether drawn once or kept for frame after frame.
TEST(CairoContext, DisplayPixelsDrawAsTheirRgba) {
  std::vector<uint8_t> px;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      px.insert(px.end(), {static_cast<uint8_t>(x * 30), static_cast<uint8_t>(y * 30), 90,
                           static_cast<uint8_t>(x < 4 ? 255 : 100)});
  // The right half (x >= 4) has alpha 100, so translucent blending is covered as well as opaque.
  auto rgba = std::make_shared<gfx::Image>(8, 8, px, 1);
  auto display = gfx::decodeForDisplay(*gfx::encodePng(*rgba));
  ASSERT_TRUE(display && display->hasDisplayPixels());
  // The rects cover an exact fit, a larger box of another aspect with a fractional origin, and a
  // smaller box.
  for (const Rect r : {Rect(0, 0, 8, 8), Rect(1, 2, 13, 5), Rect(0, 0, 3, 3)}) {
    gfx::CairoContext a(16, 16, 2), b(16, 16, 2), c(16, 16, 2);
    a.drawImage(*rgba, r, ContentMode::ScaleAspectFill);
    b.drawImage(*display, r, ContentMode::ScaleAspectFill);
    c.drawCachedImage(display, r, ContentMode::ScaleAspectFill);
    // Samples every third pixel of the 32x32 pixel canvas, which is 16 points at scale 2.
    for (int y = 0; y < 32; y += 3)
      for (int x = 0; x < 32; x += 3) {
        const std::string at =
            std::to_string(x) + "," + std::to_string(y) + " in " + std::to_string(r.width());
        expectColor(b.pixel(x, y), a.pixel(x, y), at);
        expectColor(c.pixel(x, y), a.pixel(x, y), at);
      }
  }
}

// A picture shown frame after frame through a scale or a part-pixel offset is copied from what was
// filtered for its place once it is seen there again: every pixel stays what painting it afresh gives,
// under rounded and plain clips, translucent, and for a picture shown in two places at once.
TEST(CairoContext, APictureKeptForItsPlaceDrawsTheSamePixelsAsPaintedAfresh) {
  // Every fifth column is translucent (alpha 120). At scale 2, 47x31 pixels is 23.5x15.5 points.
  auto picture = [](int w, int h) {
    std::vector<uint8_t> px;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        px.insert(px.end(), {static_cast<uint8_t>(x * 37 + y * y), static_cast<uint8_t>(y * 53 + x * x),
                             static_cast<uint8_t>(x * y * 7), static_cast<uint8_t>(x % 5 ? 255 : 120)});
    return std::make_shared<gfx::Image>(w, h, px, 2);
  };
  struct Case {
    Rect at;
    ContentMode mode;
    double clipRadius;
    double alpha;
  };
  // Fractional origins and sizes force filtered, part-pixel drawing in every case.
  const Case cases[] = {
      {Rect(3.25, 5.75, 60.5, 41.3), ContentMode::ScaleAspectFill, 6, 1},
      {Rect(10.1, 2.2, 33, 70.9), ContentMode::ScaleToFill, 0, 1},
      {Rect(0.5, 0.25, 80, 50), ContentMode::ScaleAspectFit, 3, 0.6},
      {Rect(20, 30.5, 18, 18), ContentMode::ScaleToFill, 9, 1},  // a round avatar, squeezed
  };
  // Clearing first keeps frames from piling up. The clip is grown by one point on each side and
  // rounded by clipRadius. The optional second place is drawn after restore, so it has full alpha
  // and no clip.
  auto frame = [](gfx::CairoContext& c, const gfx::ImageRef& image, const Case& k, const Rect& second) {
    c.clear(Color::rgb(240, 240, 240));
    c.save();
    c.setAlpha(k.alpha);
    c.clip(k.at.insetBy(-1, -1), k.clipRadius);
    c.drawCachedImage(image, k.at, k.mode);
    c.restore();
    if (!second.isEmpty()) c.drawCachedImage(image, second, k.mode);
  };
  // Flushing puts pending drawing into memory. stride times height covers the whole buffer
  // including row padding; both canvases share one size and scale, so the strides match.
  auto same = [](const gfx::CairoContext& a, const gfx::CairoContext& b) {
    cairo_surface_flush(a.surface());
    cairo_surface_flush(b.surface());
    const size_t n = static_cast<size_t>(cairo_image_surface_get_stride(a.surface())) * a.pixelHeight();
    return std::memcmp(cairo_image_surface_get_data(a.surface()), cairo_image_surface_get_data(b.surface()), n) == 0;
  };
  // The empty rect runs each case with one place only.
  for (const Rect second : {Rect(), Rect(50.25, 60.5, 27.3, 19)}) {
    for (const Case& k : cases) {
      const std::string what = std::to_string(k.at.x()) + (second.isEmpty() ? "" : " and a second place");
      auto kept = picture(47, 31);
      gfx::CairoContext shown(100, 90, 2);
      for (int i = 0; i < 3; ++i) frame(shown, kept, k, second);  // the last frames copy
      auto afresh = picture(47, 31);  // the same pixels, never seen before
      gfx::CairoContext once(100, 90, 2);
      frame(once, afresh, k, second);
      EXPECT_TRUE(same(shown, once)) << what;
      // Moved by a part of a pixel: painted afresh for its new place, never the old copy.
      Case moved = k;
      // 0.3 point is 0.6 pixel at scale 2: a part-pixel move.
      moved.at.origin.y += 0.3;
      auto other = picture(47, 31);
      gfx::CairoContext movedOnce(100, 90, 2);
      frame(movedOnce, other, moved, second);
      // The same kept picture, seen three frames at its old place, is now drawn at the new one.
      frame(shown, kept, moved, second);
      EXPECT_TRUE(same(shown, movedOnce)) << what << " moved";
    }
  }
}

TEST(CairoContext, BadSizesGiveAnEmptyCanvas) {
  // A negative width and a NaN height give a zero-pixel canvas. Drawing on it does nothing, pixel
  // reads come back clear, and there is no PNG data.
  gfx::CairoContext none(-5, NAN, 2);
  EXPECT_EQ(none.pixelWidth(), 0);
  none.fillRect(Rect(0, 0, 10, 10), Color::black());
  none.drawText("abc", text::Font::systemFont(12), Color::black(), {0, 10});
  expectColor(none.pixel(0, 0), Color::clear(), "empty");
  EXPECT_TRUE(none.pngData().has_value() == false);
}

}  // namespace
