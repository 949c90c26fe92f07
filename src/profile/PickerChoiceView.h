#pragma once
// The choice sheet: dims the screen and slides up a white sheet with "取消", "确定" and a picker of
// one wheel (sexes, heights or weights) or two (provinces and their cities, asked of the server).
// "确定" reports the choice to the delegate; "取消" or a touch outside the controls closes it
// silently. A new sheet is made for every use.
//
//   auto sheet = PickerChoiceView::create(view()->bounds());
//   sheet->setDelegate(self);    // a TFPickerDelegate
//   sheet->setArrayType(3);      // 0 sex, 1 height, 2 weight, 3 area
//   view()->addSubview(sheet);

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/base/Value.h"
#include "platform/ui/Control.h"
#include "platform/ui/Picker.h"
#include "platform/ui/Responder.h"

namespace velmor {

class TFPickerDelegate {
 public:
  virtual ~TFPickerDelegate() = default;
  // The chosen text; for areas also "provinceId,cityId", else std::nullopt.
  virtual void PickerSelectorIndixString(const std::string& text,
                                         const std::optional<std::string>& areaId) = 0;
};

// A province or a city of the area reply.
struct AreaModel {
  std::string areaName;
  std::string areaId;  // the reply's `areaId` as "%@"
  static AreaModel fromJson(const base::Json& j);
  // The objects of `list` (anything else: none).
  static std::vector<AreaModel> listFromJson(const base::Json& list);
};

class PickerChoiceView : public ui::View,
                         public ui::Responder,
                         public ui::PickerViewDataSource,
                         public ui::PickerViewDelegate {
 public:
  static constexpr double kSlideDuration = 0.5;
  static constexpr double kRowHeight = 50;
  enum Kind : long { Sex = 0, Height = 1, Weight = 2, Area = 3 };
  using Entry = std::variant<std::string, AreaModel>;

  // The sheet is as large as the screen, at the origin of `frame` (the host view's bounds).
  static std::shared_ptr<PickerChoiceView> create(const gfx::Rect& frame);

  // Not kept.
  void setDelegate(std::weak_ptr<TFPickerDelegate> d) { delegate_ = std::move(d); }
  // Fills the wheels (or asks for the areas) and sets the title.
  void setArrayType(long kind);
  long arrayType = -1;
  // An extra wheel appended to `array`.
  void setCustomArr(std::vector<std::string> wheel);

  std::vector<std::vector<Entry>> array;
  base::Json arr = base::Json::array();   // the reply's `areaList`
  std::map<std::string, base::Json> dic;  // province id -> its `cityList`
  std::vector<std::string> customArr;

  std::shared_ptr<ui::View> bgV;
  std::shared_ptr<ui::Button> cancelBtn, conpleteBtn;
  std::shared_ptr<ui::PickerView> pickerV;
  std::shared_ptr<ui::Label> selectLb;

  // "确定": reports the choice (when every wheel has an entry) and closes.
  void complete();
  // Slides the sheet down and takes it off the screen; reports nothing.
  void close();
  bool isClosing() const { return closing_; }

  // The area reply (bytes as they came, std::nullopt for none).
  void receiveAreas(const std::optional<std::string>& data);

  int numberOfComponentsInPickerView(ui::PickerView&) override;
  int numberOfRowsInComponent(ui::PickerView&, int component) override;
  std::string titleForRow(ui::PickerView&, int row, int component) override;
  std::shared_ptr<ui::View> viewForRow(ui::PickerView&, int row, int component,
                                       std::shared_ptr<ui::View> reusing) override;
  double rowHeightForComponent(ui::PickerView&, int) override { return kRowHeight; }
  double widthForComponent(ui::PickerView&, int) override { return arrayType == Area ? 150 : 110; }
  void didSelectRow(ui::PickerView&, int row, int component) override;

  View& responderView() override { return *this; }
  bool handlesTouches() const override { return true; }
  void touchEnded(gfx::Point) override { close(); }

 private:
  PickerChoiceView() = default;
  void build(gfx::Point origin);
  void requestAreas();
  const Entry* entryAt(int component, int row) const;

  std::weak_ptr<TFPickerDelegate> delegate_;
  bool closing_ = false;
};

}  // namespace velmor
