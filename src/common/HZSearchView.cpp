/*
 * A search strip that, once editing begins, grows into a tinted header with a cancel button and
 * lays a dimming mask over the rest of its superview. Typed text goes to the delegate and shows a
 * result table inside the mask. ShowMaskView and HiddenMaskView animate between the resting and
 * editing layouts. A generation counter lets the hide animation's completion skip its cleanup when
 * a new search began meanwhile. Parts are made lazily by their getters; the mask lies on the
 * superview, holds the view weakly, and is removed in the destructor.
 */
#include "src/common/HZSearchView.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "src/ui/Colors.h"

namespace velmor {

namespace {
const gfx::Color kRestGrey = gfx::Color::rgb(246, 246, 246);

gfx::Size screen() {
  return ui::Application::shared().screenSize();
}
}  // namespace

// The search bar's calls, passed to the view that owns both.
struct HZSearchView::BarDelegate : ui::SearchBarDelegate {
  // A raw back pointer; the destructor unhooks the bar's delegate.
  HZSearchView* view = nullptr;
  bool searchBarShouldBeginEditing(ui::SearchBar&) override { return view->searchBarShouldBeginEditing(); }
  void textDidChange(ui::SearchBar&, const std::string& text) override { view->textDidChange(text); }
};

std::shared_ptr<HZSearchView> HZSearchView::create(const gfx::Rect& frame) {
  return std::make_shared<HZSearchView>(frame);
}

HZSearchView::HZSearchView(const gfx::Rect& frame)
    : ui::View(gfx::Rect(frame.x(), frame.y(), screen().width, kRestHeight)) {
  // Remembered so HiddenMaskView can return to it.
  restingFrame_ = this->frame();
  setBackgroundColor(kRestGrey);
  setAccessibilityIdentifier("search");
  addSubview(searchBar());
}

HZSearchView::~HZSearchView() {
  if (searchBar_) searchBar_->setDelegate({});
  // The mask lies on the holding screen's view, which may outlive this view.
  if (maskView_) maskView_->removeFromSuperview();
}

const std::shared_ptr<ui::SearchBar>& HZSearchView::searchBar() {
  if (searchBar_) return searchBar_;
  // Built from the constructor, so its width is the screen width.
  searchBar_ = std::make_shared<ui::SearchBar>(gfx::Rect(0, 0, frame().width(), kRestHeight));
  barDelegate_ = std::make_shared<BarDelegate>();
  barDelegate_->view = this;
  searchBar_->setDelegate(barDelegate_);
  searchBar_->setBackgroundColor(kRestGrey);
  searchBar_->setAutocorrectionType(ui::AutocorrectionType::No);
  searchBar_->setAutocapitalizationType(ui::AutocapitalizationType::None);
  // No background image: the bar's colour shows.
  searchBar_->setBackgroundImage(nullptr);
  // Often empty at this point; setPlaceholder updates the bar later.
  searchBar_->setPlaceholder(placeholder_);
  searchBar_->setAccessibilityIdentifier("searchBar");
  return searchBar_;
}

const std::shared_ptr<ui::Button>& HZSearchView::cancelBtn() {
  if (cancelBtn_) return cancelBtn_;
  cancelBtn_ = std::make_shared<ui::Button>();
  cancelBtn_->buttonType = ui::ButtonType::System;
  cancelBtn_->setImage(gfx::Image::named("取消"));
  cancelBtn_->setAccessibilityIdentifier("cancelBtn");
  // Captures `this` directly; the button is a member of the view.
  cancelBtn_->addTarget(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { HiddenMaskView(); });
  return cancelBtn_;
}

const std::shared_ptr<ui::Button>& HZSearchView::maskView() {
  if (maskView_) return maskView_;
  maskView_ = std::make_shared<ui::Button>();
  maskView_->buttonType = ui::ButtonType::System;
  maskView_->setBackgroundColor(gfx::Color::rgb(0, 0, 0, 0.6));
  maskView_->setAccessibilityIdentifier("maskView");
  // The mask may outlive the view (it lies on the screen's view): it holds the view weakly.
  std::weak_ptr<View> weak = weak_from_this();
  maskView_->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
    // The cast relies on the weak pointer having come from this HZSearchView.
    if (auto v = std::static_pointer_cast<HZSearchView>(weak.lock())) v->HiddenMaskView();
  });
  return maskView_;
}

const std::shared_ptr<ui::TableView>& HZSearchView::searchResultTableView() {
  if (searchResultTableView_) return searchResultTableView_;
  const auto s = screen();
  // Fills the screen below the header: height = screen height - kHeaderHeight.
  searchResultTableView_ = std::make_shared<ui::TableView>(gfx::Rect(0, 0, s.width, s.height - kHeaderHeight),
                                                           ui::TableViewStyle::Plain);
  searchResultTableView_->setAccessibilityIdentifier("searchResultTableView");
  // The table takes the delegate and data source held when it is first made.
  searchResultTableView_->setDelegate(tableDelegate_);
  searchResultTableView_->setDataSource(dataSource_);
  return searchResultTableView_;
}

void HZSearchView::setPlaceholder(const std::string& p) {
  placeholder_ = p;
  searchBar()->setPlaceholder(p);
}

double HZSearchView::restingBarWidth() const {
  // On a 375-wide screen: 331 with the cancel button, 375 without.
  return screen().width - (showsCancelButton_ ? 44 : 0);
}

void HZSearchView::setShowsCancelButton(bool shows) {
  showsCancelButton_ = shows;
  searchBar()->setFrame(gfx::Rect(0, 0, restingBarWidth(), kRestHeight));
}

void HZSearchView::setNavigationBarHidden(bool hidden) {
  // With no enclosing controller or navigation controller, nothing changes.
  auto* vc = enclosingViewController();
  auto* nav = vc ? vc->navigationController() : nullptr;
  if (nav) nav->setNavigationBarHidden(hidden);
}

void HZSearchView::ShowMaskView() {
  // Bumping the generation voids the cleanup of any hide still animating.
  ++generation_;
  editing_ = true;
  const auto s = screen();
  auto& mask = maskView();
  // Without a superview the mask is made but not shown. Otherwise it starts below the header and
  // is a full screen high.
  if (auto* host = superview()) {
    mask->setFrame(gfx::Rect(0, kHeaderHeight, s.width, s.height));
    host->addSubview(mask);
  }
  auto self = shared_from_this();
  ui::View::animate(kAnimation,
                    [&] {
                      setFrame(gfx::Rect(0, 0, s.width, kHeaderHeight));
                      // Bar 20 down and 40 short of the width, cancel button in the last 44: on
                      // 375, bar width 335 and button x 331.
                      searchBar()->setFrame(gfx::Rect(0, 20, s.width - 40, kRestHeight));
                      cancelBtn()->setFrame(gfx::Rect(s.width - 44, 20, 44, 44));
                      addSubview(cancelBtn());
                      setBackgroundColor(kAccent);
                      searchBar()->setBackgroundColor(kAccent);
                      setNavigationBarHidden(true);
                    },
                    nullptr, {self, searchBar()});
}

void HZSearchView::HiddenMaskView() {
  // Captured for the completion; any later show or hide changes it, and the completion then skips
  // its cleanup.
  const uint64_t generation = ++generation_;
  editing_ = false;
  auto self = shared_from_this();
  // The delegate hears of the hide before the animation starts.
  if (auto d = delegate_.lock()) d->searchViewWillHide(*this);
  ui::View::animate(
      kAnimation,
      [&] {
        setFrame(restingFrame_);
        searchBar()->setFrame(gfx::Rect(0, 0, screen().width, kRestHeight));
        setBackgroundColor(gfx::Color::clear());
        searchBar()->setBackgroundColor(kRestGrey);
        if (cancelBtn_) cancelBtn_->removeFromSuperview();
        // Overrides the full width set above with the resting width, which is narrower when the
        // cancel button is shown.
        setShowsCancelButton(showsCancelButton_);
        setNavigationBarHidden(false);
      },
      [weak = std::weak_ptr<View>(self), generation](bool) {
        auto v = std::static_pointer_cast<HZSearchView>(weak.lock());
        // A search begun again while the view went back keeps its mask and table.
        if (!v || v->generation_ != generation) return;
        // Cleanup waits for the animation: the keyboard goes, the text is cleared, and the mask
        // and table are removed.
        v->searchBar()->resignFirstResponder();
        v->searchBar()->setText("");
        if (v->maskView_) v->maskView_->removeFromSuperview();
        if (v->searchResultTableView_) v->searchResultTableView_->removeFromSuperview();
      },
      {self, searchBar()});
}

bool HZSearchView::searchBarShouldBeginEditing() {
  // Only the first begin animates; beginning again while editing just allows the edit.
  if (!editing_) ShowMaskView();
  return true;
}

void HZSearchView::textDidChange(const std::string& t) {
  auto d = delegate_.lock();
  // With no delegate or empty text nothing happens, and a table already shown stays.
  if (!d || t.empty()) return;
  auto& table = searchResultTableView();
  auto& mask = maskView();
  // Width from the mask, height the screen below the header.
  table->setFrame(gfx::Rect(0, 0, mask->frame().width(), screen().height - kHeaderHeight));
  // Added once; later changes only reframe it.
  if (table->superview() != mask.get()) mask->addSubview(table);
  // The delegate gets the text after the table is in place.
  d->searchBar(*searchBar(), t);
}

}  // namespace velmor
