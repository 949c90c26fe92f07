#pragma once
// A picker of one or more wheels (components). Counts come from the data source, titles or row views
// from the delegate. A wheel with no rows has no selection (-1) and never asks for a row; turning it
// does nothing. Selections are kept within the rows after every reload. The wheels stand side by side
// in the middle of the picker, and a band of two lines marks the chosen row of each.
//
// spinTo(row, component) is what a user's turn of a wheel does: it selects the row (kept within the
// wheel) and tells the delegate. selectRow from code tells nobody. A touch on a row shown around the
// selection turns its wheel to that row, so the wheels can be turned with a pointer too.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/Responder.h"

namespace ui {

class PickerView;

class PickerViewDataSource {
 public:
  virtual ~PickerViewDataSource() = default;
  virtual int numberOfComponentsInPickerView(PickerView&) = 0;
  virtual int numberOfRowsInComponent(PickerView&, int component) = 0;
};

class PickerViewDelegate {
 public:
  virtual ~PickerViewDelegate() = default;
  virtual std::string titleForRow(PickerView&, int /*row*/, int /*component*/) { return ""; }
  // A view for the row; nullptr shows the title in a centred label. `reusing` is a view this
  // wheel showed before, or nullptr.
  virtual std::shared_ptr<View> viewForRow(PickerView&, int /*row*/, int /*component*/,
                                           std::shared_ptr<View> /*reusing*/) {
    return nullptr;
  }
  virtual double rowHeightForComponent(PickerView&, int /*component*/) { return 32; }
  // Unanswered: the picker's width shared equally.
  virtual double widthForComponent(PickerView& p, int component);
  virtual void didSelectRow(PickerView&, int /*row*/, int /*component*/) {}
};

class PickerView : public View, public Responder {
 public:
  PickerView();
  explicit PickerView(const Rect& frame);

  // Not owned (std::weak_ptr).
  void setDataSource(std::weak_ptr<PickerViewDataSource> ds);
  std::shared_ptr<PickerViewDataSource> dataSource() const { return dataSource_.lock(); }
  void setDelegate(std::weak_ptr<PickerViewDelegate> d);
  std::shared_ptr<PickerViewDelegate> delegate() const { return delegate_.lock(); }
  bool showsSelectionIndicator = false;

  void reloadAllComponents();
  void reloadComponent(int component);

  int numberOfComponents();
  int numberOfRowsInComponent(int component);
  // -1 for a wheel without rows or a component that does not exist.
  int selectedRowInComponent(int component);
  void selectRow(int row, int component, bool animated);
  // A user's turn of the wheel (see above). False when the wheel has no rows.
  bool spinTo(int row, int component);

  // The title the wheel shows for a row ("" for a row that does not exist).
  std::string titleForRow(int row, int component);
  // The views of a wheel around its selection, for drawing and tests.
  std::vector<std::shared_ptr<View>> visibleRowViews(int component);

  void layoutSubviews() override;

  View& responderView() override { return *this; }
  bool handlesTouches() const override { return true; }
  // Live, so that a drag on a wheel turns it (the touch dispatcher gives a picker the drags that
  // start on it).
  bool followsLiveTouches() const override { return true; }
  void touchBegan(Point p) override;
  void touchMoved(Point p) override;
  // A touch at `p` (own coordinates) that did not drag turns the wheel under it to the row under it.
  void touchEnded(Point p) override;
  void touchCancelled() override;
  // The desktop's wheel over `p` (own coordinates), dy points (positive: on to later rows): the wheel
  // under it turns a row a notch. True when a wheel lies there.
  bool turnWheel(Point p, double dy);

 private:
  void ensureLoaded();
  void clampSelection(int component);
  void rebuildViews();
  // The wheel whose column holds x, or -1.
  int componentAt(double x) const;
  // The row a drag from the touch's start to `p` has turned its wheel to.
  int draggedRow(Point p) const;

  std::weak_ptr<PickerViewDataSource> dataSource_;
  std::weak_ptr<PickerViewDelegate> delegate_;
  std::vector<int> rows_;
  std::vector<int> selected_;
  std::vector<std::shared_ptr<View>> wheels_;
  std::vector<double> rowHeights_;
  std::vector<std::vector<std::shared_ptr<View>>> rowViews_;
  bool loaded_ = false;
  // The touch in progress: where it began, on which wheel and at which row, and whether it dragged.
  Point touchStart_;
  int touchComponent_ = -1;
  int touchStartRow_ = -1;
  bool dragged_ = false;
};

using PickerViewRef = std::shared_ptr<PickerView>;

}  // namespace ui
