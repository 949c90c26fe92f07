/*
 * Lays out and drives the emoji grid. reloadData asks the delegate for each section's emojis and
 * title, places section views left to right in columns of kRows cells, and keeps each section's
 * list in entries_ for hit testing. Touches record lastLocation_; a timer started on touchBegan
 * turns on previewing_, which stops scrolling and shows the bubble through emojiAtLocation, and
 * endTouch reports the emoji under the finger unless a scroll was under way. The scroll callbacks
 * set and clear inScolling_ and keep titles pinned with placeTitles.
 */
#include "src/richtext/STEmojiCollectionView.h"

#include <algorithm>
#include <cmath>

#include "src/richtext/STEmojiView.h"

namespace velmor {

std::shared_ptr<STEmojiCollectionView> STEmojiCollectionView::create(const ui::Rect& frame,
                                                                     std::optional<gfx::Size> emojiSize) {
  auto grid =
      std::make_shared<STEmojiCollectionView>(frame, emojiSize ? *emojiSize : STEmojiView::emojiSize("😄"));
  // The grid is its own scroll delegate; this needs the shared_ptr, which only exists after
  // make_shared returns, so it is done here and not in the constructor.
  grid->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(grid));
  return grid;
}

STEmojiCollectionView::STEmojiCollectionView(const ui::Rect& frame, gfx::Size emojiSize)
    : ui::ScrollView(frame), emojiWidth_(emojiSize.width), emojiHeight_(emojiSize.height) {
  showsHorizontalScrollIndicator = false;
  showsVerticalScrollIndicator = false;
  setClipsToBounds(false);
  horizontalPadding_ = paddingForWidth(frame.width(), emojiWidth_);
  emojiPreview_ = std::make_shared<STEmojiPreview>();
  emojiPreview_->setHidden(true);
  addSubview(emojiPreview_);
}

int STEmojiCollectionView::columnsForWidth(double W, double w) {
  // A width of 20 or less, a negative emoji width or NaN gives 0 columns; paddingForWidth then
  // returns W itself.
  if (!(W > 20) || !(w >= 0)) return 0;
  // The fewest columns, with gaps of at most 20 points, that reach across W.
  int n = 1;
  while (20 + n * (w + 20) < W && n < 1000) ++n;
  // For W = 320, w = 40: 20 + n*60 < 320 holds up to n = 4 and fails at n = 5, so 5 columns, and
  // paddingForWidth gives (320 - 200) / 6 = 20. The cap of 1000 bounds the loop when w is 0.
  return n;
}

double STEmojiCollectionView::paddingForWidth(double W, double w) {
  const int n = columnsForWidth(W, w);
  // Spreads what is left after n emoji widths over n + 1 equal gaps, one at each end and one
  // between each pair.
  return (W - n * w) / (n + 1);
}

void STEmojiCollectionView::reloadData() {
  // Old views are taken out of the scroll view before the vectors are cleared, so a reload leaves
  // no stale sections or titles behind.
  for (auto& v : sectionViews_) v->removeFromSuperview();
  for (auto& v : sectionTitleViews_) v->removeFromSuperview();
  sectionViews_.clear();
  sectionTitleViews_.clear();
  entries_.clear();
  auto d = emojiDelegate_.lock();
  const double p = horizontalPadding_, w = emojiWidth_, h = emojiHeight_;
  const double height = bounds().height();
  double x = 0;
  // With no live delegate there are no sections, and the content width stays 0.
  const size_t count = d ? d->countOfEmojiPageSection() : 0;
  for (size_t i = 0; i < count; ++i) {
    auto title = std::make_shared<ui::Label>();
    title->setFont(text::Font::boldSystemFont(15));
    title->setTextColor(gfx::Color::white(0.4, 0.5));
    title->setText(d->titleForSection(i));
    title->sizeToFit();
    title->setFrame(ui::Rect(x + p, 0, title->frame().width(), kTitleHeight));
    addSubview(title);
    sectionTitleViews_.push_back(title);

    std::vector<std::string> emojis = d->emojisForSection(i);
    // Columns round up: 12 emojis in rows of 5 take 3 columns, the last holding 2.
    const size_t columns = (emojis.size() + kRows - 1) / kRows;
    // Each column is one emoji width plus one gap, plus a closing gap: 3 columns with w = 40, p =
    // 20 give 3*60 + 20 = 200. An empty section still takes w + p.
    const double width = columns == 0 ? w + p : static_cast<double>(columns) * (w + p) + p;
    auto section = std::make_shared<ui::View>(ui::Rect(x, kTitleHeight, width, height - kTitleHeight));
    // Touches pass through to the grid, which finds the entry itself in emojiAtLocation.
    section->setUserInteractionEnabled(false);
    for (size_t j = 0; j < emojis.size(); ++j) {
      // Cells fill down each column first: index 7 with kRows = 5 is column 1, row 2.
      const double col = static_cast<double>(j / kRows), row = static_cast<double>(j % kRows);
      auto cell = std::make_shared<STEmojiView>(ui::Rect(p + col * (w + p), row * h, w, h));
      section->addSubview(cell);
      cell->setEmoji(emojis[j]);
      // The cell keeps its slot whatever the glyph's own width.
      cell->setFrame(ui::Rect(p + col * (w + p), row * h, w, h));
    }
    addSubview(section);
    sectionViews_.push_back(section);
    // entries_ keeps the same order as sectionViews_; emojiAtLocation indexes both with one
    // section number.
    entries_.push_back(std::move(emojis));
    x += width;
  }
  // The preview was added in the constructor, before any section, so it is raised again to draw
  // above them.
  bringSubviewToFront(emojiPreview_.get());
  setContentSize({x, height});
  placeTitles();
}

void STEmojiCollectionView::showSection(size_t section) {
  if (section >= sectionViews_.size()) return;
  // Keeps the vertical offset; inScolling_ is cleared afterwards, since scrollViewDidScroll sets
  // it if the offset change reports a scroll.
  setContentOffset({sectionViews_[section]->frame().x(), contentOffset().y}, false);
  inScolling_ = false;
}

std::optional<size_t> STEmojiCollectionView::sectionForLocation(gfx::Point p) const {
  if (sectionViews_.empty()) return std::nullopt;
  // Past the last scrollable offset the last section is reported, so it is chosen at the scrolled
  // end even when its left edge never reaches the visible left edge.
  if (p.x < 0) return 0;
  if (p.x > contentSize().width - bounds().width()) return sectionViews_.size() - 1;
  for (size_t i = 0; i < sectionViews_.size(); ++i) {
    if (sectionViews_[i]->frame().contains(p)) return i;
  }
  return std::nullopt;
}

std::optional<STEmojiCollectionView::Hit> STEmojiCollectionView::emojiAtLocation(gfx::Point p) const {
  const double w = emojiWidth_, h = emojiHeight_, pad = horizontalPadding_;
  // Only points strictly inside the content width and inside the kRows rows below the title strip
  // can hit an emoji.
  if (!(p.x > 0 && p.x < contentSize().width && p.y > kTitleHeight && p.y < kTitleHeight + kRows * h)) {
    return std::nullopt;
  }
  // The section whose area holds the point: at the scrolled end the last section's rule for the
  // selection must not pick from a section the finger is not on.
  std::optional<size_t> s;
  for (size_t i = 0; i < sectionViews_.size(); ++i) {
    if (sectionViews_[i]->frame().contains(p)) {
      s = i;
      break;
    }
  }
  if (!s) return std::nullopt;
  const ui::View& view = *sectionViews_[*s];
  const gfx::Point local{p.x - view.frame().x(), p.y - view.frame().y()};
  const auto& emojis = entries_[*s];
  const size_t columns = (emojis.size() + kRows - 1) / kRows;
  if (columns == 0 || !(w + pad > 0) || !(h > 0)) return std::nullopt;
  // Columns count from 1, and half a gap is taken off so each column owns the half gaps on both
  // sides of its cell. With pad = 20, w = 40, local x = 95: 85 / 60 = 1.41, cast to 1, plus 1
  // gives column 2; a point in the closing gap is clamped to the last column.
  size_t column = static_cast<size_t>(std::floor(std::max(local.x - pad / 2, 0.0)) / (pad + w)) + 1;
  column = std::min(column, columns);
  const auto row = static_cast<size_t>(std::floor(local.y / h));
  if (row >= static_cast<size_t>(kRows)) return std::nullopt;
  // Back to the column-first index of reloadData: column 2, row 3 is index 8. A slot past the last
  // emoji in a short final column gives nothing.
  const size_t index = (column - 1) * kRows + row;
  if (index >= emojis.size()) return std::nullopt;
  Hit hit;
  hit.section = *s;
  hit.index = index;
  hit.emoji = emojis[index];
  // Equals the centre of the cell reloadData placed: c*(w + pad) - w/2 is pad + (c-1)*(w + pad) +
  // w/2.
  hit.center = {view.frame().x() + static_cast<double>(column) * (w + pad) - w / 2,
                view.frame().y() + static_cast<double>(row + 1) * h - h / 2};
  return hit;
}

void STEmojiCollectionView::placeTitles() {
  const double x0 = contentOffset().x, p = horizontalPadding_;
  for (size_t i = 0; i < sectionTitleViews_.size() && i < sectionViews_.size(); ++i) {
    const ui::Rect s = sectionViews_[i]->frame();
    auto& title = sectionTitleViews_[i];
    const double tw = title->frame().width();
    // A title follows the visible left edge but never starts before its section's left padding or
    // ends past its right end less the padding, so it slides out with its section. Section 0 to
    // 200, p = 20, tw = 60: offset 50 gives 70, offset 150 is held at 120.
    const double x = std::min(s.maxX() - tw - p, std::max(s.x() + p, x0 + p));
    title->setFrame(ui::Rect(x, 0, tw, kTitleHeight));
  }
}

void STEmojiCollectionView::showPreview() {
  auto hit = emojiAtLocation(lastLocation_);
  if (!hit) {
    emojiPreview_->setHidden(true);
    return;
  }
  emojiPreview_->setHidden(false);
  emojiPreview_->setEmoji(hit->emoji);
  // Its bottom edge on the entry's bottom edge.
  emojiPreview_->setCenter({hit->center.x, hit->center.y - (STEmojiPreview::kHeight - emojiHeight_) / 2});
}

void STEmojiCollectionView::touchBegan(gfx::Point p) {
  lastLocation_ = p;
  touching_ = true;
  // While scrolling or already previewing no timer starts, but the location is still kept for
  // touchMoved and endTouch.
  if (inScolling_ || previewing_) return;
  if (previewTimer_) previewTimer_->invalidate();
  std::weak_ptr<ui::View> weak = weak_from_this();
  // The timer holds only a weak reference, and on firing checks that the finger is still down and
  // no scroll began during the delay.
  previewTimer_ = base::RunLoop::main().after(kPreviewDelay, [weak] {
    auto self = std::static_pointer_cast<STEmojiCollectionView>(weak.lock());
    if (!self) return;
    self->previewTimer_.reset();
    if (self->inScolling_ || !self->touching_) return;
    self->previewing_ = true;
    // Scrolling is off while the bubble shows, so moving the finger slides the preview across
    // entries instead of moving the grid.
    self->scrollEnabled = false;
    self->showPreview();
  });
}

void STEmojiCollectionView::touchMoved(gfx::Point p) {
  lastLocation_ = p;
  if (previewing_) showPreview();
}

void STEmojiCollectionView::touchEnded(gfx::Point p) {
  lastLocation_ = p;
  endTouch(true);
}

void STEmojiCollectionView::touchCancelled() {
  // A cancelled touch still picks the emoji at the last location, the same as an ended one.
  endTouch(true);
}

void STEmojiCollectionView::endTouch(bool pick) {
  // Keeps the grid alive through the delegate call at the end.
  auto keep = weak_from_this().lock();
  std::optional<Hit> hit;
  // The hit is taken before the flags reset; a touch that scrolled the grid picks nothing.
  if (pick && !inScolling_) hit = emojiAtLocation(lastLocation_);
  touching_ = false;
  previewing_ = false;
  scrollEnabled = true;
  emojiPreview_->setHidden(true);
  if (previewTimer_) previewTimer_->invalidate();
  previewTimer_.reset();
  // The delegate is told last, after every touch flag is cleared, so the grid is ready for the
  // next touch when it reacts.
  if (hit) {
    if (auto d = emojiDelegate_.lock()) d->emojiDidClicked(hit->emoji);
  }
}

void STEmojiCollectionView::scrollViewDidScroll(ui::ScrollView&) {
  // Any scroll ends a preview and blocks picking until an end callback clears inScolling_.
  previewing_ = false;
  inScolling_ = true;
  placeTitles();
  if (auto d = emojiDelegate_.lock()) {
    // Asks at y = 35, just inside the sections, which start at kTitleHeight = 25.
    if (auto s = sectionForLocation({contentOffset().x, 35})) d->didScrollToSection(*s);
  }
}

void STEmojiCollectionView::scrollViewDidEndDragging(ui::ScrollView&, bool decelerate) {
  // When the drag goes on decelerating, scrollViewDidEndDecelerating clears the flag instead.
  if (!decelerate) inScolling_ = false;
}

void STEmojiCollectionView::scrollViewDidEndDecelerating(ui::ScrollView&) {
  const double x = contentOffset().x;
  // Cleared only when the offset comes to rest between 0 and the last scrollable offset.
  if (x >= 0 && x <= contentSize().width - bounds().width()) inScolling_ = false;
}

void STEmojiCollectionView::scrollViewDidEndScrollingAnimation(ui::ScrollView&) {
  inScolling_ = false;
}

}  // namespace velmor
