/*
 * Builds the profile table once, when the view loads, and fills it from a profile record.
 * `buildCells` makes all thirteen cells up front from the `kItems` table: each field row gets a
 * title and a right-aligned value label (the avatar row gets an image view), and the label is
 * stored into its outlet through a pointer to member. `showReply` checks the reply and hands its
 * `user` object to `showUser`, which turns the record into texts with `ProfileTexts::of` and puts
 * them on those outlets. The labels only exist after `viewDidLoad`, so `showUser` must not run
 * before it.
 */
#include "src/profile/ProfileDataTable.h"

#include "platform/services/ImageLoader.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "src/net/Reply.h"
#include "src/ui/HUD.h"
#include "src/ui/SharedSelf.h"

namespace velmor {

namespace {

const gfx::Color kDataGrey = gfx::Color::rgb(98, 98, 98);
const gfx::Color kLightGrey = gfx::Color::rgb(246, 246, 246);
constexpr double kTop = 64;
constexpr double kRowHeight = 50;
constexpr double kAvatarRowHeight = 70;
constexpr const char* kSecret = "保密";

std::string sexText(const base::Value& v) {
  // A record without a sex says nothing about it.
  if (v.isNil()) return kSecret;
  switch (v.integerValue()) {
    case 0:
      return "女";
    case 1:
      return "男";
    default:
      return kSecret;
  }
}

}  // namespace

// A value that is nil reads as an empty text for the nickname, age and signature, and the area
// stays empty unless both names are present.
ProfileTexts ProfileTexts::of(const base::Json& user, Page page) {
  using base::Value;
  ProfileTexts t;
  t.nick_name = Value::at(user, "nick_name").text();
  t.sex = sexText(Value::at(user, "sex"));
  t.age = Value::at(user, "age").text();
  t.signature = Value::at(user, "signature").text();
  const Value province = Value::at(user, "province_name"), city = Value::at(user, "city_name");
  // For example, "保密" and "保密" reads as "保密 保密" on the own page and as an empty area on the friend
  // page; a missing city leaves the area empty on both.
  const bool unknown = province.isNil() || city.isNil() ||
                       (page == Page::Friend && province.text() == kSecret && city.text() == kSecret);
  if (!unknown) t.area = province.text() + " " + city.text();
  return t;
}

void ProfileDataTable::viewDidLoad() {
  ui::TableViewController::viewDidLoad();
  setTitle(page_ == ProfileTexts::Page::Own ? "个人资料" : "TA的资料");
  buildCells();
  auto table = tableView();
  table->setBackgroundColor(kLightGrey);
  table->separatorStyle = ui::TableViewCellSeparatorStyle::None;
  table->setContentInset({kTop, 0, 0, 0});
  table->setContentOffset({0, -kTop});
  // The back item holds the controller weakly, so the controller is not kept alive by its own
  // navigation item.
  auto weak = weakSelf(this);
  auto back = std::make_shared<ui::BarButtonItem>();
  back->image = gfx::Image::named("返回");
  back->accessibilityIdentifier = "BackAction";
  back->action = [weak] {
    if (auto s = weak.lock()) s->BackAction();
  };
  navigationItem().leftBarButtonItem = back;
}

void ProfileDataTable::buildCells() {
  struct Item {
    int row;
    const char* title;
    std::shared_ptr<ui::Label> ProfileDataTable::*label;
  };
  // Only the odd rows are listed; every other row stays a light-grey spacer that cannot be
  // selected and has no title.
  static const Item kItems[] = {{kAvatarRow, "头像", nullptr},
                                {kNickRow, "昵称", &ProfileDataTable::nick_name},
                                {kSexRow, "性别", &ProfileDataTable::sex},
                                {kAgeRow, "年龄", &ProfileDataTable::age},
                                {kAreaRow, "地区", &ProfileDataTable::area},
                                {kSignatureRow, "个性签名", &ProfileDataTable::signature}};
  const double W = ui::Application::shared().screenSize().width;
  const bool editable = page_ == ProfileTexts::Page::Own;
  // On a 375-wide screen the own page places the value label from x 100 with width 240, and the
  // avatar at x 290; the friend page shifts both 20 to the right.
  const double right = editable ? 35 : 15;  // room for the disclosure mark
  // Calling this again drops the old cells and rebuilds the outlets, so the labels show nothing
  // until the next `showUser`.
  cells_.clear();
  for (int row = 0; row < kRowCount; ++row) {
    auto cell = std::make_shared<ui::TableViewCell>();
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
    cell->setBackgroundColor(kLightGrey);
    for (const auto& item : kItems) {
      if (item.row != row) continue;
      cell->setBackgroundColor(gfx::Color::whiteColor());
      if (editable) {
        cell->selectionStyle = ui::TableViewCellSelectionStyle::Gray;
        cell->accessoryType = ui::TableViewCellAccessoryType::DisclosureIndicator;
      }
      cell->textLabel()->setText(item.title);
      cell->textLabel()->setTextColor(kDataGrey);
      cell->textLabel()->setFont(text::Font::systemFont(16));
      // The avatar entry has no label member, so it gets a 50×50 image view instead, and the loop
      // moves on without making a label.
      if (!item.label) {
        user_avatar = std::make_shared<ui::ImageView>(gfx::Rect(W - right - 50, 10, 50, 50));
        user_avatar->setAccessibilityIdentifier("user_avatar");
        user_avatar->setImage(gfx::Image::named("默认头像"));
        user_avatar->setContentMode(ui::ContentMode::ScaleAspectFill);
        cell->contentView()->addSubview(user_avatar);
        continue;
      }
      auto label = std::make_shared<ui::Label>(gfx::Rect(100, 0, W - right - 100, kRowHeight));
      label->setTextAlignment(ui::TextAlignment::Right);
      label->setTextColor(kDataGrey);
      label->setFont(text::Font::systemFont(15));
      cell->contentView()->addSubview(label);
      // Stores the new label in the outlet named by the entry, e.g. `nick_name` for row 3;
      // `showUser` writes through these outlets.
      this->*item.label = label;
    }
    cells_.push_back(cell);
  }
}

void ProfileDataTable::BackAction() {
  if (auto* nav = navigationController()) nav->popViewController(true);
}

int ProfileDataTable::numberOfRowsInSection(ui::TableView&, int) {
  return kRowCount;
}

std::shared_ptr<ui::TableViewCell> ProfileDataTable::cellForRowAtIndexPath(ui::TableView&,
                                                                           const ui::IndexPath& ip) {
  // A row outside the built cells gets no cell.
  if (ip.row < 0 || ip.row >= static_cast<int>(cells_.size())) return nullptr;
  return cells_[static_cast<size_t>(ip.row)];
}

double ProfileDataTable::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) {
  switch (ip.row) {
    case kAvatarRow:
      return kAvatarRowHeight;
    case kNickRow:
    case kSexRow:
    case kAgeRow:
    case kAreaRow:
    case kSignatureRow:
      return kRowHeight;
    // Rows 0 and 6 are the wider gaps: one above the avatar and one between the age and area rows.
    // The other spacer rows (2, 4, 8, 10 and 12) get the default 1.
    case 0:
    case 6:
      return 10;
    default:
      return 1;
  }
}

void ProfileDataTable::showReply(const base::Json& root) {
  const base::Value user = base::Value::at(root, "user");
  // A `user` that is missing or not an object leaves the labels as they are and only shows the
  // hint.
  if (!user.json().is_object()) {
    showErrorHint(*this, kLoadFailedText);
    return;
  }
  showUser(user.json());
}

void ProfileDataTable::showUser(const base::Json& user) {
  const ProfileTexts t = ProfileTexts::of(user, page_);
  // The default avatar image is given as the placeholder, so a record without `user_avatar` still
  // shows an image.
  services::ImageLoader::shared().setImage(*user_avatar, base::Value::at(user, "user_avatar").text(),
                                           gfx::Image::named("默认头像"));
  nick_name->setText(t.nick_name);
  sex->setText(t.sex);
  age->setText(t.age);
  area->setText(t.area);
  signature->setText(t.signature);
}

}  // namespace velmor
