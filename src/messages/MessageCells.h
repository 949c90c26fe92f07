#pragma once
// The rows of the message centre's three tabs: a round avatar with a button over it, the other user's
// name, a text line, the time as a relative time and the video's cover with a button over it. The
// three cells differ only in the model they show and where its avatar, name and text come from.

#include <memory>
#include <string>

#include "platform/ui/Control.h"
#include "platform/ui/TableView.h"
#include "src/model/MinePraiseModel.h"
#include "src/model/Models.h"

namespace velmor {

// The cells' delegate protocols declare nothing; nothing sets a cell's delegate.
class Mine_commentCellDelegate {
 public:
  virtual ~Mine_commentCellDelegate() = default;
};
class Mine_praiseCellDelegate {
 public:
  virtual ~Mine_praiseCellDelegate() = default;
};
class Mine_atCellDelegate {
 public:
  virtual ~Mine_atCellDelegate() = default;
};

class MineNoticeCell : public ui::TableViewCell {
 public:
  static constexpr double kRowHeight = 80;
  static constexpr double kAvatar = 45;
  static constexpr double kCover = 60;

  MineNoticeCell();

  // `time` is the notice's `info_time` as the model holds it.
  void fill(const std::string& avatar, const std::string& name, const std::string& text,
            const std::string& time, const std::string& cover);
  void setSelected(bool selected, bool animated = false) override;
  void layoutSubviews() override;

  std::shared_ptr<ui::ImageView> headimg;
  std::shared_ptr<ui::Label> name_Lb;
  std::shared_ptr<ui::Label> comment_Lb;
  std::shared_ptr<ui::Label> time_Lb;
  std::shared_ptr<ui::ImageView> video_cover;
  std::shared_ptr<ui::Button> photoBtn;
  std::shared_ptr<ui::Button> coverBtn;
};

class Mine_commentCell : public MineNoticeCell {
 public:
  void refreshUI(const MineCommentModel& m);
  std::weak_ptr<Mine_commentCellDelegate> delegate;
};

class Mine_praiseCell : public MineNoticeCell {
 public:
  void refreshUI(const MinePraiseModel& m);
  std::weak_ptr<Mine_praiseCellDelegate> delegate;
};

class Mine_atCell : public MineNoticeCell {
 public:
  // The notice carries no text of the mention; the row says what happened.
  static constexpr const char* kMentionText = "提到了你";
  void refreshUI(const MineAtModel& m);
  std::weak_ptr<Mine_atCellDelegate> delegate;
};

}  // namespace velmor
