/*
 * Links a search bar to a results table laid over a contents controller's view. make registers the
 * controller as the bar's display observer; beginning to edit or typing makes it active, and
 * update() adds, moves or removes the table. The table shows only while the controller is active,
 * the bar and contents are both alive, and the bar's text is not empty. The table is made on first
 * use and takes whichever data source and delegate are set, before or after it exists. Only the
 * table is owned; everything else is held weakly.
 */
#include "platform/ui/SearchDisplayController.h"

#include <algorithm>

namespace ui {

std::shared_ptr<SearchDisplayController> SearchDisplayController::make(
    const std::shared_ptr<SearchBar>& bar, const std::shared_ptr<ViewController>& contents) {
  // The constructor is private, so std::make_shared cannot reach it.
  std::shared_ptr<SearchDisplayController> c(new SearchDisplayController());
  c->bar_ = bar;
  c->contents_ = contents;
  // The bar keeps only a weak reference, so the caller must hold the returned pointer for events
  // to arrive.
  if (bar) bar->setDisplayObserver(std::static_pointer_cast<SearchBarDelegate>(c));
  return c;
}

const std::shared_ptr<TableView>& SearchDisplayController::searchResultsTableView() {
  if (!results_) {
    results_ = std::make_shared<TableView>(Rect(), TableViewStyle::Plain);
    results_->setBackgroundColor(Color::whiteColor());
    results_->setAccessibilityIdentifier("searchResultsTableView");
    results_->setDataSource(dataSource_);
    results_->setDelegate(tableDelegate_);
  }
  return results_;
}

void SearchDisplayController::setSearchResultsDataSource(std::weak_ptr<TableViewDataSource> ds) {
  dataSource_ = std::move(ds);
  if (results_) results_->setDataSource(dataSource_);
}

void SearchDisplayController::setSearchResultsDelegate(std::weak_ptr<TableViewDelegate> d) {
  tableDelegate_ = std::move(d);
  if (results_) results_->setDelegate(tableDelegate_);
}

bool SearchDisplayController::isShowingResults() const {
  return results_ && results_->superview() && !results_->isHidden();
}

void SearchDisplayController::setActive(bool active) {
  // A repeated call does nothing, so deactivating twice does not clear the text twice.
  if (active_ == active) return;
  active_ = active;
  if (!active) {
    if (auto bar = bar_.lock()) {
      // setText tells no listener, so clearing does not come back here through textDidChange;
      // update() below removes the table.
      bar->setText("");
      bar->resignFirstResponder();
    }
  }
  update();
}

void SearchDisplayController::update() {
  auto bar = bar_.lock();
  auto contents = contents_.lock();
  const bool show = active_ && bar && contents && !bar->text().empty();
  if (!show) {
    if (results_) results_->removeFromSuperview();
    return;
  }
  auto& table = searchResultsTableView();
  View& host = *contents->view();
  // Over the list from the bar's lower edge down, wherever the list has scrolled the bar to.
  const Rect barFrame =
      bar->superview() ? Rect(bar->convertPointToView(Point{0, 0}, &host), bar->bounds().size) : bar->frame();
  // Clamped so the table never starts above the host's top edge.
  const double top = std::max(0.0, barFrame.maxY());
  const Rect frame(0, top, host.bounds().width(), std::max(0.0, host.bounds().height() - top));
  if (table->superview() != &host) {
    table->setFrame(frame);
    // The delegate hears about the table before it is added, only when it is first placed in this
    // host.
    if (auto d = delegate_.lock()) d->willShowSearchResultsTableView(*this, *table);
    host.addSubview(table);
  } else {
    table->setFrame(frame);
    // Later updates reposition the table and keep it above views added to the host since.
    host.bringSubviewToFront(table.get());
  }
}

void SearchDisplayController::searchBarTextDidBeginEditing(SearchBar&) {
  // Listeners may drop this controller during the call; this keeps it alive until update finishes.
  auto keep = shared_from_this();
  active_ = true;
  update();
}

void SearchDisplayController::textDidChange(SearchBar&, const std::string& text) {
  auto keep = shared_from_this();
  if (!active_) active_ = true;
  update();
  auto d = delegate_.lock();
  // Without a delegate the table always reloads; nothing reloads while the table has never been
  // made.
  if ((!d || d->shouldReloadTableForSearchString(*this, text)) && results_) results_->reloadData();
}

void SearchDisplayController::searchBarCancelButtonClicked(SearchBar&) {
  auto keep = shared_from_this();
  setActive(false);
}

}  // namespace ui
