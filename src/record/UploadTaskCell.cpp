/*
 * Builds one row of the upload-task list: three grey caption labels beside value labels, plus an
 * action button on the right. setUploadTask fills the values from a task, picks the button title
 * from the task's upload and registration state, and rebinds the button. A tap goes through
 * uploadButtonClicked to the weakly held delegate.
 */
#include "src/record/UploadTaskCell.h"

#include <cstdio>

#include "platform/ui/Window.h"
#include "src/record/VideoRegistration.h"
#include "src/ui/Colors.h"
#include "src/ui/SharedSelf.h"

namespace velmor {

namespace {
// Makes an unattached label with the given frame, system font size and text colour; the caller
// adds it.
std::shared_ptr<ui::Label> rowLabel(const gfx::Rect& frame, double size, gfx::Color color) {
  auto l = std::make_shared<ui::Label>(frame);
  l->setFont(text::Font::systemFont(size));
  l->setTextColor(color);
  return l;
}
}  // namespace

// Rows sit 30 points apart (y 10, 40, 70). Value labels are W - 180 wide, so on a 375-wide screen
// they end at x 270, before the button, which starts at 275.
UploadTaskCell::UploadTaskCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier) {
  const double W = ui::Application::shared().screenSize().width;
  setFrame(gfx::Rect(0, 0, W, kHeight));
  selectionStyle = ui::TableViewCellSelectionStyle::None;
  auto& content = *contentView();
  const gfx::Color grey = gfx::Color::rgb(98, 98, 98);
  content.addSubview(rowLabel(gfx::Rect(15, 10, 60, 22), 13, grey));
  // The caption label is the subview just added, reached through back().
  static_cast<ui::Label&>(*content.subviews().back()).setText("任务");
  filePathLabel = rowLabel(gfx::Rect(75, 10, W - 180, 22), 14, gfx::Color::black());
  content.addSubview(filePathLabel);
  content.addSubview(rowLabel(gfx::Rect(15, 40, 60, 22), 13, grey));
  static_cast<ui::Label&>(*content.subviews().back()).setText("上传 id");
  cidLabel = rowLabel(gfx::Rect(75, 40, W - 180, 22), 14, gfx::Color::black());
  cidLabel->setLineBreakMode(ui::LineBreakMode::TruncateMiddle);
  content.addSubview(cidLabel);
  content.addSubview(rowLabel(gfx::Rect(15, 70, 60, 22), 13, grey));
  static_cast<ui::Label&>(*content.subviews().back()).setText("进度");
  statusLabel = rowLabel(gfx::Rect(75, 70, W - 180, 22), 14, gfx::Color::black());
  statusLabel->setAccessibilityIdentifier("statusLabel");
  content.addSubview(statusLabel);

  actionButton = std::make_shared<ui::Button>(gfx::Rect(W - 100, 40, 84, 36));
  actionButton->setTitleColor(gfx::Color::whiteColor());
  actionButton->setFont(text::Font::systemFont(14));
  actionButton->setBackgroundColor(kAccent);
  actionButton->setCornerRadius(5);
  actionButton->setAccessibilityIdentifier("actionButton");
  content.addSubview(actionButton);
}

void UploadTaskCell::setUploadTask(services::UploadTaskRef task) {
  uploadTask = std::move(task);
  // A null task only clears the stored task: the labels and the button keep what they showed
  // before.
  if (!uploadTask) return;
  filePathLabel->setText(uploadTask->taskId());
  cidLabel->setText(uploadTask->uploadId());
  // An upload whose registration the server has not accepted yet is not published: its row sends it.
  const bool unregistered = VideoRegistration::isPending(*uploadTask);
  // Unfinished gives "上传". Finished with a pending registration gives "发布". Otherwise it gives
  // "打开视频".
  actionButton->setTitle(!uploadTask->isFinished() ? "上传" : unregistered ? "发布" : "打开视频");
  char progress[64];
  // "%f" prints six decimals, so a progress of 0.5 shows as "0.500000".
  std::snprintf(progress, sizeof progress, "%f", uploadTask->progress());
  statusLabel->setText(progress);
  // The target is set here, once the cell is owned (a factory-made cell is not at construction).
  actionButton->removeAllTargets();
  auto weak = weakSelf(this);
  actionButton->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
    if (auto s = weak.lock()) s->uploadButtonClicked();
  });
}

void UploadTaskCell::uploadButtonClicked() {
  // With no live delegate, a tap does nothing.
  if (auto d = delegate.lock()) d->uploadButtonClicked(*this);
}

}  // namespace velmor
