#pragma once
// A row of title buttons with a sliding underline below the selected one.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Control.h"

namespace velmor {

class SegmentBarDelegate {
 public:
  virtual ~SegmentBarDelegate() = default;
  virtual void uisegumentSelectionChange(long /*index*/) {}
};

class SegmentBar : public ui::View {
 public:
  // The height is always 34.
  explicit SegmentBar(const gfx::Rect& frame);

  // One button per title, each (screen width / (titles + 1)) wide; the first starts selected.
  void AddSegumentArray(const std::vector<std::string>& titles);
  void changeTheSegument(ui::Button& sender);
  // Moves the selection and slides the underline in 0.2 s; the current index, or an index without a
  // button, does nothing.
  void selectTheSegument(long index);

  std::weak_ptr<SegmentBarDelegate> delegate;
  long selectedIndex() const { return selectedIndex_; }
  const std::vector<std::shared_ptr<ui::Button>>& buttons() const { return buttons_; }
  const std::shared_ptr<ui::View>& underline() const { return underline_; }

 private:
  std::vector<std::shared_ptr<ui::Button>> buttons_;
  std::shared_ptr<ui::View> underline_;
  long selectedIndex_ = 0;
  double buttonWidth_ = 0;
  gfx::Color titleColor_ = gfx::Color::black();
  gfx::Color selectedTitleColor_ = gfx::Color::black();
  text::Font font_ = text::Font::systemFont(14);
};

}  // namespace velmor
