/*
 * Keeps the row count and selection of each wheel, read from the data source lazily by
 * ensureLoaded on first use, and rebuilds all wheel views from scratch after any change. Each
 * wheel is a clipped column showing up to two rows on either side of its selection and a two-line
 * band, with row views from the delegate or a default label. A touch picks its wheel by x in
 * touchBegan. A drag then turns that wheel row by row through selectRow, and the delegate hears
 * the final row when the touch ends. A tap off the middle row and the desktop wheel both go
 * through spinTo, which tells the delegate at once.
 */
#include "platform/ui/Picker.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {
// Rows drawn on each side of the selection.
constexpr int kRowsAround = 2;
constexpr double kBandLine = 0.5;
const Color kBandColor = Color::rgb(200, 200, 200);
}  // namespace

// Shares the picker's width equally, dividing by at least 1 so an empty picker never divides by
// zero; 320 points over 3 wheels gives about 106.7 each.
double PickerViewDelegate::widthForComponent(PickerView& p, int) {
  int n = std::max(1, p.numberOfComponents());
  return p.bounds().width() / n;
}

PickerView::PickerView() : PickerView(Rect(0, 0, 320, 216)) {}

PickerView::PickerView(const Rect& frame) : View(frame) {
  setClipsToBounds(true);
}

void PickerView::setDataSource(std::weak_ptr<PickerViewDataSource> ds) {
  dataSource_ = std::move(ds);
  // A new data source only marks the counts stale; they reload on the next query.
  loaded_ = false;
}

void PickerView::setDelegate(std::weak_ptr<PickerViewDelegate> d) {
  delegate_ = std::move(d);
  // A new delegate can change titles, views and sizes, so the wheels are rebuilt at once, but only
  // when the counts are already loaded.
  if (loaded_) rebuildViews();
}

void PickerView::ensureLoaded() {
  if (!loaded_) reloadAllComponents();
}

// Keeps a selection between 0 and rows - 1, and -1 for an empty wheel: selection 7 in a wheel
// reloaded to 5 rows becomes 4, and -1 in a wheel that gains rows becomes 0.
void PickerView::clampSelection(int c) {
  auto i = static_cast<size_t>(c);
  if (rows_[i] <= 0) {
    selected_[i] = -1;
  } else {
    selected_[i] = std::clamp(selected_[i], 0, rows_[i] - 1);
  }
}

void PickerView::reloadAllComponents() {
  // Set first, because the calls below can come back through accessors that call ensureLoaded,
  // such as the default widthForComponent calling numberOfComponents; with the flag still false,
  // they would start the reload again.
  loaded_ = true;
  auto ds = dataSource();
  int n = ds ? std::max(0, ds->numberOfComponentsInPickerView(*this)) : 0;
  rows_.assign(static_cast<size_t>(n), 0);
  // resize keeps the selections of wheels that still exist and starts new wheels at 0, while the
  // row counts are reset in full.
  selected_.resize(static_cast<size_t>(n), 0);
  for (int c = 0; c < n; ++c) {
    rows_[static_cast<size_t>(c)] = std::max(0, ds->numberOfRowsInComponent(*this, c));
    clampSelection(c);
  }
  rebuildViews();
}

void PickerView::reloadComponent(int c) {
  ensureLoaded();
  if (c < 0 || static_cast<size_t>(c) >= rows_.size()) return;
  auto ds = dataSource();
  rows_[static_cast<size_t>(c)] = ds ? std::max(0, ds->numberOfRowsInComponent(*this, c)) : 0;
  clampSelection(c);
  rebuildViews();
}

int PickerView::numberOfComponents() {
  ensureLoaded();
  return static_cast<int>(rows_.size());
}

int PickerView::numberOfRowsInComponent(int c) {
  ensureLoaded();
  if (c < 0 || static_cast<size_t>(c) >= rows_.size()) return 0;
  return rows_[static_cast<size_t>(c)];
}

int PickerView::selectedRowInComponent(int c) {
  ensureLoaded();
  if (c < 0 || static_cast<size_t>(c) >= selected_.size()) return -1;
  return selected_[static_cast<size_t>(c)];
}

void PickerView::selectRow(int row, int c, bool) {
  ensureLoaded();
  if (c < 0 || static_cast<size_t>(c) >= rows_.size() || rows_[static_cast<size_t>(c)] <= 0) return;
  // Any row is accepted and then clamped: row 10 in a 4-row wheel selects 3.
  selected_[static_cast<size_t>(c)] = row;
  clampSelection(c);
  rebuildViews();
}

bool PickerView::spinTo(int row, int c) {
  ensureLoaded();
  if (c < 0 || static_cast<size_t>(c) >= rows_.size() || rows_[static_cast<size_t>(c)] <= 0) return false;
  // Holds the picker alive while the delegate runs, in case the delegate drops the last reference
  // to it.
  auto keep = weak_from_this().lock();
  selectRow(row, c, true);
  // The delegate hears the clamped row, not the row that was asked for.
  if (auto d = delegate()) d->didSelectRow(*this, selected_[static_cast<size_t>(c)], c);
  return true;
}

std::string PickerView::titleForRow(int row, int c) {
  if (row < 0 || row >= numberOfRowsInComponent(c)) return "";
  auto d = delegate();
  return d ? d->titleForRow(*this, row, c) : "";
}

std::vector<std::shared_ptr<View>> PickerView::visibleRowViews(int c) {
  ensureLoaded();
  if (c < 0 || static_cast<size_t>(c) >= rowViews_.size()) return {};
  return rowViews_[static_cast<size_t>(c)];
}

void PickerView::rebuildViews() {
  // Row views of the old wheels are handed back to the delegate for reuse, wheel by wheel.
  auto old = std::move(rowViews_);
  for (auto& w : wheels_) w->removeFromSuperview();
  wheels_.clear();
  rowViews_.clear();
  rowHeights_.clear();
  auto d = delegate();
  const int n = static_cast<int>(rows_.size());
  std::vector<double> widths, heights;
  double total = 0;
  for (int c = 0; c < n; ++c) {
    // Without a delegate the wheels share the width equally. A width that isn't finite or is
    // negative becomes 0, and a row height that isn't finite or positive becomes 32.
    double width = d ? d->widthForComponent(*this, c) : bounds().width() / std::max(1, n);
    double rowH = d ? d->rowHeightForComponent(*this, c) : 32;
    if (!std::isfinite(width) || width < 0) width = 0;
    if (!std::isfinite(rowH) || rowH <= 0) rowH = 32;
    widths.push_back(width);
    heights.push_back(rowH);
    total += width;
  }
  // The wheels stand side by side in the middle of the picker.
  double x = std::max(0.0, (bounds().width() - total) / 2);
  // If the wheels together are wider than the picker, they start at 0 and run past its right edge.
  for (int c = 0; c < n; ++c) {
    const double width = widths[static_cast<size_t>(c)], rowH = heights[static_cast<size_t>(c)];
    auto wheel = std::make_shared<View>(Rect(x, 0, width, bounds().height()));
    wheel->setClipsToBounds(true);
    addSubview(wheel);
    wheels_.push_back(wheel);
    rowHeights_.push_back(rowH);
    x += width;
    std::vector<std::shared_ptr<View>> views;
    const int sel = selected_[static_cast<size_t>(c)];
    const size_t oldIndex = static_cast<size_t>(c);
    size_t reuse = 0;
    if (sel >= 0) {
      // Rows sel - 2 through sel + 2, cut at the wheel's ends: selection 0 in a 10-row wheel shows
      // rows 0 to 2.
      int first = std::max(0, sel - kRowsAround),
          last = std::min(rows_[static_cast<size_t>(c)] - 1, sel + kRowsAround);
      for (int r = first; r <= last; ++r) {
        std::shared_ptr<View> reusing;
        // The old views of the same wheel index are offered in order, one for each row shown; the
        // delegate may ignore them.
        if (oldIndex < old.size() && reuse < old[oldIndex].size()) reusing = old[oldIndex][reuse++];
        std::shared_ptr<View> v = d ? d->viewForRow(*this, r, c, reusing) : nullptr;
        if (!v) {
          auto label = std::make_shared<Label>();
          label->setText(d ? d->titleForRow(*this, r, c) : "");
          label->setTextAlignment(TextAlignment::Center);
          label->setFont(text::Font::systemFont(21));
          v = label;
        }
        // Each row sits one rowH per step from the middle: in a picker 216 high with 32-point
        // rows, the selected row is at y 92 and the next row at y 124.
        double y = bounds().height() / 2 - rowH / 2 + (r - sel) * rowH;
        v->setFrame(Rect(0, y, width, rowH));
        v->setAlpha(r == sel ? 1.0 : 0.5);
        wheel->addSubview(v);
        views.push_back(v);
      }
      // The selection band: a line above and below the chosen row.
      const double top = bounds().height() / 2 - rowH / 2;
      // Both lines lie just inside the selected row's top and bottom edges.
      for (const double y : {top, top + rowH - kBandLine}) {
        auto line = std::make_shared<View>(Rect(0, y, width, kBandLine));
        line->setBackgroundColor(kBandColor);
        line->setUserInteractionEnabled(false);
        line->setAccessibilityIdentifier("selectionBand");
        wheel->addSubview(line);
      }
    }
    rowViews_.push_back(std::move(views));
  }
}

int PickerView::componentAt(double x) const {
  for (size_t c = 0; c < wheels_.size() && c < rowHeights_.size(); ++c) {
    const Rect f = wheels_[c]->frame();
    if (x >= f.x() && x < f.x() + f.width()) return static_cast<int>(c);
  }
  return -1;
}

// A touch that started at y 100 on 32-point rows and is now at y 40 has moved up 60 points, which
// rounds to 2 rows past the start row. The result isn't kept within the wheel here; touchMoved
// clamps it.
int PickerView::draggedRow(Point p) const {
  const double rowH = rowHeights_[static_cast<size_t>(touchComponent_)];
  // Moving the finger up brings later rows to the middle.
  const double rows = std::round((touchStart_.y - p.y) / rowH);
  if (!std::isfinite(rows)) return touchStartRow_;
  return touchStartRow_ + static_cast<int>(std::clamp(rows, -1.0e6, 1.0e6));
}

void PickerView::touchBegan(Point p) {
  ensureLoaded();
  touchStart_ = p;
  dragged_ = false;
  touchComponent_ = componentAt(p.x);
  // A touch outside every wheel, or on an empty wheel, starts at row -1, which touchMoved ignores.
  touchStartRow_ = touchComponent_ < 0 ? -1 : selected_[static_cast<size_t>(touchComponent_)];
}

void PickerView::touchMoved(Point p) {
  if (touchComponent_ < 0 || touchStartRow_ < 0 || static_cast<size_t>(touchComponent_) >= rows_.size())
    return;
  // Moves under 4 points don't start a drag, so a tap with a little jitter stays a tap; once a
  // drag has started, every move counts.
  if (std::fabs(p.y - touchStart_.y) < 4 && !dragged_) return;
  dragged_ = true;
  // The wheel follows the finger; the delegate hears where it stops.
  const int row = std::clamp(draggedRow(p), 0, rows_[static_cast<size_t>(touchComponent_)] - 1);
  // selectRow tells nobody; the delegate hears the final row only when touchCancelled runs.
  if (row != selected_[static_cast<size_t>(touchComponent_)]) selectRow(row, touchComponent_, false);
}

void PickerView::touchEnded(Point p) {
  ensureLoaded();
  // A drag takes its last position and then ends through touchCancelled, which reports the row if
  // it changed.
  if (dragged_) {
    touchMoved(p);
    touchCancelled();
    return;
  }
  touchComponent_ = -1;
  const int c = componentAt(p.x);
  if (c < 0) return;
  const int sel = selected_[static_cast<size_t>(c)];
  if (sel < 0) return;
  const double rowH = rowHeights_[static_cast<size_t>(c)];
  // Rows below the middle give positive offsets. In a picker 216 high with 32-point rows, a tap at
  // y 130 gives floor(38 / 32) = 1 and spins one row on, while a tap on the middle row gives 0 and
  // does nothing.
  const double offset = std::floor((p.y - (bounds().height() / 2 - rowH / 2)) / rowH);
  if (!std::isfinite(offset) || offset == 0) return;
  const int step = static_cast<int>(std::clamp(offset, -1.0e6, 1.0e6));
  // spinTo clamps, so a tap beyond the last row lands on the last row.
  spinTo(sel + step, c);
}

void PickerView::touchCancelled() {
  // The touch is cleared whether or not it dragged; the delegate hears only a drag that ended on a
  // different row from the one it began on.
  const int c = touchComponent_;
  const bool dragged = dragged_;
  touchComponent_ = -1;
  dragged_ = false;
  // A wheel that was turned stays where the finger left it, and says so.
  if (dragged && c >= 0 && static_cast<size_t>(c) < selected_.size() &&
      selected_[static_cast<size_t>(c)] != touchStartRow_)
    spinTo(selected_[static_cast<size_t>(c)], c);
}

bool PickerView::turnWheel(Point p, double dy) {
  ensureLoaded();
  const int c = componentAt(p.x);
  if (c < 0 || dy == 0 || !std::isfinite(dy)) return false;
  const int sel = selected_[static_cast<size_t>(c)];
  if (sel < 0) return true;  // an empty wheel takes the wheel and does nothing
  // A notch turns one row; a long turn more.
  const double rows = std::max(1.0, std::round(std::fabs(dy) / rowHeights_[static_cast<size_t>(c)]));
  const int step = static_cast<int>(std::min(rows, 1.0e6)) * (dy > 0 ? 1 : -1);
  // Clamped to the wheel, so turning past either end leaves the selection where it is and tells
  // nobody.
  const int row = std::clamp(sel + step, 0, rows_[static_cast<size_t>(c)] - 1);
  if (row != sel) spinTo(row, c);
  return true;
}

void PickerView::layoutSubviews() {
  // Before the first load there is nothing to build; loading waits for the first query.
  if (loaded_) rebuildViews();
}

}  // namespace ui
