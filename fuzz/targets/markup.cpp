// A description as the server may send it: parsed for markup, laid out, measured and drawn.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/targets/Support.h"
#include "fuzz/targets/Targets.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Utf16.h"
#include "platform/graphics/RecordingContext.h"
#include "platform/text/AttributedString.h"
#include "platform/text/TextLayout.h"
#include "src/richtext/CTTextDisplayView.h"
#include "src/richtext/CTTextEmojiUtil.h"
#include "src/richtext/CTTextRun.h"
#include "src/richtext/CTTextStyleModel.h"

int fuzz_markup(const uint8_t* data, size_t size) {
  fuzzing::ensurePlatform();
  // The first byte picks the width, so wrapping meets the spans at different places.
  const double width = size ? 40 + data[0] % 8 * 40 : 300;
  const std::string text(reinterpret_cast<const char*>(data), size);

  velmor::CTTextRun parser;
  text::AttributedString s(text, text::Attributes{});
  parser.runsWithAttString(s);

  auto style = velmor::CTTextStyleModel::rowStyle();
  // The parse the view reads gives the same runs with its shortcuts as the general way does.
  {
    struct Run {
      std::u16string text;
      gfx::Color color;
      bool underline;
      std::optional<text::Placeholder> placeholder;
      bool span;
      std::string identity, value;
      bool operator==(const Run&) const = default;
    };
    const auto* emojis = velmor::CTTextEmojiUtil::shareInstance().emojis().get();
    std::vector<Run> ways[2];
    for (int shortcuts = 0; shortcuts < 2; ++shortcuts) {
      velmor::CTTextRun::parseRunsOf(
          text, *style, emojis,
          [&](const velmor::CTTextRun::ParsedRun& r) {
            ways[shortcuts].push_back({std::u16string(r.text), r.color, r.underline, r.placeholder, r.span,
                                       std::string(r.identity), std::string(r.value)});
          },
          shortcuts != 0);
    }
    fuzzing::check(ways[0] == ways[1], "parsed runs are the same with and without the shortcuts");
  }
  // The view lays the parsed runs out through the run builder, whose shortcuts must place them as the
  // general layout does: every line and fragment, with a line limit or without.
  {
    thread_local text::RunBuilder builder;
    builder.clear();
    std::vector<text::LayoutRun> runs;
    const double kern = static_cast<float>(style->fontSpace);
    velmor::CTTextRun::parseRuns(
        text, *style, velmor::CTTextEmojiUtil::shareInstance().emojis().get(),
        [&](const velmor::CTTextRun::ParsedRun& run) {
          if (run.placeholder) {
            const text::Box box{run.placeholder->width, run.placeholder->ascent, run.placeholder->descent};
            builder.addBox(run.text, style->font, box);
            runs.push_back(text::LayoutRun::boxRun(box, style->font, base::toUtf8(run.text)));
          } else {
            builder.addText(run.text, style->font, kern);
            runs.push_back(text::LayoutRun::textRun(base::toUtf8(run.text), style->font, kern));
          }
        });
    for (size_t maxLines : {size_t{0}, size_t{2}}) {
      text::RunLayout got;
      builder.layout(got, {width, 0}, style->lineSpace, text::WrapMode::Grapheme, false, maxLines);
      const text::RunLayout want =
          text::layoutRuns(runs, {width, 0}, style->lineSpace, text::WrapMode::Grapheme, false, maxLines);
      fuzzing::check(got.lines.size() == want.lines.size() && got.fragments.size() == want.fragments.size(),
                     "run builder lays out the lines of the general layout");
      for (size_t i = 0; i < want.lines.size(); ++i) {
        const auto &g = got.lines[i], &w = want.lines[i];
        fuzzing::check(g.utf8 == w.utf8 && g.utf16 == w.utf16 && g.width == w.width && g.top == w.top &&
                           g.height == w.height && g.firstFragment == w.firstFragment &&
                           g.fragmentCount == w.fragmentCount,
                       "run builder's lines are the general layout's");
      }
      for (size_t i = 0; i < want.fragments.size(); ++i) {
        const auto &g = got.fragments[i], &w = want.fragments[i];
        fuzzing::check(g.run == w.run && g.line == w.line && g.utf8 == w.utf8 && g.utf16 == w.utf16 &&
                           g.x == w.x && g.width == w.width && g.isBox == w.isBox,
                       "run builder's fragments are the general layout's");
      }
    }
  }
  const double h = velmor::CTTextDisplayView::getRowHeightWithText(text, {width, 1e6}, *style);
  fuzzing::check(h >= 0 && h < 1e9, "row height within bounds");

  auto view = std::make_shared<velmor::CTTextDisplayView>(gfx::Rect(0, 0, width, h > 0 ? h : 20));
  view->setStyleModel(style);
  view->setText(text);
  gfx::RecordingContext ctx;
  view->drawRect(ctx, view->bounds());
  fuzzing::check(ctx.saveDepth() == 0, "drawing restores every save");
  // A touch goes through the span tables the draw built.
  view->touchesBegan({width / 2, 5});
  view->touchesEnded({width / 2, 5});
  // Whatever the view left on the loop (the height fit) runs now rather than piling up across inputs.
  view.reset();
  base::RunLoop::main().advance(1);
  return 0;
}
