#pragma once
// The search bar of the video search and the user search. At rest a 44-point strip holding a search
// bar; while editing a 64-point yellow header across the top of the screen with a cancel button, the
// holding screen's navigation bar hidden and a dimming mask over the rest. Once the text is not empty
// the result table lies on the mask and the owner hears the text; the owner fills the table through
// the data source and delegate it handed over. Cancel or a tap on the mask puts everything back and
// clears the text without telling the owner.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/Control.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TableView.h"

namespace velmor {

class HZSearchView;

class HZSearchViewDelegate {
 public:
  virtual ~HZSearchViewDelegate() = default;
  // A typed change that left the text non-empty; `text` is the whole new text.
  virtual void searchBar(ui::SearchBar& bar, const std::string& text) = 0;
  // The view goes back to rest (cancel or the mask): the results leave the screen.
  virtual void searchViewWillHide(HZSearchView& /*view*/) {}
};

class HZSearchView : public ui::View {
 public:
  static constexpr double kAnimation = 0.2;
  static constexpr double kRestHeight = 44;
  static constexpr double kHeaderHeight = 64;

  // Keeps the origin of `frame`; the width becomes the screen's, the height 44.
  static std::shared_ptr<HZSearchView> create(const gfx::Rect& frame);
  explicit HZSearchView(const gfx::Rect& frame);
  ~HZSearchView() override;

  // The parts, each made on first use.
  const std::shared_ptr<ui::SearchBar>& searchBar();
  const std::shared_ptr<ui::Button>& cancelBtn();
  const std::shared_ptr<ui::Button>& maskView();
  // The result table takes the data source and delegate set at its first access; later ones don't
  // reach it.
  const std::shared_ptr<ui::TableView>& searchResultTableView();

  const std::string& placeholder() const { return placeholder_; }
  void setPlaceholder(const std::string& p);
  bool showsCancelButton() const { return showsCancelButton_; }
  // Narrows the resting bar by 44 points.
  void setShowsCancelButton(bool shows);

  // The owner's record of the text it searched; the view never writes it.
  std::string text;

  void setDelegate(std::weak_ptr<HZSearchViewDelegate> d) { delegate_ = std::move(d); }
  void setSearchResultsDataSource(std::weak_ptr<ui::TableViewDataSource> ds) { dataSource_ = std::move(ds); }
  void setSearchResultsDelegate(std::weak_ptr<ui::TableViewDelegate> d) { tableDelegate_ = std::move(d); }

  // Enter and leave the editing state.
  void ShowMaskView();
  void HiddenMaskView();
  bool isEditingState() const { return editing_; }
  gfx::Rect restingFrame() const { return restingFrame_; }

 private:
  struct BarDelegate;
  bool searchBarShouldBeginEditing();
  void textDidChange(const std::string& text);
  void setNavigationBarHidden(bool hidden);
  double restingBarWidth() const;

  gfx::Rect restingFrame_;
  std::string placeholder_;
  bool showsCancelButton_ = false;
  bool editing_ = false;
  // Counts the state changes, so that a hide's late completion leaves a search begun meanwhile alone.
  uint64_t generation_ = 0;
  std::weak_ptr<HZSearchViewDelegate> delegate_;
  std::weak_ptr<ui::TableViewDataSource> dataSource_;
  std::weak_ptr<ui::TableViewDelegate> tableDelegate_;
  std::shared_ptr<BarDelegate> barDelegate_;
  std::shared_ptr<ui::SearchBar> searchBar_;
  std::shared_ptr<ui::Button> cancelBtn_;
  std::shared_ptr<ui::Button> maskView_;
  std::shared_ptr<ui::TableView> searchResultTableView_;
};

}  // namespace velmor
