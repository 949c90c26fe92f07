/*
 * Fetches the user's mentionable friends and shows them in two tables that share one set of
 * callbacks: the grouped main list, and the results list of the search display controller. On a
 * reply, requestdata rebuilds, in order, the raw `serverDataArr`, the `ContactModel` list
 * `dataArr`, the groups `rowArr` and the index titles `sectionArr`, then reloads. Typing in the
 * search bar rebuilds `searchResultArr` from `dataArr`. Every table callback first asks
 * `isSearchList` which table calls, and reads the matching array. A picked row goes to the weak
 * delegate as an id and a nickname, and then the controller pops itself.
 */
#include "src/record/FriendSearchController.h"

#include "platform/base/Transliterate.h"
#include "platform/base/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/services/ImageLoader.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "src/net/Api.h"
#include "src/net/Reply.h"
#include "src/record/ContactTableViewCell.h"
#include "src/ui/SharedSelf.h"

namespace velmor {

namespace {
// One grey for the view, the table and the section header labels, so the header strips do not
// stand out from the list.
const gfx::Color kListGrey = gfx::Color::rgb(240, 240, 240);
constexpr double kBarHeight = 64;
}  // namespace

void FriendSearchController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  setTitle("@");
  // The controller is handed to the table, the search bar and the search display controller as
  // their delegate through casts of this one shared pointer. The closures get only the weak copy,
  // so a button does not keep the screen alive.
  auto self = sharedSelf(this);
  std::weak_ptr<FriendSearchController> weak = self;
  requestdata();

  auto back = std::make_shared<ui::BarButtonItem>();
  back->image = gfx::Image::named("返回");
  back->accessibilityIdentifier = "click";
  back->action = [weak] {
    if (auto s = weak.lock()) s->click();
  };
  navigationItem().leftBarButtonItem = back;

  const auto screen = ui::Application::shared().screenSize();
  const double W = screen.width, H = screen.height;
  view()->setBackgroundColor(kListGrey);

  searchBar = std::make_shared<ui::SearchBar>(gfx::Rect(0, kBarHeight, W, 44));
  searchBar->setPlaceholder("搜索");
  searchBar->setBorder(0.5, gfx::Color::rgb(229, 229, 229));
  // The same shared pointer, cast to each delegate interface; the search bar shares ownership of
  // the controller rather than copying it.
  searchBar->setDelegate(std::static_pointer_cast<ui::SearchBarDelegate>(self));
  searchBar->setKeyboardType(ui::KeyboardType::Default);
  searchBar->setShowsCancelButton(false);
  searchBar->setAccessibilityIdentifier("searchBar");

  // The list starts below the navigation bar; the footer picture lies over its foot.
  tableView = std::make_shared<ui::TableView>(gfx::Rect(0, kBarHeight, W, H - kBarHeight));
  tableView->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
  tableView->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
  tableView->sectionIndexBackgroundColor = gfx::Color::clear();
  tableView->sectionIndexColor = gfx::Color::white(1.0 / 3);
  tableView->setBackgroundColor(kListGrey);
  tableView->setTableHeaderView(searchBar);
  tableView->setTableFooterView(std::make_shared<ui::View>());
  tableView->setAccessibilityIdentifier("tableView");
  view()->addSubview(tableView);

  // Added after the table, so the 49-point picture draws over the table's bottom 49 points.
  auto footer = std::make_shared<ui::ImageView>(gfx::Rect(0, H - 49, W, 49));
  footer->setImage(gfx::Image::named("footerImage"));
  footer->setContentMode(ui::ContentMode::ScaleToFill);
  view()->addSubview(footer);

  // Shown without animation while loading; viewWillAppear shows the bar again, animated when the
  // appearance is.
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, false);
  // The results table gets this controller as its data source and delegate too. That is why each
  // callback below must tell the two tables apart.
  searchDisplayController = ui::SearchDisplayController::make(searchBar, self);
  searchDisplayController->setDelegate(std::static_pointer_cast<ui::SearchDisplayDelegate>(self));
  searchDisplayController->setSearchResultsDataSource(
      std::static_pointer_cast<ui::TableViewDataSource>(self));
  searchDisplayController->setSearchResultsDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
  searchResultArr.clear();
}

void FriendSearchController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, animated);
  ui::Application::shared().statusBarHidden = false;
}

void FriendSearchController::requestdata() {
  // Replies that come after the controller is gone are dropped when the weak pointer fails to
  // lock.
  auto weak = weakSelf(this);
  api::queryAitList(base::UserDefaults::standard().stringForKey("user_id"))
      .send([weak](const RequestError* error, const std::optional<std::string>& data) {
        auto s = weak.lock();
        if (!s) return;
        handleReply(*s, error, data, [&](const base::Json& root) {
          // A list that is not a list names nobody.
          base::Value list = base::Value::at(root, "list");
          // A missing or non-array "list" becomes an empty array, so the loop adds nobody and the
          // table reloads empty.
          s->serverDataArr = list.isArray() ? std::move(list).json() : base::Json::array();
          s->dataArr.clear();
          for (const auto& item : s->serverDataArr) {
            ContactModel m;
            const base::Value name = base::Value::at(item, "nick_name");
            // A nickname that is neither a string nor a number is not set, and it later reads as
            // "" through `value_or`.
            if (name.isString() || name.isNumber()) m.setName(name.text());
            m.user_avatar = base::Value::at(item, "user_avatar").text();
            // No id gives "", never the text "(null)" as somebody's id.
            m.friend_id = base::Value::at(item, "friend_id").text();
            s->dataArr.push_back(std::move(m));
          }
          // `sectionArr` is derived from `rowArr`, so these two must run in this order, after
          // `dataArr` is complete.
          s->rowArr = ContactDataHelper::getFriendListDataBy(s->dataArr);
          s->sectionArr = ContactDataHelper::getFriendListSectionBy(s->rowArr);
          s->tableView->reloadData();
        });
      });
}

void FriendSearchController::click() {
  if (auto* nav = navigationController()) nav->popViewController(true);
}

void FriendSearchController::filterContentForSearchText(const std::string& searchText, const std::string&) {
  // Every call starts from nothing, so the results always match only the latest text. The scope
  // argument is not read.
  searchResultArr.clear();
  for (const auto& f : dataArr) {
    // The nickname itself, not its key: a Latin text does not find a Han name.
    const std::string name = f.nick_name.value_or("");
    if (!base::containsIgnoringCaseAndDiacritics(name, searchText)) continue;
    // Each entry holds its own copy of the contact, so a result row does not depend on `rowArr`
    // keeping its layout.
    searchResultArr.push_back({name, f.user_avatar.value_or(""), f});
  }
}

bool FriendSearchController::isSearchList(const ui::TableView& t) const {
  // The table delegates are set before the search display controller exists, so a callback that
  // comes in between counts as the main list.
  return searchDisplayController && &t == searchDisplayController->searchResultsTableView().get();
}

const ContactModel* FriendSearchController::contactAt(ui::TableView& t, const ui::IndexPath& ip) const {
  // Gives a pointer into `searchResultArr` or `rowArr`, or null for a negative or out-of-range
  // path. On the main list, for example, section 2 with `rowArr.size()` == 2 gives null. The
  // pointer stays valid only until the next rebuild.
  if (ip.row < 0 || ip.section < 0) return nullptr;
  const auto row = static_cast<size_t>(ip.row);
  // The search list has one section, so only the row is checked there.
  if (isSearchList(t)) return row < searchResultArr.size() ? &searchResultArr[row].contact : nullptr;
  const auto section = static_cast<size_t>(ip.section);
  if (section >= rowArr.size() || row >= rowArr[section].size()) return nullptr;
  return &rowArr[section][row];
}

int FriendSearchController::numberOfSections(ui::TableView& t) {
  // The search results always form a single section.
  return isSearchList(t) ? 1 : static_cast<int>(rowArr.size());
}

int FriendSearchController::numberOfRowsInSection(ui::TableView& t, int section) {
  if (isSearchList(t)) return static_cast<int>(searchResultArr.size());
  if (section < 0 || static_cast<size_t>(section) >= rowArr.size()) return 0;
  return static_cast<int>(rowArr[static_cast<size_t>(section)].size());
}

std::shared_ptr<ui::TableViewCell> FriendSearchController::cellForRowAtIndexPath(ui::TableView& t,
                                                                                 const ui::IndexPath& ip) {
  auto cell = t.dequeueReusableCellAs<ContactTableViewCell>(ContactTableViewCell::kReuseIdentifier);
  // A fresh cell is made only when none can be reused.
  if (!cell) cell = std::make_shared<ContactTableViewCell>();
  cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
  std::string name, avatar;
  // A row out of range leaves the name and the avatar empty, so the cell shows no name and only
  // the placeholder picture.
  if (isSearchList(t)) {
    if (ip.row >= 0 && static_cast<size_t>(ip.row) < searchResultArr.size()) {
      name = searchResultArr[static_cast<size_t>(ip.row)].nick_name;
      avatar = searchResultArr[static_cast<size_t>(ip.row)].user_avatar;
    }
  } else if (const ContactModel* c = contactAt(t, ip)) {
    name = c->nick_name.value_or("");
    avatar = c->user_avatar.value_or("");
  }
  // The named picture is passed as the placeholder for the avatar address.
  services::ImageLoader::shared().setImage(*cell->headImageView(), avatar, gfx::Image::named("默认头像"));
  cell->nameLabel()->setText(name);
  return cell;
}

std::vector<std::string> FriendSearchController::sectionIndexTitlesForTableView(ui::TableView& t) {
  // The search list shows no section index.
  return isSearchList(t) ? std::vector<std::string>() : sectionArr;
}

// For example, tapping the fourth index title (index 3) scrolls to section 2.
int FriendSearchController::sectionForSectionIndexTitle(ui::TableView&, const std::string&, int index) {
  // Entry 0 is the search symbol, which shows no section.
  return index - 1;
}

double FriendSearchController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
  return 50;
}

double FriendSearchController::heightForHeaderInSection(ui::TableView& t, int) {
  // The search list has no headers: a height of 0 here, and a null view in viewForHeaderInSection.
  return isSearchList(t) ? 0 : 22;
}

std::shared_ptr<ui::View> FriendSearchController::viewForHeaderInSection(ui::TableView& t, int section) {
  if (isSearchList(t)) return nullptr;
  auto label = std::make_shared<ui::Label>();
  label->setFont(text::Font::systemFont(14.5));
  label->setTextColor(gfx::Color::white(0.5));
  label->setBackgroundColor(kListGrey);
  // The titles are shifted by one for the same reason as the index. Section 0 shows
  // `sectionArr[1]`; a section with no title shows only the two spaces.
  const auto at = static_cast<size_t>(section) + 1;
  label->setText("  " + (section >= 0 && at < sectionArr.size() ? sectionArr[at] : std::string()));
  return label;
}

void FriendSearchController::didSelectRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) {
  const ContactModel* c = contactAt(t, ip);
  if (!c) return;
  // The pick is copied before the delegate runs, so its values do not depend on what that call
  // does to this controller's arrays. `keep` holds the controller alive until the pop is done.
  const ContactModel picked = *c;
  auto keep = shared_from_this();
  // With no delegate, the pick is lost but the picker still closes.
  if (auto d = delegate.lock()) d->getPeopleId(picked.friend_id.value_or(""), picked.nick_name.value_or(""));
  if (auto* nav = navigationController()) nav->popViewController(true);
}

void FriendSearchController::searchBarTextDidBeginEditing(ui::SearchBar& bar) {
  // The cancel button shows only while the user edits, and its title is set again each time.
  bar.setShowsCancelButton(true);
  bar.cancelButton()->setTitle("取消");
}

void FriendSearchController::searchBarCancelButtonClicked(ui::SearchBar& bar) {
  bar.resignFirstResponder();
  bar.setShowsCancelButton(false);
}

void FriendSearchController::willShowSearchResultsTableView(ui::SearchDisplayController&, ui::TableView& t) {
  // The results table gets an empty footer view, like the main list's.
  t.setTableFooterView(std::make_shared<ui::View>());
}

bool FriendSearchController::shouldReloadTableForSearchString(ui::SearchDisplayController&,
                                                              const std::string& text) {
  // Returning true makes the results table reload from the new `searchResultArr`.
  filterContentForSearchText(text);
  return true;
}

}  // namespace velmor
