/*
 * Builds the feedback form in code: a type button, a message field, a contact field, a send button
 * and a type list that starts hidden. Pressing the type button shows the list and asks the server
 * for the types. A tapped row writes its name on the button and stores row + 1 in select; a tap
 * elsewhere on the page hides the list and the keyboard. SaveAction checks the choice and the
 * message length, then sends through sending_, and while that request is busy further presses
 * return at once.
 */
#include "src/settings/FeedbackViewController.h"

#include "platform/base/Log.h"
#include "platform/base/Utf16.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "src/net/Api.h"
#include "src/net/Reply.h"
#include "src/net/Session.h"
#include "src/settings/TypeCell.h"
#include "src/ui/Colors.h"
#include "src/ui/HUD.h"
#include "src/ui/SharedSelf.h"

namespace velmor {

namespace {

const gfx::Color kGrey = gfx::Color::rgb(98, 98, 98);
const gfx::Color kLightGrey = gfx::Color::rgb(246, 246, 246);
constexpr double kMargin = 15;
constexpr double kTop = 64 + 15;
constexpr double kFieldHeight = 44;
constexpr double kListHeight = 180;

// Gives both text fields the same look: white, a rounded border and a 15-point grey system font,
// with the given placeholder and accessibility id.
std::shared_ptr<ui::TextField> field(const gfx::Rect& frame, const char* placeholder, const char* id) {
  auto f = std::make_shared<ui::TextField>(frame);
  f->setAccessibilityIdentifier(id);
  f->setBackgroundColor(gfx::Color::whiteColor());
  f->setPlaceholder(placeholder);
  f->setFont(text::Font::systemFont(15));
  f->setTextColor(kGrey);
  f->borderStyle = ui::TextBorderStyle::RoundedRect;
  return f;
}

}  // namespace

std::shared_ptr<FeedbackViewController> FeedbackViewController::self() {
  return sharedSelf(this);
}

void FeedbackViewController::viewDidLoad() {
  setTitle("意见反馈");
  // Every control is as wide as the screen minus 15 points on each side, e.g. 375 - 30 = 345 on a
  // 375-point screen.
  const double width = ui::Application::shared().screenSize().width - 2 * kMargin;
  auto root = view();
  root->setBackgroundColor(kLightGrey);
  // Button targets and the tap recogniser capture only this weak pointer, so they never keep the
  // page alive; an event after the page is gone does nothing.
  std::weak_ptr<FeedbackViewController> weak = self();

  type_btn = std::make_shared<ui::Button>(gfx::Rect(kMargin, kTop, width, kFieldHeight));
  type_btn->setAccessibilityIdentifier("type_btn");
  type_btn->setBackgroundColor(gfx::Color::whiteColor());
  type_btn->setTitle("请选择反馈类型");
  type_btn->setTitleColor(kGrey);
  type_btn->setCornerRadius(5);
  type_btn->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
    if (auto s = weak.lock()) s->typeAction();
  });

  // The layout runs down from kTop = 79: type button 79 to 123, message field at 123 + 10 = 133,
  // contact field at 187, send button at 133 + 2 × 54 + 10 = 251.
  const double adviseTop = kTop + kFieldHeight + 10;
  advise_field = field(gfx::Rect(kMargin, adviseTop, width, kFieldHeight), "请输入您遇到的问题（500字以内）",
                       "advise_field");
  contact_field = field(gfx::Rect(kMargin, adviseTop + kFieldHeight + 10, width, kFieldHeight),
                        "联系方式：手机、QQ或邮箱（选填）", "contact_field");

  save_btn =
      std::make_shared<ui::Button>(gfx::Rect(kMargin, adviseTop + 2 * (kFieldHeight + 10) + 10, width, 44));
  save_btn->setAccessibilityIdentifier("save_btn");
  save_btn->setBackgroundColor(kAccent);
  save_btn->setTitle("提交");
  save_btn->setTitleColor(gfx::Color::whiteColor());
  save_btn->setCornerRadius(5);
  save_btn->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
    if (auto s = weak.lock()) s->SaveAction();
  });

  // The type list opens under its button, over the fields.
  select = 0;
  // The list starts at the type button's bottom edge (79 + 44 = 123) and, 180 high, reaches 303,
  // past the send button at 251 to 295.
  tableView = std::make_shared<ui::TableView>(gfx::Rect(kMargin, kTop + kFieldHeight, width, kListHeight));
  tableView->setAccessibilityIdentifier("type_list");
  tableView->setBackgroundColor(gfx::Color::whiteColor());
  tableView->setHidden(true);
  tableView->registerCell<TypeCell>(TypeCell::kReuseIdentifier);
  tableView->setDelegate(self());
  tableView->setDataSource(self());

  // The list is added last, so it lies above the fields and the send button while it is shown.
  for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{type_btn, advise_field, contact_field,
                                                                        save_btn, tableView})
    root->addSubview(v);

  auto tap = std::make_shared<ui::TapGestureRecognizer>();
  tap->addTarget([weak](ui::GestureRecognizer& g) {
    if (auto s = weak.lock()) s->keyboardHide(g);
  });
  root->addGestureRecognizer(tap);
}

void FeedbackViewController::viewWillAppear(bool) {
  ui::Application::shared().statusBarHidden = false;
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, true);
}

void FeedbackViewController::keyboardHide(ui::GestureRecognizer&) {
  advise_field->resignFirstResponder();
  contact_field->resignFirstResponder();
  // A touch beside the open type list closes it (touches on the list go to its rows).
  tableView->setHidden(true);
}

// The list appears at once with whatever types an earlier reply left in dataArr; the request then
// replaces them or closes the list again.
void FeedbackViewController::typeAction() {
  tableView->setHidden(false);
  requestData();
}

void FeedbackViewController::requestData() {
  // The reply lambda holds a strong pointer, so the page stays alive until its reply has been
  // handled.
  auto page = self();
  api::getEchoMessageType().send([page](const RequestError* error, const std::optional<std::string>& data) {
    // The list opened over the form before the types came: a reply without types closes it again,
    // or it would cover the message, the contact and 提交 with nothing to choose.
    bool shown = false;
    handleReply(*page, error, data, [&](const base::Json& root) {
      const base::Value list = base::Value::at(root, "list");
      if (!list.isArray()) {
        // A list that cannot be read keeps the types already loaded for the next opening.
        showErrorHint(*page, kLoadFailedText);
        return;
      }
      if (list.json().empty()) {
        const base::Value msg = base::Value::at(root, "msg");
        showErrorHint(*page, msg.isString() && !msg.text().empty() ? msg.text() : std::string(kLoadFailedText));
        return;
      }
      // Types are replaced only by a non-empty list, kept in the order the server sent them; that
      // order sets the row index and so the value select will take.
      page->dataArr.clear();
      for (const auto& item : list.json()) page->dataArr.push_back(TypeModel::fromJson(item));
      page->tableView->reloadData();
      shown = true;
    });
    if (!shown) page->tableView->setHidden(true);
  });
}

int FeedbackViewController::numberOfRowsInSection(ui::TableView&, int) {
  return static_cast<int>(dataArr.size());
}

double FeedbackViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
  return kTypeRowHeight;
}

std::shared_ptr<ui::TableViewCell> FeedbackViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                 const ui::IndexPath& ip) {
  auto cell = std::dynamic_pointer_cast<TypeCell>(table.dequeueReusableCell(TypeCell::kReuseIdentifier, ip));
  // A row outside dataArr gets the dequeued cell as it is, without reading past the end.
  if (!cell || ip.row < 0 || ip.row >= static_cast<int>(dataArr.size())) return cell;
  cell->refreshUI(dataArr[static_cast<size_t>(ip.row)]);
  // The row travels on the button's tag, so click_btn finds the type without needing the cell.
  cell->btn->setTag(ip.row);
  // A reused cell is wired again: one choice per tap.
  cell->btn->removeTargets(ui::ControlEvent::TouchUpInside);
  std::weak_ptr<FeedbackViewController> weak = self();
  cell->btn->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control& sender) {
    if (auto s = weak.lock()) s->click_btn(static_cast<ui::Button&>(sender));
  });
  return cell;
}

void FeedbackViewController::click_btn(ui::Button& sender) {
  // The tag is checked again because a later reply may have replaced dataArr since the cell was
  // filled.
  const int row = sender.tag();
  if (row < 0 || row >= static_cast<int>(dataArr.size())) return;
  type_btn->setTitle(dataArr[static_cast<size_t>(row)].name);
  // Row 0 becomes 1, so 0 stays free to mean no choice; e.g. the third row sends type 3.
  select = row + 1;
  tableView->setHidden(true);
}

void FeedbackViewController::SaveAction() {
  if (sending_.busy()) return;
  if (select == 0) {
    showErrorHint(*this, "请选择反馈类型");
    return;
  }
  const size_t length = advise_field->textLength();
  // An empty message and one over 500 units both stop here with the same hint.
  if (length == 0 || length > kMaxMessageLength) {
    showErrorHint(*this, "请输入您遇到的问题");
    return;
  }
  auto page = self();
  // The type, message and contact are read at the press and sent with currentUserId(); the reply
  // lambda keeps the page alive until it runs.
  sending_.send(
      api::addEchoMessage(currentUserId(), select, advise_field->text(), contact_field->text()),
      [page](const RequestError* error, const std::optional<std::string>& data) {
        // A sent feedback shows nothing: the screen stays as it is.
        handleReply(*page, error, data, [&](const base::Json& root) {
          // dump(-1, …) writes the reply compactly on one line, and the replace handler
          // substitutes invalid UTF-8 instead of throwing.
          base::logInfo("feedback sent: " + root.dump(-1, ' ', false, base::Json::error_handler_t::replace));
        });
      });
}

void FeedbackViewController::BackAction() {
  if (auto* nav = navigationController()) nav->popViewController(true);
}

}  // namespace velmor
