#include "src/app/SceneStandIn.h"

#include "platform/ui/Storyboard.h"

namespace velmor {

namespace {
// Rows start below a 64-point bar with a 12-point gap, so the third row's top is at 76+2*28=132.
constexpr double kTop = 64 + 12;
constexpr double kSide = 15;
constexpr double kRowHeight = 28;
}  // namespace

void SceneStandIn::viewDidLoad() {
  PlaceholderViewController::viewDidLoad();
  showValues();
}

void SceneStandIn::setValue(const std::string& key, const base::Value& v) {
  PlaceholderViewController::setValue(key, v);
  // Before load there is no view to draw into; viewDidLoad then shows every value set so far.
  if (isViewLoaded()) showValues();
}

void SceneStandIn::showValues() {
  // The old labels are removed first, so a changed value never leaves a duplicate row behind.
  for (auto& row : rows_) row->removeFromSuperview();
  rows_.clear();
  const double width = view()->bounds().width() - 2 * kSide;
  double y = kTop;
  for (const auto& [key, value] : values()) {
    auto row = std::make_shared<ui::Label>(gfx::Rect(kSide, y, width, kRowHeight));
    row->setText(key + ": " + value.description());
    row->setFont(text::Font::systemFont(15));
    row->setTextColor(gfx::Color::rgb(51, 51, 51));
    view()->addSubview(row);
    rows_.push_back(std::move(row));
    y += kRowHeight;
  }
}

void registerSceneStandIns() {
  for (const auto& [storyboard, identifier] : ui::Storyboard::declaredScenes()) {
    if (ui::Storyboard::hasScene(storyboard, identifier)) continue;
    ui::Storyboard::registerScene(storyboard, identifier, [] { return std::make_shared<SceneStandIn>(); });
  }
}

}  // namespace velmor
