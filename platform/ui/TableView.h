#pragma once
// A list of rows in sections. The table asks its data source and delegate as a phone's table does:
// counts, heights (all of them, at every reload), cells by reuse identifier, selection, end of
// display. It keeps cells only for the rows that intersect its bounds (content offset and size);
// a row that leaves gets did-end-displaying and its cell goes to the reuse pool, so the next dequeue
// under that identifier returns it. Rows that stay visible keep their cells.
//
// The first layout or query loads the data, as on a phone; reloadData reloads it (every visible cell
// ends displaying first, the selection is cleared). Row insertions and deletions happen at once.
//
// Headers and footers scroll with their section (no floating headers); a header or footer shows when
// its height is above 0. Data source and delegate are not owned (std::weak_ptr; see ScrollView.h).
//
// Taps: tapRow(indexPath) is a tap on an empty part of a visible row; tapRowAtPoint(point) hit-tests
// the row's views first, in the touch order of Responder.h (a control consumes the tap; a rich-text
// span or a tap recogniser handles it before the row is selected).

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/VisibleRange.h"
#include "platform/ui/ViewController.h"

namespace ui {

class TableView;

// An entry of a section index drawn as a magnifier (the search at the top of the list).
inline constexpr const char* kTableViewIndexSearch = "{search}";

enum class TableViewStyle { Plain, Grouped };
enum class TableViewCellStyle { Default, Value1, Value2, Subtitle };
enum class TableViewCellSelectionStyle { None, Blue, Gray, Default };
enum class TableViewCellAccessoryType {
  None,
  DisclosureIndicator,
  DetailDisclosureButton,
  Checkmark,
  DetailButton
};
enum class TableViewCellSeparatorStyle { None, SingleLine };
enum class TableViewScrollPosition { None, Top, Middle, Bottom };
enum class TableViewRowAnimation { None, Fade, Right, Left, Top, Bottom, Middle, Automatic };
enum class TableViewCellEditingStyle { None, Delete, Insert };

// A button a leftward swipe shows at the right end of a row. Its handler runs with the row once the
// row has closed again.
struct TableViewRowAction {
  std::string title;
  Color backgroundColor = Color::rgb(255, 59, 48);
  std::function<void(const IndexPath&)> handler;
};

class TableViewCell : public View {
 public:
  explicit TableViewCell(TableViewCellStyle style = TableViewCellStyle::Default,
                         std::string reuseIdentifier = "");

  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  void setReuseIdentifier(std::string id) { reuseIdentifier_ = std::move(id); }
  TableViewCellStyle cellStyle() const { return style_; }

  // Where the cell's own content goes; as large as the cell less its accessory.
  const std::shared_ptr<View>& contentView() const { return contentView_; }
  // Made on first use, inside the content view.
  const std::shared_ptr<Label>& textLabel();
  const std::shared_ptr<Label>& detailTextLabel();
  const std::shared_ptr<ImageView>& imageView();

  TableViewCellSelectionStyle selectionStyle = TableViewCellSelectionStyle::Default;
  TableViewCellAccessoryType accessoryType = TableViewCellAccessoryType::None;
  void setAccessoryView(std::shared_ptr<View> v);
  const std::shared_ptr<View>& accessoryView() const { return accessoryView_; }
  void setBackgroundView(std::shared_ptr<View> v);
  const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }
  void setSelectedBackgroundView(std::shared_ptr<View> v);
  const std::shared_ptr<View>& selectedBackgroundView() const { return selectedBackgroundView_; }
  EdgeInsets separatorInset{0, 15, 0, 0};
  // The thin line at the bottom (shown when the table's separator style is single line).
  const std::shared_ptr<View>& separatorView() const { return separator_; }

  bool isSelected() const { return selected_; }
  virtual void setSelected(bool selected, bool animated = false);
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool highlighted, bool animated = false);

  // Before the cell is handed out again by a dequeue.
  virtual void prepareForReuse() {}
  // Once, right after a registered factory made the cell (the cell is owned by a shared_ptr by then,
  // so it may hand out weak references to itself, e.g. as a delegate).
  virtual void awakeFromNib() {}

  void layoutSubviews() override;

  // The width the row's open actions take at its right end: the row's content slides left by it to
  // reveal them (0 when closed). The table sets it.
  double revealedActionsWidth() const { return revealed_; }
  void setRevealedActionsWidth(double width, bool animated);

 private:
  TableViewCellStyle style_;
  std::string reuseIdentifier_;
  std::shared_ptr<View> contentView_;
  std::shared_ptr<Label> textLabel_, detailTextLabel_;
  std::shared_ptr<ImageView> imageView_;
  std::shared_ptr<View> accessoryView_, backgroundView_, selectedBackgroundView_, separator_;
  bool selected_ = false;
  bool highlighted_ = false;
  double revealed_ = 0;
};

using TableViewCellRef = std::shared_ptr<TableViewCell>;

class TableViewDataSource {
 public:
  virtual ~TableViewDataSource() = default;
  virtual int numberOfSections(TableView&) { return 1; }
  virtual int numberOfRowsInSection(TableView&, int section) = 0;
  // A cell for a row that is about to show; nullptr shows an empty cell.
  virtual std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, const IndexPath&) = 0;
  // Shown in a plain label when the delegate gives no header (footer) view and the height is above 0.
  virtual std::string titleForHeaderInSection(TableView&, int /*section*/) { return ""; }
  virtual std::string titleForFooterInSection(TableView&, int /*section*/) { return ""; }
  // Rows that answer yes and have no actions of the delegate's get one "删除" action, which commits
  // the delete editing style.
  virtual bool canEditRowAtIndexPath(TableView&, const IndexPath&) { return false; }
  virtual void commitEditingStyle(TableView&, TableViewCellEditingStyle, const IndexPath&) {}
  // The section index down the right edge (none when empty), asked at each reload, and the section a
  // tap on entry `index` shows (below 0: none). Unanswered, entry i shows section i.
  virtual std::vector<std::string> sectionIndexTitlesForTableView(TableView&) { return {}; }
  virtual int sectionForSectionIndexTitle(TableView&, const std::string& /*title*/, int index) {
    return index;
  }
};

class TableViewDelegate : public virtual ScrollViewDelegate {
 public:
  // Unanswered heights are the table's rowHeight, sectionHeaderHeight and sectionFooterHeight.
  virtual double heightForRowAtIndexPath(TableView& t, const IndexPath&);
  virtual double heightForHeaderInSection(TableView& t, int section);
  virtual double heightForFooterInSection(TableView& t, int section);
  virtual std::shared_ptr<View> viewForHeaderInSection(TableView&, int /*section*/) { return nullptr; }
  virtual std::shared_ptr<View> viewForFooterInSection(TableView&, int /*section*/) { return nullptr; }
  virtual void willDisplayCell(TableView&, TableViewCell&, const IndexPath&) {}
  virtual void didEndDisplayingCell(TableView&, TableViewCell&, const IndexPath&) {}
  virtual void didSelectRowAtIndexPath(TableView&, const IndexPath&) {}
  virtual void didDeselectRowAtIndexPath(TableView&, const IndexPath&) {}
  // The buttons a leftward swipe shows on the row, first one leftmost; none: the row does not open
  // (unless the data source lets it be edited, see canEditRowAtIndexPath).
  virtual std::vector<TableViewRowAction> editActionsForRowAtIndexPath(TableView&, const IndexPath&) {
    return {};
  }
};

class TableView : public ScrollView {
 public:
  explicit TableView(const Rect& frame = Rect(), TableViewStyle style = TableViewStyle::Plain);
  ~TableView() override;

  TableViewStyle style() const { return style_; }

  void setDataSource(std::weak_ptr<TableViewDataSource> ds);
  std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
  // The delegate is also the scroll delegate.
  void setDelegate(std::weak_ptr<TableViewDelegate> d);
  std::shared_ptr<TableViewDelegate> delegate() const { return delegate_.lock(); }

  double rowHeight = 44;
  double sectionHeaderHeight = 0;
  double sectionFooterHeight = 0;
  TableViewCellSeparatorStyle separatorStyle = TableViewCellSeparatorStyle::SingleLine;
  Color separatorColor = Color::rgb(200, 199, 204);
  bool allowsSelection = true;
  Color sectionIndexColor = Color::rgb(0, 122, 255);
  Color sectionIndexBackgroundColor = Color::clear();

  // Above the first section / below the last one; their heights are their frames' heights.
  void setTableHeaderView(std::shared_ptr<View> v);
  const std::shared_ptr<View>& tableHeaderView() const { return tableHeader_; }
  void setTableFooterView(std::shared_ptr<View> v);
  const std::shared_ptr<View>& tableFooterView() const { return tableFooter_; }

  // Cells: a factory per reuse identifier (the stand-in for registering a nib or a class).
  void registerCell(const std::string& identifier, std::function<std::shared_ptr<TableViewCell>()> factory);
  template <class T>
  void registerCell(const std::string& identifier) {
    registerCell(identifier, [] { return std::make_shared<T>(); });
  }
  // A cell that left the screen under `identifier`, else a new one from its factory; nullptr when
  // the identifier was never registered and no such cell waits (a phone would fail hard on the
  // index-path form; this table then shows an empty cell).
  std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& identifier);
  std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& identifier, const IndexPath&);
  template <class T>
  std::shared_ptr<T> dequeueReusableCellAs(const std::string& identifier) {
    return std::dynamic_pointer_cast<T>(dequeueReusableCell(identifier));
  }

  void reloadData();
  void reloadRows(const std::vector<IndexPath>& rows, TableViewRowAnimation = TableViewRowAnimation::None);
  // The data source has already changed; rows are numbered as after the change.
  void insertRows(const std::vector<IndexPath>& rows, TableViewRowAnimation = TableViewRowAnimation::None);
  // The data source has already changed; rows are numbered as before the change.
  void deleteRows(const std::vector<IndexPath>& rows, TableViewRowAnimation = TableViewRowAnimation::None);

  int numberOfSections();
  int numberOfRowsInSection(int section);

  std::vector<std::shared_ptr<TableViewCell>> visibleCells();
  std::vector<IndexPath> indexPathsForVisibleRows();
  // The visible row's cell; nullptr when the row is not on screen (or does not exist).
  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(const IndexPath& ip);
  // Content coordinates; an empty rect at the origin for a row that does not exist.
  Rect rectForRowAtIndexPath(const IndexPath& ip);
  Rect rectForHeaderInSection(int section);
  Rect rectForFooterInSection(int section);
  std::optional<IndexPath> indexPathForRowAtPoint(Point contentPoint);
  std::optional<IndexPath> indexPathForCell(const TableViewCell* cell);
  std::shared_ptr<View> headerViewForSection(int section);
  std::shared_ptr<View> footerViewForSection(int section);

  // Programmatic selection: no delegate calls.
  void selectRow(std::optional<IndexPath> ip, bool animated,
                 TableViewScrollPosition position = TableViewScrollPosition::None);
  void deselectRow(const IndexPath& ip, bool animated);
  std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }
  void scrollToRowAtIndexPath(const IndexPath& ip, TableViewScrollPosition position, bool animated);

  // A user's tap on a visible row (see above). False when the row is not on screen.
  bool tapRow(const IndexPath& ip);
  // A user's tap at a point in the table's (content) coordinates. False when it hit nothing.
  // While a row shows its actions, a tap anywhere but on an action only closes it.
  bool tapRowAtPoint(Point contentPoint);

  // Row actions. A leftward swipe on a visible row shows its actions (closing any other open row);
  // false when the row has none. A tap on one runs it; a tap elsewhere, a scroll or a reload closes.
  bool swipeRow(const IndexPath& ip);
  bool swipeRowAtPoint(Point contentPoint);
  // A finger dragging a row sideways (points in the table's content coordinates): the row follows it,
  // uncovering its actions, and on release stays open when more than half of them show, else closes.
  // beginRowDrag answers false, doing nothing, when the row there has no actions; a drag that begins
  // on the open row moves it from where it is.
  bool beginRowDrag(Point contentPoint);
  void dragRow(double dx);  // the finger's movement since the drag began, negative to the left
  void endRowDrag();
  std::optional<IndexPath> rowWithOpenActions() const { return openRow_; }
  // The buttons of the open row, first action first (empty when no row is open).
  const std::vector<std::shared_ptr<Button>>& rowActionButtons() const { return actionButtons_; }
  // Runs action `index` of the open row as a tap on its button would. False when there is none.
  bool tapRowAction(size_t index);
  void closeRowActions();

  // The section index as of the last reload, and a user's tap on entry `entry` of it: the table
  // scrolls to the section the data source names. False when that names no section.
  const std::vector<std::string>& sectionIndexTitles() const { return indexTitles_; }
  bool tapSectionIndex(int entry);
  // The index's strip in the table's (content) coordinates, along the visible right edge; empty
  // without titles. Each entry is kSectionIndexEntryHeight high, the column centred in the strip.
  Rect sectionIndexFrame() const;
  static constexpr double kSectionIndexWidth = 16;
  static constexpr double kSectionIndexEntryHeight = 14;

  void layoutSubviews() override;

 protected:
  void contentOffsetDidChange() override;
  void prepareContent() override { sync(); }

 private:
  struct Section {
    double headerY = 0, headerH = 0;
    std::vector<double> rowY, rowH;
    double footerY = 0, footerH = 0;
  };

  void ensureLoaded();
  void sync();  // loads if needed and lays out the visible rows for the current bounds
  void rebuildGeometry();
  void tile();
  void retireCell(const IndexPath& ip, const std::shared_ptr<TableViewCell>& cell);
  void removeAllVisible();
  // The tiling pass's questions (see VisibleRange.h).
  friend class VisibleRange<TableViewCell>;
  void reloadDuringTile();
  std::vector<std::pair<IndexPath, Rect>> wantedIn(const Rect& visible);
  std::shared_ptr<TableViewCell> cellFromDataSource(const IndexPath& ip);
  void placeCell(const std::shared_ptr<TableViewCell>& cell, const IndexPath& ip, const Rect& frame, bool fresh);
  void placeDecorations(const Rect& visible);
  void finishTile() { placeSectionIndex(); }
  std::vector<IndexPath> rowsIn(const Rect& r) const;
  bool validRow(const IndexPath& ip) const;
  Rect rowRect(const IndexPath& ip) const;
  void placeHeaderFooter(bool header, int section, const Rect& visible);
  void placeSectionIndex();
  void userSelect(const IndexPath& ip);
  // Puts the actions of `ip` on its cell and makes it the open row, `revealed` points of them shown.
  bool openRowActions(const IndexPath& ip, double revealed, bool animated);
  double openActionsWidth() const;
  void remapVisible(const std::function<std::optional<IndexPath>(const IndexPath&)>& map);

  TableViewStyle style_;
  std::weak_ptr<TableViewDataSource> dataSource_;
  std::weak_ptr<TableViewDelegate> delegate_;
  std::shared_ptr<View> tableHeader_, tableFooter_;
  VisibleRange<TableViewCell> cells_;
  std::vector<Section> sections_;
  std::map<int, std::shared_ptr<View>> headers_, footers_;
  std::optional<IndexPath> selected_;
  std::optional<IndexPath> openRow_;
  std::vector<TableViewRowAction> openActions_;
  std::vector<std::shared_ptr<Button>> actionButtons_;
  std::optional<IndexPath> draggedRow_;
  double dragStartWidth_ = 0;
  std::vector<std::string> indexTitles_;
  std::shared_ptr<View> indexView_;
  bool loaded_ = false;
};

using TableViewRef = std::shared_ptr<TableView>;

// A controller whose view is a table, with itself as the table's data source and delegate.
class TableViewController : public ViewController, public TableViewDataSource, public TableViewDelegate {
 public:
  explicit TableViewController(TableViewStyle style = TableViewStyle::Plain) : style_(style) {}
  void loadView() override;
  // The controller's view as a table (loads the view).
  std::shared_ptr<TableView> tableView();

  int numberOfRowsInSection(TableView&, int) override { return 0; }
  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, const IndexPath&) override {
    return nullptr;
  }

 private:
  TableViewStyle style_;
};

}  // namespace ui
