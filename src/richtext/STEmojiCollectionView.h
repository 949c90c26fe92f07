#pragma once
// The emoji keyboard's grid: sections side by side in a horizontal scroll, each filling columns of
// five from top to bottom, with a title that stays in view while its section scrolls past. A finger
// resting 0.01 seconds shows a bubble with the emoji under it (scrolling stops while it shows); lifting
// the finger picks that emoji, unless the touch scrolled the grid.
//
// Every measure is in the grid's content coordinates (x from the first section's left edge).

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/RunLoop.h"
#include "platform/ui/Responder.h"
#include "platform/ui/ScrollView.h"
#include "src/richtext/STEmojiPreview.h"

namespace velmor {

class STEmojiCollectionViewDelegate {
 public:
  virtual ~STEmojiCollectionViewDelegate() = default;
  virtual size_t countOfEmojiPageSection() = 0;
  virtual std::vector<std::string> emojisForSection(size_t section) = 0;
  virtual std::string titleForSection(size_t section) = 0;
  // Optional.
  virtual void emojiDidClicked(const std::string& emoji) { (void)emoji; }
  virtual void didScrollToSection(size_t section) { (void)section; }
};

class STEmojiCollectionView : public ui::ScrollView, public ui::Responder, public ui::ScrollViewDelegate {
 public:
  static constexpr double kTitleHeight = 25;
  static constexpr int kRows = 5;
  static constexpr double kPreviewDelay = 0.01;

  // `emojiSize` defaults to the size of "😄" in the system font of size 33.
  static std::shared_ptr<STEmojiCollectionView> create(const ui::Rect& frame,
                                                       std::optional<gfx::Size> emojiSize = std::nullopt);
  STEmojiCollectionView(const ui::Rect& frame, gfx::Size emojiSize);

  // Not owned.
  void setEmojiDelegate(std::weak_ptr<STEmojiCollectionViewDelegate> d) { emojiDelegate_ = std::move(d); }

  // Rebuilds every section and title from the delegate.
  void reloadData();
  // Puts section `section`'s left edge at the left edge, at once.
  void showSection(size_t section);

  // Columns that fit a width `W` for emoji `w` wide; the gap between them and at both ends.
  static int columnsForWidth(double W, double w);
  static double paddingForWidth(double W, double w);

  double emojiWidth() const { return emojiWidth_; }
  double emojiHeight() const { return emojiHeight_; }
  double horizontalPadding() const { return horizontalPadding_; }
  const std::vector<std::shared_ptr<ui::View>>& sectionViews() const { return sectionViews_; }
  const std::vector<std::shared_ptr<ui::Label>>& sectionTitleViews() const { return sectionTitleViews_; }
  const std::shared_ptr<STEmojiPreview>& emojiPreview() const { return emojiPreview_; }

  // The section for a point: left of the content the first, past the last visible width (the grid
  // scrolled to its end) the last, else the one whose area holds it.
  std::optional<size_t> sectionForLocation(gfx::Point p) const;

  // The emoji under a point, with its centre; none outside the rows or on an unfilled slot.
  struct Hit {
    size_t section = 0;
    size_t index = 0;
    std::string emoji;
    gfx::Point center;
  };
  std::optional<Hit> emojiAtLocation(gfx::Point p) const;

  bool isPreviewing() const { return previewing_; }
  bool inScolling() const { return inScolling_; }
  bool isTouching() const { return touching_; }

  // Touches (points in the grid's content coordinates).
  View& responderView() override { return *this; }
  bool handlesTouches() const override { return true; }
  bool followsLiveTouches() const override { return true; }
  void touchBegan(gfx::Point p) override;
  void touchMoved(gfx::Point p) override;
  void touchEnded(gfx::Point p) override;
  void touchCancelled() override;

  // Its own scroll delegate.
  void scrollViewDidScroll(ui::ScrollView&) override;
  void scrollViewDidEndDragging(ui::ScrollView&, bool decelerate) override;
  void scrollViewDidEndDecelerating(ui::ScrollView&) override;
  void scrollViewDidEndScrollingAnimation(ui::ScrollView&) override;

 private:
  void showPreview();
  void endTouch(bool pick);
  void placeTitles();

  std::weak_ptr<STEmojiCollectionViewDelegate> emojiDelegate_;
  std::vector<std::shared_ptr<ui::View>> sectionViews_;
  std::vector<std::shared_ptr<ui::Label>> sectionTitleViews_;
  std::vector<std::vector<std::string>> entries_;
  std::shared_ptr<STEmojiPreview> emojiPreview_;
  double emojiWidth_ = 0, emojiHeight_ = 0, horizontalPadding_ = 0;
  gfx::Point lastLocation_;
  bool touching_ = false, previewing_ = false, inScolling_ = false;
  base::TimerRef previewTimer_;
};

}  // namespace velmor
