/*
 * Lays out a scrolling list of sections, each a header, rows and a footer, with counts taken from
 * the data source and heights from the delegate or the table's defaults. rebuildGeometry records
 * every section's y offsets in sections_ and sets the content size. tile hands the work to cells_,
 * while wantedIn, placeCell and placeDecorations supply rows, frames, headers and footers for a
 * visible rect. Loading is lazy: a new data source clears loaded_, and queries call ensureLoaded
 * first. Row actions slide a cell's content aside over buttons inserted beneath it.
 */
#include "platform/ui/TableView.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "platform/base/Log.h"
#include "platform/graphics/DrawContext.h"
#include "platform/text/TextLayout.h"
#include "platform/ui/Responder.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

// The section index: the titles in one column, drawn by the renderer; taps reach the table.
class SectionIndexView : public View {
 public:
  std::vector<std::string> titles;
  Color color;
  bool drawsContent() const override { return true; }
  void drawRect(gfx::DrawContext& c, const Rect&) override {
    const Rect b = bounds();
    const text::Font font = text::Font::boldSystemFont(11);
    const double h = TableView::kSectionIndexEntryHeight;
    // Entries are centred vertically as a block; with an entry height of 16 and 4 titles in a
    // 200-point strip, the first entry starts at (200 - 64) / 2 = 68.
    double y = b.y() + (b.height() - h * static_cast<double>(titles.size())) / 2;
    for (const auto& t : titles) {
      // The search entry is drawn as a stroked round shape with a diagonal stroke instead of text,
      // and it takes up one entry height like any title.
      if (t == kTableViewIndexSearch) {
        const double x = b.x() + b.width() / 2;
        c.strokeRect(Rect(x - 4, y + 2, 7, 7), 3.5, color, 1.2);
        c.strokeLine({x + 2, y + 8}, {x + 5, y + 11}, color, 1.2);
        y += h;
        continue;
      }
      const double w = text::measureWidth(t, font);
      // Each title is centred horizontally by its measured width.
      c.drawText(t, font, color, Point{b.x() + (b.width() - w) / 2, y + 11});
      y += h;
    }
  }
};

}  // namespace

namespace {

// NaN, infinities, negatives and zero all become 0. This keeps every y offset non-decreasing,
// which the binary searches in rowsIn and indexPathForRowAtPoint rely on.
double sane(double v) {
  return std::isfinite(v) && v > 0 ? v : 0;
}
// A negative section or row count from the data source is treated as none.
int saneCount(int n) {
  return n > 0 ? n : 0;
}

constexpr double kAccessoryWidth = 33;
constexpr double kMargin = 15;

}  // namespace

// ---- TableViewCell ----

TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : View(Rect(0, 0, 320, 44)), style_(style), reuseIdentifier_(std::move(reuseIdentifier)) {
  setBackgroundColor(Color::whiteColor());
  // The content view starts at the cell's initial 320x44 bounds; layoutSubviews resizes it for the
  // accessory and the revealed actions.
  contentView_ = std::make_shared<View>(bounds());
  addSubview(contentView_);
  separator_ = std::make_shared<View>();
  separator_->setBackgroundColor(Color::rgb(200, 199, 204));
  // The separator never takes touches meant for the row.
  separator_->setUserInteractionEnabled(false);
  addSubview(separator_);
}

const std::shared_ptr<Label>& TableViewCell::textLabel() {
  // Created on first access, so a cell that never asks for a label has none; setNeedsLayout lets
  // layoutSubviews give the new label a frame.
  if (!textLabel_) {
    textLabel_ = std::make_shared<Label>();
    textLabel_->setFont(text::Font::systemFont(17));
    contentView_->addSubview(textLabel_);
    setNeedsLayout();
  }
  return textLabel_;
}

const std::shared_ptr<Label>& TableViewCell::detailTextLabel() {
  if (!detailTextLabel_) {
    detailTextLabel_ = std::make_shared<Label>();
    // Subtitle style uses a smaller detail font; Value1 right-aligns the detail text against the
    // text label.
    detailTextLabel_->setFont(text::Font::systemFont(style_ == TableViewCellStyle::Subtitle ? 12 : 17));
    detailTextLabel_->setTextColor(Color::rgb(142, 142, 147));
    if (style_ == TableViewCellStyle::Value1) detailTextLabel_->setTextAlignment(TextAlignment::Right);
    contentView_->addSubview(detailTextLabel_);
    setNeedsLayout();
  }
  return detailTextLabel_;
}

const std::shared_ptr<ImageView>& TableViewCell::imageView() {
  if (!imageView_) {
    imageView_ = std::make_shared<ImageView>();
    contentView_->addSubview(imageView_);
    setNeedsLayout();
  }
  return imageView_;
}

void TableViewCell::setAccessoryView(std::shared_ptr<View> v) {
  if (accessoryView_) accessoryView_->removeFromSuperview();
  accessoryView_ = std::move(v);
  if (accessoryView_) addSubview(accessoryView_);
  setNeedsLayout();
}

void TableViewCell::setBackgroundView(std::shared_ptr<View> v) {
  if (backgroundView_) backgroundView_->removeFromSuperview();
  backgroundView_ = std::move(v);
  // Index 0 keeps the background behind the content view and every other subview.
  if (backgroundView_) insertSubview(backgroundView_, 0);
  setNeedsLayout();
}

void TableViewCell::setSelectedBackgroundView(std::shared_ptr<View> v) {
  if (selectedBackgroundView_) selectedBackgroundView_->removeFromSuperview();
  selectedBackgroundView_ = std::move(v);
  if (selectedBackgroundView_) {
    // Visible while the cell is selected or highlighted; setSelected and setHighlighted keep this
    // flag in step.
    selectedBackgroundView_->setHidden(!(selected_ || highlighted_));
    // Sits just above the background view if there is one, otherwise at the very bottom.
    insertSubview(selectedBackgroundView_, backgroundView_ ? 1 : 0);
  }
  setNeedsLayout();
}

void TableViewCell::setSelected(bool selected, bool) {
  selected_ = selected;
  if (selectedBackgroundView_) selectedBackgroundView_->setHidden(!(selected_ || highlighted_));
}

void TableViewCell::setHighlighted(bool highlighted, bool) {
  highlighted_ = highlighted;
  if (selectedBackgroundView_) selectedBackgroundView_->setHidden(!(selected_ || highlighted_));
}

void TableViewCell::setRevealedActionsWidth(double width, bool animated) {
  // Negative widths clamp to 0, and an unchanged width returns early so no layout or animation
  // runs.
  width = std::max(0.0, width);
  if (width == revealed_) return;
  revealed_ = width;
  if (animated) {
    View::animate(0.25, [this] { layoutSubviews(); });
  } else {
    layoutSubviews();
  }
}

void TableViewCell::layoutSubviews() {
  Rect b = bounds();
  double accessory = 0;
  // A custom accessory view keeps its size and is right-aligned with a kMargin gap; a built-in
  // accessory type only reserves kAccessoryWidth. For example, a 320-wide cell with a 24-wide
  // accessory gives accessory = 39 and places it at x = 281.
  if (accessoryView_) {
    Rect a = accessoryView_->frame();
    accessory = a.width() + kMargin;
    accessoryView_->setFrame(
        Rect(b.width() - accessory, (b.height() - a.height()) / 2, a.width(), a.height()));
  } else if (accessoryType != TableViewCellAccessoryType::None) {
    accessory = kAccessoryWidth;
  }
  // setFrame keeps a transformed content view's own bounds and only centres it.
  contentView_->setFrame(Rect(-revealed_, 0, std::max(0.0, b.width() - accessory), b.height()));
  // The accessory slides left by the same revealed_ distance as the content view, after being
  // positioned above.
  if (accessoryView_) accessoryView_->setFrame(accessoryView_->frame().offsetBy(-revealed_, 0));
  // Background and selected background slide with the row, so the action buttons inserted under
  // the content show at the right.
  const Rect slid = b.offsetBy(-revealed_, 0);
  if (backgroundView_) backgroundView_->setFrame(slid);
  if (selectedBackgroundView_) selectedBackgroundView_->setFrame(slid);
  // A 0.5-point line along the bottom edge, inset on both sides, with its width clamped at 0.
  separator_->setFrame(Rect(separatorInset.left, b.height() - 0.5,
                            std::max(0.0, b.width() - separatorInset.left - separatorInset.right), 0.5));
  // Brought to the front so background views inserted at index 0 or 1 and an added accessory never
  // cover it.
  bringSubviewToFront(separator_.get());

  // The built-in labels of the standard styles.
  Rect c = contentView_->bounds();
  double x = kMargin;
  // The image view only takes space once it has an image; it uses the image's own size, centred
  // vertically.
  if (imageView_ && imageView_->image()) {
    Size s = imageView_->image()->size();
    imageView_->setFrame(Rect(kMargin, (c.height() - s.height) / 2, s.width, s.height));
    x += s.width + kMargin;
  }
  // Label width left after the margins; a 320-wide content view with a 40-wide image gives x = 15
  // + 40 + 15 = 70 and w = 320 - 70 - 15 = 235.
  double w = std::max(0.0, c.width() - x - kMargin);
  // Subtitle splits the height 55/45 between the labels and Value1/Value2 split the width in half,
  // both only once the detail label exists; otherwise the text label fills the row.
  if (style_ == TableViewCellStyle::Subtitle && detailTextLabel_) {
    if (textLabel_) textLabel_->setFrame(Rect(x, 0, w, c.height() * 0.55));
    detailTextLabel_->setFrame(Rect(x, c.height() * 0.55, w, c.height() * 0.45));
  } else if ((style_ == TableViewCellStyle::Value1 || style_ == TableViewCellStyle::Value2) &&
             detailTextLabel_) {
    if (textLabel_) textLabel_->setFrame(Rect(x, 0, w / 2, c.height()));
    detailTextLabel_->setFrame(Rect(x + w / 2, 0, w / 2, c.height()));
  } else if (textLabel_) {
    textLabel_->setFrame(Rect(x, 0, w, c.height()));
  }
}

// ---- TableViewDelegate defaults ----

double TableViewDelegate::heightForRowAtIndexPath(TableView& t, const IndexPath&) {
  // The default delegate answers with the table's own rowHeight, sectionHeaderHeight and
  // sectionFooterHeight.
  return t.rowHeight;
}
double TableViewDelegate::heightForHeaderInSection(TableView& t, int) {
  return t.sectionHeaderHeight;
}
double TableViewDelegate::heightForFooterInSection(TableView& t, int) {
  return t.sectionFooterHeight;
}

// ---- TableView ----

TableView::TableView(const Rect& frame, TableViewStyle style) : ScrollView(frame), style_(style) {
  alwaysBounceVertical = true;
  setBackgroundColor(style == TableViewStyle::Grouped ? Color::rgb(239, 239, 244) : Color::whiteColor());
}

TableView::~TableView() = default;

void TableView::setDataSource(std::weak_ptr<TableViewDataSource> ds) {
  dataSource_ = std::move(ds);
  loaded_ = false;  // asked again at the next layout or query, as a phone does
}

void TableView::setDelegate(std::weak_ptr<TableViewDelegate> d) {
  // The same object also serves as the scroll view's delegate; an already expired d passes an
  // empty pointer there.
  ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(d.lock()));
  delegate_ = std::move(d);
  // Heights come from the delegate, so the geometry is rebuilt at the next ensureLoaded.
  if (loaded_) loaded_ = false;
}

void TableView::setTableHeaderView(std::shared_ptr<View> v) {
  if (tableHeader_) tableHeader_->removeFromSuperview();
  tableHeader_ = std::move(v);
  if (tableHeader_) addSubview(tableHeader_);
  // Only a loaded table recomputes now; an unloaded one picks up the header height at its first
  // load.
  if (loaded_) {
    rebuildGeometry();
    tile();
  }
}

void TableView::setTableFooterView(std::shared_ptr<View> v) {
  if (tableFooter_) tableFooter_->removeFromSuperview();
  tableFooter_ = std::move(v);
  if (tableFooter_) addSubview(tableFooter_);
  if (loaded_) {
    rebuildGeometry();
    tile();
  }
}

void TableView::registerCell(const std::string& identifier,
                             std::function<std::shared_ptr<TableViewCell>()> factory) {
  cells_.pool().registerFactory(identifier, std::move(factory));
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& identifier) {
  return cells_.dequeue(identifier);
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& identifier,
                                                              const IndexPath& ip) {
  // Same lookup as the one-argument form, but a missing registration is logged with its row;
  // nullptr is still returned.
  auto cell = dequeueReusableCell(identifier);
  if (!cell) {
    base::logError("table: no cell registered under \"" + identifier + "\" for row " + ip.description());
  }
  return cell;
}

void TableView::ensureLoaded() {
  if (!loaded_) reloadData();
}

void TableView::sync() {
  ensureLoaded();
  // Re-tiles only when cells_ reports it has not tiled for the current bounds.
  if (!cells_.tiledFor(bounds())) tile();
}

void TableView::layoutSubviews() {
  ScrollView::layoutSubviews();
  sync();
}

void TableView::contentOffsetDidChange() {
  // Any scroll closes an open row's actions. The first scroll of an unloaded table only loads it,
  // since reloadData already tiles.
  closeRowActions();
  if (!loaded_) {
    ensureLoaded();
    return;
  }
  tile();
}

void TableView::rebuildGeometry() {
  auto ds = dataSource();
  auto d = delegate();
  sections_.clear();
  indexTitles_ = ds ? ds->sectionIndexTitlesForTableView(*this) : std::vector<std::string>();
  // Sections start below the table header, whose height is sanitised like every other height.
  double y = tableHeader_ ? sane(tableHeader_->frame().height()) : 0;
  int n = ds ? saneCount(ds->numberOfSections(*this)) : 0;
  sections_.resize(static_cast<size_t>(n));
  for (int s = 0; s < n; ++s) {
    Section& sec = sections_[static_cast<size_t>(s)];
    sec.headerY = y;
    // Each section stacks its header, rows and footer. Starting at y 0 with header 28, two rows of
    // 44 and footer 0, the rows sit at 28 and 72, and the footer and the next section start at
    // 116.
    sec.headerH = sane(d ? d->heightForHeaderInSection(*this, s) : sectionHeaderHeight);
    y += sec.headerH;
    // ds is non-null here, because n is 0 without a data source.
    int rows = saneCount(ds->numberOfRowsInSection(*this, s));
    sec.rowY.resize(static_cast<size_t>(rows));
    sec.rowH.resize(static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r) {
      double h = sane(d ? d->heightForRowAtIndexPath(*this, {s, r}) : rowHeight);
      sec.rowY[static_cast<size_t>(r)] = y;
      sec.rowH[static_cast<size_t>(r)] = h;
      y += h;
    }
    sec.footerY = y;
    sec.footerH = sane(d ? d->heightForFooterInSection(*this, s) : sectionFooterHeight);
    y += sec.footerH;
  }
  if (tableHeader_) {
    Rect f = tableHeader_->frame();
    // Header and footer are stretched to the table width, and the footer goes after the last
    // section.
    tableHeader_->setFrame(Rect(0, 0, bounds().width(), f.height()));
  }
  if (tableFooter_) {
    Rect f = tableFooter_->frame();
    tableFooter_->setFrame(Rect(0, y, bounds().width(), f.height()));
    y += sane(f.height());
  }
  // Content height ends at the footer's bottom, and its width follows the bounds.
  setContentSize({bounds().width(), y});
}

bool TableView::validRow(const IndexPath& ip) const {
  return ip.section >= 0 && static_cast<size_t>(ip.section) < sections_.size() && ip.row >= 0 &&
         static_cast<size_t>(ip.row) < sections_[static_cast<size_t>(ip.section)].rowY.size();
}

Rect TableView::rowRect(const IndexPath& ip) const {
  if (!validRow(ip)) return Rect();
  const Section& sec = sections_[static_cast<size_t>(ip.section)];
  return Rect(0, sec.rowY[static_cast<size_t>(ip.row)], bounds().width(),
              sec.rowH[static_cast<size_t>(ip.row)]);
}

// Returns the rows overlapping r, in section and row order; an empty or inverted rect gives none.
std::vector<IndexPath> TableView::rowsIn(const Rect& r) const {
  std::vector<IndexPath> out;
  if (r.height() <= 0 || r.width() <= 0) return out;
  const double top = r.minY(), bottom = r.maxY();
  for (size_t s = 0; s < sections_.size(); ++s) {
    const Section& sec = sections_[s];
    if (sec.rowY.empty()) continue;
    // Sections run top to bottom, so once a section's first row starts at or below the rect, no
    // later row can fall inside it.
    if (sec.rowY.front() >= bottom) break;
    // First row whose bottom edge is below the top of the rect (or a zero-height row at the top).
    size_t lo = 0, hi = sec.rowY.size();
    while (lo < hi) {
      size_t mid = (lo + hi) / 2;
      // Rows at 0, 44 and 88, each 44 high, with top 50: mid 1 ends at 88 > 50 so hi = 1, then mid
      // 0 ends at 44 so lo = 1, and row 1 is the first.
      if (sec.rowY[mid] + sec.rowH[mid] > top || (sec.rowH[mid] == 0 && sec.rowY[mid] >= top)) {
        hi = mid;
      } else {
        lo = mid + 1;
      }
    }
    // Collects rows until one starts at or below the rect's bottom edge.
    for (size_t i = lo; i < sec.rowY.size() && sec.rowY[i] < bottom; ++i) {
      out.push_back({static_cast<int>(s), static_cast<int>(i)});
    }
  }
  return out;
}

void TableView::retireCell(const IndexPath& ip, const std::shared_ptr<TableViewCell>& cell) {
  // An open row's actions are closed first, which resets that cell's slide before it is retired;
  // the delegate hears about the retirement last.
  if (openRow_ == ip) closeRowActions();
  cells_.retire(cell);
  if (auto d = delegate()) d->didEndDisplayingCell(*this, *cell, ip);
}

void TableView::removeAllVisible() {
  cells_.retireAll(*this);
  for (auto& [s, v] : headers_) v->removeFromSuperview();
  for (auto& [s, v] : footers_) v->removeFromSuperview();
  headers_.clear();
  footers_.clear();
}

void TableView::placeHeaderFooter(bool header, int s, const Rect& visible) {
  auto& map = header ? headers_ : footers_;
  const Section& sec = sections_[static_cast<size_t>(s)];
  Rect r(0, header ? sec.headerY : sec.footerY, bounds().width(), header ? sec.headerH : sec.footerH);
  // A zero-height or off-screen header or footer is removed, while a showing one is reused and
  // only reframed.
  bool show = r.height() > 0 && r.intersects(visible);
  auto it = map.find(s);
  if (!show) {
    if (it != map.end()) {
      it->second->removeFromSuperview();
      map.erase(it);
    }
    return;
  }
  if (it == map.end()) {
    std::shared_ptr<View> v;
    auto d = delegate();
    // The delegate's view wins; without one, a data source title becomes a Label.
    if (d) v = header ? d->viewForHeaderInSection(*this, s) : d->viewForFooterInSection(*this, s);
    if (!v) {
      auto ds = dataSource();
      std::string title =
          ds ? (header ? ds->titleForHeaderInSection(*this, s) : ds->titleForFooterInSection(*this, s))
             : std::string();
      // An empty title shows nothing and caches nothing, so the data source is asked again at the
      // next placement.
      if (title.empty()) return;
      auto label = std::make_shared<Label>();
      label->setText(title);
      label->setFont(text::Font::systemFont(header ? 14 : 13));
      label->setTextColor(Color::rgb(109, 109, 114));
      // Plain tables give the title an opaque background, and grouped ones leave it clear.
      label->setBackgroundColor(style_ == TableViewStyle::Plain ? Color::rgb(247, 247, 247) : Color::clear());
      v = label;
    }
    addSubview(v);
    it = map.emplace(s, v).first;
  }
  it->second->setFrame(r);
}

void TableView::tile() {
  // Holds a strong reference while cells_ calls out, so a callback that releases the table cannot
  // destroy it mid-tile; keep stays empty if no shared_ptr owns the table.
  auto keep = weak_from_this().lock();
  cells_.tile(*this, "table: no cell for row");
}

void TableView::reloadDuringTile() {
  // reloadData was called from inside a data source or delegate call.
  selected_.reset();
  removeAllVisible();
  rebuildGeometry();
}

std::vector<std::pair<IndexPath, Rect>> TableView::wantedIn(const Rect& vis) {
  // Keeps the content width equal to the visible width, so a resize updates it without rebuilding
  // the geometry.
  if (contentSize().width != vis.width()) setContentSize({vis.width(), contentSize().height});
  std::vector<std::pair<IndexPath, Rect>> out;
  for (const IndexPath& ip : rowsIn(vis)) out.emplace_back(ip, rowRect(ip));
  return out;
}

std::shared_ptr<TableViewCell> TableView::cellFromDataSource(const IndexPath& ip) {
  auto ds = dataSource();
  return ds ? ds->cellForRowAtIndexPath(*this, ip) : nullptr;
}

void TableView::placeCell(const std::shared_ptr<TableViewCell>& cell, const IndexPath& ip, const Rect&,
                          bool fresh) {
  // The row's place as of now: the data source's calls before it may have moved it.
  cell->setFrame(rowRect(ip));
  // Separator style and colour are reapplied at every placement, so changing them affects cells
  // that are already showing.
  cell->separatorView()->setHidden(separatorStyle == TableViewCellSeparatorStyle::None);
  cell->separatorView()->setBackgroundColor(separatorColor);
  // A fresh cell gets its selection state, is added if needed, is laid out and is announced with
  // willDisplayCell; a cell that is already showing is only laid out.
  if (fresh) {
    cell->setSelected(selected_ && *selected_ == ip);
    if (cell->superview() != this) addSubview(cell);
    cell->layoutIfNeeded();
    if (auto d = delegate()) d->willDisplayCell(*this, *cell, ip);
  } else {
    cell->layoutIfNeeded();
  }
}

void TableView::placeDecorations(const Rect& vis) {
  for (size_t s = 0; s < sections_.size(); ++s) {
    placeHeaderFooter(true, static_cast<int>(s), vis);
    placeHeaderFooter(false, static_cast<int>(s), vis);
  }
  // Drops headers and footers of sections that no longer exist after a reload with fewer sections.
  for (auto* map : {&headers_, &footers_}) {
    for (auto it = map->begin(); it != map->end();) {
      if (static_cast<size_t>(it->first) >= sections_.size()) {
        it->second->removeFromSuperview();
        it = map->erase(it);
      } else {
        ++it;
      }
    }
  }
}

void TableView::placeSectionIndex() {
  if (indexTitles_.empty()) {
    if (indexView_) indexView_->removeFromSuperview();
    return;
  }
  if (!indexView_) indexView_ = std::make_shared<SectionIndexView>();
  auto& v = static_cast<SectionIndexView&>(*indexView_);
  v.titles = indexTitles_;
  v.color = sectionIndexColor;
  v.setBackgroundColor(sectionIndexBackgroundColor);
  v.setFrame(sectionIndexFrame());
  v.setNeedsDisplay();
  if (v.superview() != this) addSubview(indexView_);
  // Kept above the cells, so rows added later by tiling don't cover the index.
  bringSubviewToFront(indexView_.get());
}

Rect TableView::sectionIndexFrame() const {
  if (indexTitles_.empty()) return Rect();
  const Rect b = bounds();
  // The index is a strip along the right edge of the bounds, full height, so it moves with the
  // scroll offset and stays in view.
  return Rect(b.maxX() - kSectionIndexWidth, b.y(), kSectionIndexWidth, b.height());
}

bool TableView::tapSectionIndex(int entry) {
  ensureLoaded();
  if (entry < 0 || static_cast<size_t>(entry) >= indexTitles_.size()) return false;
  auto ds = dataSource();
  // The data source maps the tapped title to a section; without one, the entry number is the
  // section.
  const int s =
      ds ? ds->sectionForSectionIndexTitle(*this, indexTitles_[static_cast<size_t>(entry)], entry) : entry;
  if (s < 0 || static_cast<size_t>(s) >= sections_.size()) return false;
  // Scrolls to the section's header, clamped to the scrollable range; the horizontal offset is
  // kept.
  const double y = std::max(minimumContentOffset().y,
                            std::min(sections_[static_cast<size_t>(s)].headerY, maximumContentOffset().y));
  setContentOffset({bounds().x(), y}, false);
  return true;
}

void TableView::reloadData() {
  // Called while cells_ is tiling, the reload is deferred, and loaded_ is set so ensureLoaded
  // doesn't call reloadData again.
  if (cells_.isTiling()) {
    cells_.reloadLater();
    loaded_ = true;
    return;
  }
  auto keep = weak_from_this().lock();
  closeRowActions();
  loaded_ = true;
  selected_.reset();
  // Visible cells, headers and footers are all retired before the geometry they were placed by is
  // replaced.
  removeAllVisible();
  rebuildGeometry();
  tile();
}

void TableView::reloadRows(const std::vector<IndexPath>& rows, TableViewRowAnimation) {
  // Unloaded or mid-tile tables fall back to a full reload; otherwise only the listed rows' cells
  // are retired and then refilled by tile.
  if (!loaded_ || cells_.isTiling()) {
    reloadData();
    return;
  }
  auto keep = weak_from_this().lock();
  cells_.retireItems(*this, rows);
  rebuildGeometry();
  tile();
}

// Moves each visible cell to the index path map gives it and retires those mapped to nothing. The
// selection follows the same map and is cleared if its row goes.
void TableView::remapVisible(const std::function<std::optional<IndexPath>(const IndexPath&)>& map) {
  closeRowActions();
  auto& visible = cells_.cells();
  // Moved out first, so new keys cannot collide with old entries still in the map.
  auto old = std::move(visible);
  visible.clear();
  std::vector<std::pair<IndexPath, std::shared_ptr<TableViewCell>>> gone;
  for (auto& [ip, cell] : old) {
    if (auto to = map(ip)) {
      visible[*to] = cell;
    } else {
      gone.emplace_back(ip, cell);
    }
  }
  if (selected_) selected_ = map(*selected_);
  // Retired only after the map is rebuilt, so the delegate's didEndDisplayingCell sees the new
  // layout of visible cells.
  for (auto& [ip, cell] : gone) retireCell(ip, cell);
  // Section headers keep their sections; their frames follow in tile().
}

void TableView::insertRows(const std::vector<IndexPath>& rows, TableViewRowAnimation) {
  if (!loaded_ || cells_.isTiling()) {
    reloadData();
    return;
  }
  auto keep = weak_from_this().lock();
  std::vector<IndexPath> sorted(rows);
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  // The inserted paths are post-insertion positions, sorted and deduplicated. Each one at or above
  // a row pushes it down by one: inserting rows 1 and 2 of section 0 moves old row 1 to 2 and then
  // 3, while row 0 stays.
  remapVisible([&](const IndexPath& ip) -> std::optional<IndexPath> {
    IndexPath to = ip;
    for (const IndexPath& ins : sorted) {
      if (ins.section == to.section && ins.row <= to.row) ++to.row;
    }
    return to;
  });
  rebuildGeometry();
  // Cells left at rows that no longer exist (a data source that disagrees with the call) go in tile().
  tile();
}

void TableView::deleteRows(const std::vector<IndexPath>& rows, TableViewRowAnimation) {
  if (!loaded_ || cells_.isTiling()) {
    reloadData();
    return;
  }
  auto keep = weak_from_this().lock();
  std::set<IndexPath> deleted(rows.begin(), rows.end());
  // Deleted rows retire, and each remaining row moves up once per deleted row above it in its
  // section; deleting rows 1 and 3 moves row 4 to 2.
  remapVisible([&](const IndexPath& ip) -> std::optional<IndexPath> {
    if (deleted.count(ip)) return std::nullopt;
    IndexPath to = ip;
    for (const IndexPath& del : deleted) {
      if (del.section == ip.section && del.row < ip.row) --to.row;
    }
    return to;
  });
  rebuildGeometry();
  tile();
}

int TableView::numberOfSections() {
  ensureLoaded();
  return static_cast<int>(sections_.size());
}

int TableView::numberOfRowsInSection(int section) {
  ensureLoaded();
  if (section < 0 || static_cast<size_t>(section) >= sections_.size()) return 0;
  // Counts come from the stored geometry after ensureLoaded, not from a fresh data source call.
  return static_cast<int>(sections_[static_cast<size_t>(section)].rowY.size());
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() {
  sync();
  return cells_.visibleCells();
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() {
  sync();
  return cells_.visibleIndexPaths();
}

std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(const IndexPath& ip) {
  sync();
  return cells_.cellAt(ip);
}

Rect TableView::rectForRowAtIndexPath(const IndexPath& ip) {
  ensureLoaded();
  return rowRect(ip);
}

Rect TableView::rectForHeaderInSection(int s) {
  ensureLoaded();
  if (s < 0 || static_cast<size_t>(s) >= sections_.size()) return Rect();
  const Section& sec = sections_[static_cast<size_t>(s)];
  return Rect(0, sec.headerY, bounds().width(), sec.headerH);
}

Rect TableView::rectForFooterInSection(int s) {
  ensureLoaded();
  if (s < 0 || static_cast<size_t>(s) >= sections_.size()) return Rect();
  const Section& sec = sections_[static_cast<size_t>(s)];
  return Rect(0, sec.footerY, bounds().width(), sec.footerH);
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point p) {
  ensureLoaded();
  for (size_t s = 0; s < sections_.size(); ++s) {
    const Section& sec = sections_[s];
    if (sec.rowY.empty() || p.y < sec.rowY.front()) continue;
    // upper_bound finds the first row starting after p.y, so the row before it is the only
    // candidate. A point in a header, footer or gap falls through to the next section.
    auto it = std::upper_bound(sec.rowY.begin(), sec.rowY.end(), p.y);
    // Cannot underflow, because p.y is at least the section's first row top.
    size_t r = static_cast<size_t>(it - sec.rowY.begin()) - 1;
    if (p.y < sec.rowY[r] + sec.rowH[r]) return IndexPath{static_cast<int>(s), static_cast<int>(r)};
  }
  return std::nullopt;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell* cell) {
  sync();
  return cells_.indexPathOf(cell);
}

std::shared_ptr<View> TableView::headerViewForSection(int s) {
  sync();
  auto it = headers_.find(s);
  return it == headers_.end() ? nullptr : it->second;
}

std::shared_ptr<View> TableView::footerViewForSection(int s) {
  sync();
  auto it = footers_.find(s);
  return it == footers_.end() ? nullptr : it->second;
}

void TableView::selectRow(std::optional<IndexPath> ip, bool animated, TableViewScrollPosition position) {
  sync();
  // The old selection is cleared even when ip is null or invalid, so passing nullopt just
  // deselects.
  if (selected_) {
    if (auto c = cells_.cellAt(*selected_)) c->setSelected(false, animated);
  }
  selected_.reset();
  if (!ip || !validRow(*ip)) return;
  selected_ = ip;
  if (auto c = cells_.cellAt(*ip)) c->setSelected(true, animated);
  if (position != TableViewScrollPosition::None) scrollToRowAtIndexPath(*ip, position, animated);
}

void TableView::deselectRow(const IndexPath& ip, bool animated) {
  if (!selected_ || *selected_ != ip) return;
  selected_.reset();
  if (auto c = cells_.cellAt(ip)) c->setSelected(false, animated);
}

void TableView::scrollToRowAtIndexPath(const IndexPath& ip, TableViewScrollPosition position, bool animated) {
  ensureLoaded();
  if (!validRow(ip)) return;
  Rect r = rowRect(ip);
  Rect b = bounds();
  double y = b.y();
  switch (position) {
    case TableViewScrollPosition::Top:
      y = r.minY();
      break;
    case TableViewScrollPosition::Middle:
      y = r.midY() - b.height() / 2;
      break;
    case TableViewScrollPosition::Bottom:
      y = r.maxY() - b.height();
      break;
    // None scrolls only as far as needed to show the row, aligning its top if it is above and its
    // bottom if it is below; a row already in view keeps y.
    case TableViewScrollPosition::None:
      if (r.minY() < b.minY()) {
        y = r.minY();
      } else if (r.maxY() > b.maxY()) {
        y = r.maxY() - b.height();
      }
      break;
  }
  // Clamped so rows near either end cannot scroll past the content.
  y = std::max(minimumContentOffset().y, std::min(y, maximumContentOffset().y));
  setContentOffset({b.x(), y}, animated);
}

void TableView::userSelect(const IndexPath& ip) {
  if (!allowsSelection) return;
  // A new row replaces the old selection, and the delegate hears of the deselection before the
  // selection; tapping the selected row again keeps it selected.
  if (selected_ && *selected_ != ip) {
    IndexPath old = *selected_;
    deselectRow(old, false);
    if (auto d = delegate()) d->didDeselectRowAtIndexPath(*this, old);
  }
  selected_ = ip;
  if (auto c = cells_.cellAt(ip)) c->setSelected(true);
  if (auto d = delegate()) d->didSelectRowAtIndexPath(*this, ip);
}

bool TableView::tapRow(const IndexPath& ip) {
  sync();
  // Only rows with a visible cell can be tapped this way.
  if (!cells_.shows(ip)) return false;
  auto keep = weak_from_this().lock();
  userSelect(ip);
  return true;
}

bool TableView::tapRowAtPoint(Point p) {
  sync();
  auto keep = weak_from_this().lock();
  // While actions are open, a tap either hits one of their buttons or closes them; it never
  // reaches a row.
  if (openRow_) {
    for (size_t i = 0; i < actionButtons_.size(); ++i) {
      auto& b = actionButtons_[i];
      if (b->pointInside(b->convertPointFromView(p, this))) return tapRowAction(i);
    }
    closeRowActions();
    return true;
  }
  // The index lies over the rows' right edge and takes the taps there.
  if (const Rect strip = sectionIndexFrame(); !strip.isEmpty() && strip.contains(p)) {
    const double h = kSectionIndexEntryHeight;
    const double top = strip.y() + (strip.height() - h * static_cast<double>(indexTitles_.size())) / 2;
    // With top 100 and an entry height of 16, a tap at y 140 picks entry floor(40/16) = 2. Taps
    // above the entries or past the last one are swallowed.
    if (p.y >= top) tapSectionIndex(static_cast<int>(std::floor((p.y - top) / h)));
    return true;
  }
  // A view laid over the rows (a sheet added to the table) takes the tap before the row under it.
  if (View* hit = hitTest(p); hit && hit != this) {
    bool inCell = false;
    // Walks up from the hit view to see whether it lies inside any cell; views that are not in a
    // cell get the tap directly.
    for (View* v = hit; v && v != this && !inCell; v = v->superview())
      inCell = dynamic_cast<TableViewCell*>(v) != nullptr;
    if (!inCell) {
      deliverTap(*this, p);
      return true;
    }
  }
  auto ip = indexPathForRowAtPoint(p);
  std::shared_ptr<TableViewCell> cell;
  if (ip) {
    cell = cells_.cellAt(*ip);
  }
  if (!cell) {
    // Not on a row: a header, footer or the table's own views may take it.
    View* hit = hitTest(p);
    if (!hit || hit == this) return false;
    deliverTap(*this, p);
    return true;
  }
  // Controls inside the cell get the tap first, and only an unhandled tap selects the row.
  if (deliverTap(*cell, cell->convertPointFromView(p, this))) return true;
  // The handler may have reloaded the table: select the row only if its cell still shows it.
  if (auto now = indexPathForCell(cell.get())) userSelect(*now);
  return true;
}

// ---- row actions ----

namespace {
constexpr double kActionWidth = 74;
}  // namespace

bool TableView::swipeRow(const IndexPath& ip) {
  sync();
  auto keep = weak_from_this().lock();
  closeRowActions();
  // Closes any open row first; -1 asks openRowActions to reveal the full width at once.
  return openRowActions(ip, -1, true);
}

bool TableView::openRowActions(const IndexPath& ip, double revealed, bool animated) {
  if (!cells_.shows(ip)) return false;
  std::vector<TableViewRowAction> actions;
  if (auto d = delegate()) actions = d->editActionsForRowAtIndexPath(*this, ip);
  // Without delegate actions, a single delete action is offered only if the data source allows
  // editing. Its handler holds the table weakly and commits a Delete through the data source.
  if (actions.empty()) {
    auto ds = dataSource();
    if (!ds || !ds->canEditRowAtIndexPath(*this, ip)) return false;
    std::weak_ptr<TableView> weak = std::static_pointer_cast<TableView>(shared_from_this());
    actions.push_back({"删除", Color::rgb(255, 59, 48), [weak](const IndexPath& row) {
                         auto t = weak.lock();
                         auto source = t ? t->dataSource() : nullptr;
                         if (source) source->commitEditingStyle(*t, TableViewCellEditingStyle::Delete, row);
                       }});
  }
  // The calls above may have reloaded the table: the buttons go on the cell that shows the row now.
  auto cell = cells_.cellAt(ip);
  if (!cell) return false;
  const double h = cell->bounds().height();
  // Buttons fill the cell's right end at kActionWidth each; a 320-wide cell with 2 actions puts
  // them at 172 and 246.
  double x = cell->bounds().width() - kActionWidth * static_cast<double>(actions.size());
  std::weak_ptr<TableView> weak = std::static_pointer_cast<TableView>(shared_from_this());
  for (size_t i = 0; i < actions.size(); ++i) {
    auto b = std::make_shared<Button>(Rect(x, 0, kActionWidth, h));
    x += kActionWidth;
    b->setTitle(actions[i].title);
    b->setTitleColor(Color::whiteColor());
    b->setBackgroundColor(actions[i].backgroundColor);
    b->setAccessibilityIdentifier("rowAction:" + actions[i].title);
    // Each button captures its index and a weak table, so a tap after the table is gone does
    // nothing.
    b->addTarget(ControlEvent::TouchUpInside, [weak, i](Control&) {
      if (auto t = weak.lock()) t->tapRowAction(i);
    });
    // Under the row's content, which slides off them.
    cell->insertSubviewBelow(b, cell->contentView().get());
    actionButtons_.push_back(b);
  }
  const double width = kActionWidth * static_cast<double>(actions.size());
  // The row slides aside to reveal its actions rather than having them drawn over it.
  cell->setRevealedActionsWidth(revealed < 0 ? width : std::min(revealed, width), animated);
  openRow_ = ip;
  openActions_ = std::move(actions);
  return true;
}

double TableView::openActionsWidth() const {
  return kActionWidth * static_cast<double>(openActions_.size());
}

bool TableView::beginRowDrag(Point p) {
  sync();
  auto keep = weak_from_this().lock();
  draggedRow_.reset();
  auto ip = indexPathForRowAtPoint(p);
  if (!ip) return false;
  // Starting on the open row continues from its current slide; any other row closes the open one
  // and opens its own actions at zero slide, failing if it has none.
  if (openRow_ == ip) {
    auto cell = cells_.cellAt(*ip);
    dragStartWidth_ = cell ? cell->revealedActionsWidth() : 0;
  } else {
    closeRowActions();
    if (!openRowActions(*ip, 0, false)) return false;
    dragStartWidth_ = 0;
  }
  draggedRow_ = ip;
  return true;
}

void TableView::dragRow(double dx) {
  // Ignored unless the dragged row is still the open one, since a reload or scroll closes the
  // actions.
  if (!draggedRow_ || openRow_ != draggedRow_ || !std::isfinite(dx)) return;
  if (auto cell = cells_.cellAt(*draggedRow_))
    cell->setRevealedActionsWidth(std::clamp(dragStartWidth_ - dx, 0.0, openActionsWidth()), false);
}

void TableView::endRowDrag() {
  if (!draggedRow_) return;
  const IndexPath ip = *draggedRow_;
  draggedRow_.reset();
  if (openRow_ != ip) return;
  auto keep = weak_from_this().lock();
  auto cell = cells_.cellAt(ip);
  const double width = openActionsWidth();
  // Past half the total width the row snaps fully open; otherwise the actions close.
  if (cell && cell->revealedActionsWidth() > width / 2) {
    cell->setRevealedActionsWidth(width, true);
  } else {
    closeRowActions();
  }
}

bool TableView::swipeRowAtPoint(Point p) {
  sync();
  auto ip = indexPathForRowAtPoint(p);
  return ip && swipeRow(*ip);
}

bool TableView::tapRowAction(size_t index) {
  if (!openRow_ || index >= openActions_.size()) return false;
  auto keep = weak_from_this().lock();
  const IndexPath row = *openRow_;
  // Row and handler are copied before closeRowActions clears openActions_ and openRow_. The
  // handler then runs with no actions open, so it may reload or reopen.
  auto handler = openActions_[index].handler;
  closeRowActions();
  if (handler) handler(row);
  return true;
}

void TableView::closeRowActions() {
  if (!openRow_) return;
  for (auto& b : actionButtons_) {
    // A button's superview is the cell it was put on, and that cell's slide is reset before the
    // button is removed.
    if (auto* cell = dynamic_cast<TableViewCell*>(b->superview())) cell->setRevealedActionsWidth(0, false);
    b->removeFromSuperview();
  }
  actionButtons_.clear();
  openActions_.clear();
  openRow_.reset();
}

// ---- TableViewController ----

void TableViewController::loadView() {
  auto table = std::make_shared<TableView>(Application::shared().screenBounds(), style_);
  // The controller becomes the data source and delegate only when a shared_ptr owns it; otherwise
  // the table gets neither.
  if (auto self = std::dynamic_pointer_cast<TableViewController>(weak_from_this().lock())) {
    table->setDataSource(std::static_pointer_cast<TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));
  }
  setView(table);
}

std::shared_ptr<TableView> TableViewController::tableView() {
  // Empty if the view was replaced by something that is not a TableView.
  return std::dynamic_pointer_cast<TableView>(view());
}

}  // namespace ui
