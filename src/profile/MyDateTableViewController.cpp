/*
 * Edits the signed-in user's profile. Each appearance reloads the record under a loading
 * indicator. A row tap opens the photo sheet, an editor scene of the Mine storyboard, or the
 * choice sheet laid over this view. The sheet and the photo picker call back into this controller,
 * which sends the change and updates the row only when handleReply accepts the reply. `type`
 * records which sheet is open, so the picker's single callback knows what it answers.
 */
#include "src/profile/MyDateTableViewController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "src/common/SceneIds.h"
#include "src/net/Api.h"
#include "src/net/Reply.h"
#include "src/net/Session.h"
#include "src/ui/HUD.h"
#include "src/ui/SharedSelf.h"

namespace velmor {

std::shared_ptr<MyDateTableViewController> MyDateTableViewController::self() {
  return sharedSelf(this);
}

void MyDateTableViewController::viewDidLoad() {
  ProfileDataTable::viewDidLoad();
  user_avatar->setCornerRadius(25);
  user_avatar->setClipsToBounds(true);
  tableView()->bounces = false;
}

void MyDateTableViewController::viewWillAppear(bool animated) {
  ui::Application::shared().statusBarHidden = false;
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, animated);
  // The record is fetched on every appearance, not only on load, so a value saved in a pushed
  // editor shows when the user comes back.
  requestData();
}

void MyDateTableViewController::requestData() {
  showHudInView(*this, *view(), "数据加载中", gfx::Color::clear());
  auto s = self();
  api::getUserById(currentUserId())
      .send([s](const RequestError* error, const std::optional<std::string>& data) {
        handleReply(*s, error, data, [&](const base::Json& root) { s->showReply(root); });
      });
}

void MyDateTableViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  table.deselectRow(ip, true);
  // Rows other than these six do nothing beyond the deselect.
  switch (ip.row) {
    case kAvatarRow:
      photosView::presentInViewController(self());
      break;
    case kNickRow:
      push(scene::kNick);
      break;
    case kSexRow:
      openChoice(kSexType, PickerChoiceView::Sex);
      break;
    case kAgeRow:
      push(scene::kAge);
      break;
    case kAreaRow:
      openChoice(kAreaType, PickerChoiceView::Area);
      break;
    case kSignatureRow:
      push(scene::kKidney);
      break;
    default:
      break;
  }
}

// Without a navigation controller nothing is pushed, and each push builds a new instance from the
// Mine storyboard.
void MyDateTableViewController::push(const char* scene) {
  if (auto* nav = navigationController())
    nav->pushViewController(ui::Storyboard(storyboard::kMine).instantiate(scene), true);
}

void MyDateTableViewController::openChoice(long sheetType, long kind) {
  // `type` must be set before the sheet can answer, because PickerSelectorIndixString branches on
  // it.
  type = sheetType;
  auto sheet = PickerChoiceView::create(view()->bounds());
  // The sheet holds its delegate weakly, so it does not keep this controller alive.
  sheet->setDelegate(std::static_pointer_cast<TFPickerDelegate>(self()));
  sheet->setArrayType(kind);
  view()->addSubview(sheet);
}

void MyDateTableViewController::photoFromImagePickerView(const gfx::ImageRef& image) {
  // A pick that brought no edited image has nothing to send.
  if (!image) return;
  auto s = self();
  api::updateUserImage(currentUserId(), image)
      .send([s, image](const RequestError* error, const std::optional<std::string>& data) {
        handleReply(*s, error, data, [&](const base::Json&) { s->user_avatar->setImage(image); });
      });
}

void MyDateTableViewController::PickerSelectorIndixString(const std::string& text,
                                                          const std::optional<std::string>& areaId) {
  auto s = self();
  if (type == kSexType) {
    // "女" maps to "0", "男" to "1", and anything else, such as "保密", to "2".
    const char* content = text == "女" ? "0" : text == "男" ? "1" : "2";
    api::updateUser(currentUserId(), "2", content)
        .send([s, text](const RequestError* error, const std::optional<std::string>& data) {
          handleReply(*s, error, data, [&](const base::Json&) { s->sex->setText(text); });
        });
  } else if (type == kAreaType && areaId) {
    // The new area shows at once; a change the server does not take puts the old one back.
    const std::string previous = area->text();
    area->setText(text);
    api::updateUser(currentUserId(), "4", *areaId)
        .send([s, text, previous](const RequestError* error, const std::optional<std::string>& data) {
          const bool taken = handleReply(*s, error, data, [&](const base::Json&) { s->area->setText(text); });
          // It is restored only if the label still shows this text, so a newer pick made while
          // waiting is kept. Example: previous "A B", chosen "C D", rejected, label still "C D",
          // so it goes back to "A B".
          if (!taken && s->area->text() == text) s->area->setText(previous);
        });
  }
}

}  // namespace velmor
