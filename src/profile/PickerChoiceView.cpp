/*
 * Builds a bottom sheet of picker wheels over a host view for sex, height, weight, area or a
 * custom list. setArrayType fills `array`, one vector of entries per wheel, and reloads the
 * picker. For areas it fetches the provinces, keeps each province's city JSON in `dic` by id, and
 * refills the second wheel whenever the first changes. Confirming reports the chosen text, plus a
 * "province,city" id pair for areas, to the weak delegate. close then slides the sheet down and
 * removes it, and `closing_` makes later taps do nothing.
 */
#include "src/profile/PickerChoiceView.h"

#include <cstdio>

#include "platform/ui/Window.h"
#include "src/net/Api.h"
#include "src/net/Reply.h"
#include "src/ui/Colors.h"
#include "src/ui/SharedSelf.h"

namespace velmor {

namespace {

const gfx::Color kGrey = gfx::Color::rgb(98, 98, 98);

std::shared_ptr<ui::Button> sheetButton(const gfx::Rect& frame, const char* title, gfx::Color color) {
  auto b = std::make_shared<ui::Button>(frame);
  b->setTitle(title);
  b->setFont(text::Font::systemFont(15));
  b->setTitleColor(color);
  return b;
}

// Both ends are included: numbers(100, 250) gives 151 entries, "100" through "250".
std::vector<PickerChoiceView::Entry> numbers(int from, int to) {
  std::vector<PickerChoiceView::Entry> out;
  for (int n = from; n <= to; ++n) out.emplace_back(std::to_string(n));
  return out;
}

std::vector<PickerChoiceView::Entry> entries(const std::vector<AreaModel>& areas) {
  return {areas.begin(), areas.end()};
}

// Area entries show their areaName; any other entry is its own string.
const std::string& nameOf(const PickerChoiceView::Entry& e) {
  if (const auto* area = std::get_if<AreaModel>(&e)) return area->areaName;
  return std::get<std::string>(e);
}

}  // namespace

AreaModel AreaModel::fromJson(const base::Json& j) {
  // areaId ends up as a string, which serves both as the key of `dic` and as part of the id pair
  // that complete reports.
  return {base::Value::at(j, "areaName").text(), base::Value::at(j, "areaId").description()};
}

std::vector<AreaModel> AreaModel::listFromJson(const base::Json& list) {
  std::vector<AreaModel> out;
  // A non-array gives an empty list, and items that are not objects are skipped.
  if (!list.is_array()) return out;
  for (const auto& j : list)
    if (j.is_object()) out.push_back(fromJson(j));
  return out;
}

std::shared_ptr<PickerChoiceView> PickerChoiceView::create(const gfx::Rect& frame) {
  std::shared_ptr<PickerChoiceView> v(new PickerChoiceView());
  // build calls sharedSelf, so it runs only once a shared_ptr owns the view, not in the
  // constructor.
  v->build(frame.origin);
  return v;
}

void PickerChoiceView::build(gfx::Point origin) {
  const auto screen = ui::Application::shared().screenSize();
  const double W = screen.width, H = screen.height;
  // The host's bounds start where its visible area does (a table's start above its content under the
  // navigation bar), so the sheet keeps that origin and covers the screen as seen.
  setFrame(gfx::Rect(origin.x, origin.y, W, H));
  setBackgroundColor(gfx::Color::white(0.2, 0.8));
  setAccessibilityIdentifier("PickerChoiceView");

  // The sheet height scales with the screen: 260 on a 667-high screen, about 349.5 on an 896-high
  // one.
  const double sheetH = H * 260 / 667;
  // The sheet starts just below the screen at y = H and animates up to H - sheetH.
  bgV = std::make_shared<ui::View>(gfx::Rect(0, H, W, sheetH));
  bgV->setBackgroundColor(gfx::Color::whiteColor());
  addSubview(bgV);
  ui::View::animate(kSlideDuration, [&] { bgV->setFrame(gfx::Rect(0, H - sheetH, W, sheetH)); }, nullptr,
                    {bgV});

  auto self = sharedSelf(this);
  // The button handlers hold only a weak pointer, so the sheet is not kept alive by its own
  // buttons.
  std::weak_ptr<PickerChoiceView> weak = self;
  // The wheels go in first so that the buttons stay above where they overlap.
  pickerV = std::make_shared<ui::PickerView>(gfx::Rect(0, 20, W, 170));
  pickerV->setDataSource(std::static_pointer_cast<ui::PickerViewDataSource>(self));
  pickerV->setDelegate(std::static_pointer_cast<ui::PickerViewDelegate>(self));
  bgV->addSubview(pickerV);

  cancelBtn = sheetButton(gfx::Rect(10, 0, 60, 50), "取消", kGrey);
  cancelBtn->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
    if (auto s = weak.lock()) s->close();
  });
  bgV->addSubview(cancelBtn);
  conpleteBtn = sheetButton(gfx::Rect(W - 70, 0, 60, 50), "确定", kAccent);
  conpleteBtn->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
    if (auto s = weak.lock()) s->complete();
  });
  bgV->addSubview(conpleteBtn);

  selectLb = std::make_shared<ui::Label>(gfx::Rect(80, 0, W - 160, 50));
  selectLb->setTextAlignment(ui::TextAlignment::Center);
  selectLb->setFont(text::Font::systemFont(15));
  selectLb->setTextColor(kGrey);
  bgV->addSubview(selectLb);

  auto line = std::make_shared<ui::View>(gfx::Rect(30, 0, W, 0.5));
  line->setBackgroundColor(gfx::Color::white(224 / 255.0));
  bgV->addSubview(line);
}

void PickerChoiceView::setArrayType(long kind) {
  arrayType = kind;
  // Clearing first keeps a second call from stacking wheels onto the old ones.
  array.clear();
  switch (kind) {
    case Sex:
      selectLb->setText("选择性别");
      array.push_back({std::string("女"), std::string("男"), std::string("保密")});
      break;
    case Height:
      selectLb->setText("选择身高");
      array.push_back(numbers(100, 250));
      break;
    case Weight:
      selectLb->setText("选择体重");
      array.push_back(numbers(30, 200));
      break;
    case Area:
      selectLb->setText("选择地区");
      // The area wheels stay empty until receiveAreas fills them.
      requestAreas();
      break;
    default:
      selectLb->setText("");
      break;
  }
  pickerV->reloadAllComponents();
}

// This adds another wheel each call rather than replacing the existing ones.
void PickerChoiceView::setCustomArr(std::vector<std::string> wheel) {
  customArr = std::move(wheel);
  array.emplace_back(customArr.begin(), customArr.end());
  pickerV->reloadAllComponents();
}

void PickerChoiceView::requestAreas() {
  auto weak = weakSelf(this);
  // The error is ignored, and the weak pointer lets a sheet that is already gone drop the reply.
  api::queryAreaList().send([weak](const RequestError*, const std::optional<std::string>& data) {
    if (auto s = weak.lock()) s->receiveAreas(data);
  });
}

void PickerChoiceView::receiveAreas(const std::optional<std::string>& data) {
  // No hint either way: without areas the wheels stay empty.
  if (!data || arrayType != Area) return;
  const auto root = parseReplyObject(*data);
  if (!root || !statusIsSuccess(*root)) return;
  const base::Json list = base::Value::at(*root, "areaList").json();
  arr = list.is_array() ? list : base::Json::array();
  dic.clear();
  std::vector<Entry> provinces;
  for (const auto& p : arr) {
    if (!p.is_object()) continue;
    AreaModel m = AreaModel::fromJson(p);
    // A repeated province id keeps the later city list.
    dic[m.areaId] = base::Value::at(p, "cityList").json();
    provinces.emplace_back(std::move(m));
  }
  array.clear();
  array.push_back(provinces);
  std::vector<Entry> cities;
  // The city wheel starts with the first province's cities, matching the first wheel's initial row
  // 0.
  if (!provinces.empty())
    cities = entries(AreaModel::listFromJson(dic[std::get<AreaModel>(provinces[0]).areaId]));
  array.push_back(std::move(cities));
  pickerV->reloadAllComponents();
}

const PickerChoiceView::Entry* PickerChoiceView::entryAt(int component, int row) const {
  if (component < 0 || static_cast<size_t>(component) >= array.size()) return nullptr;
  const auto& wheel = array[static_cast<size_t>(component)];
  if (wheel.empty() || row < 0) return nullptr;
  // The row wraps around the wheel size: with 3 entries, row 4 gives entry 1.
  return &wheel[static_cast<size_t>(row) % wheel.size()];
}

int PickerChoiceView::numberOfComponentsInPickerView(ui::PickerView&) {
  return static_cast<int>(array.size());
}

int PickerChoiceView::numberOfRowsInComponent(ui::PickerView&, int component) {
  if (component < 0 || static_cast<size_t>(component) >= array.size()) return 0;
  return static_cast<int>(array[static_cast<size_t>(component)].size());
}

std::string PickerChoiceView::titleForRow(ui::PickerView&, int row, int component) {
  const Entry* e = entryAt(component, row);
  return e ? nameOf(*e) : "";
}

std::shared_ptr<ui::View> PickerChoiceView::viewForRow(ui::PickerView& picker, int row, int component,
                                                       std::shared_ptr<ui::View> reusing) {
  // A reused view is kept only if it is already a label.
  auto label = std::dynamic_pointer_cast<ui::Label>(reusing);
  if (!label) label = std::make_shared<ui::Label>();
  label->setTextAlignment(ui::TextAlignment::Center);
  label->setFont(text::Font::systemFont(16));
  label->setText(titleForRow(picker, row, component));
  return label;
}

void PickerChoiceView::didSelectRow(ui::PickerView& picker, int row, int component) {
  // Only the first wheel of a filled area sheet drives the second.
  if (arrayType != Area || component != 0 || array.size() < 2) return;
  const Entry* e = entryAt(0, row);
  if (!e) return;
  const auto it = dic.find(std::get<AreaModel>(*e).areaId);
  // A province id missing from `dic` yields an empty Json and therefore an empty city wheel.
  array[1] = entries(AreaModel::listFromJson(it == dic.end() ? base::Json() : it->second));
  picker.reloadComponent(1);
}

void PickerChoiceView::complete() {
  if (closing_) return;
  std::string text;
  std::optional<std::string> areaId;
  bool chosen = false;
  if (arrayType == Area) {
    const Entry* province = entryAt(0, pickerV->selectedRowInComponent(0));
    const Entry* city = entryAt(1, pickerV->selectedRowInComponent(1));
    // Both wheels need an entry: before the areas arrive, or for a province without cities, there is
    // nothing to report.
    if (province && city) {
      const auto& p = std::get<AreaModel>(*province);
      const auto& c = std::get<AreaModel>(*city);
      // Example: province "P" (id 11) and city "C" (id 1101) give the text "P C" and the id
      // "11,1101".
      text = p.areaName + " " + c.areaName;
      areaId = p.areaId + "," + c.areaId;
      chosen = true;
    }
  } else if (const Entry* e = entryAt(0, pickerV->selectedRowInComponent(0))) {
    text = nameOf(*e);
    chosen = true;
  }
  // The strong reference keeps the sheet alive through the delegate call and close, even if the
  // delegate lets go of it.
  auto keep = shared_from_this();
  if (chosen) {
    // If the delegate is gone, nothing is reported, but the sheet still closes.
    if (auto d = delegate_.lock()) d->PickerSelectorIndixString(text, areaId);
  }
  close();
}

void PickerChoiceView::close() {
  // This guard makes a second tap on cancel or confirm during the slide do nothing.
  if (closing_) return;
  closing_ = true;
  const auto screen = ui::Application::shared().screenSize();
  auto weak = weakSelf(this);
  const gfx::Rect f = bgV->frame();
  ui::View::animate(
      kSlideDuration, [&] { bgV->setFrame(gfx::Rect(f.x(), screen.height, f.width(), f.height())); },
      [weak](bool) {
        // Removal happens only if the sheet still exists when the slide ends; it detaches both the
        // panel and the overlay.
        if (auto s = weak.lock()) {
          s->bgV->removeFromSuperview();
          s->removeFromSuperview();
        }
      },
      {bgV});
}

}  // namespace velmor
