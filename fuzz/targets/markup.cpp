// A description as the server may send it: parsed for markup, laid out, measured and drawn.
#include <memory>
#include <string>

#include "fuzz/targets/Support.h"
#include "fuzz/targets/Targets.h"
#include "platform/base/RunLoop.h"
#include "platform/graphics/RecordingContext.h"
#include "platform/text/AttributedString.h"
#include "src/richtext/CTTextDisplayView.h"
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
