#pragma once
// The video rows of the search result pages (the video search and the tag results) and of the liked
// videos: `PraiseCell` rows with a wide cover that play inline without play reports, the row actions
// with no login test (the stored user id or "" goes out), the share panel raised above whatever lies
// over the table, the comment button opening the video page and description spans opening the tag
// and user results.
//
// The screen keeps one, lends it its list (which must outlive it) and its table, and passes on its
// table calls and button actions:
//
//   rows = VideoResultRows::create(self, videoArr);   // or with Options: the share copy, the player
//   rows->attach(tableView, "praisecell");
//   cellForRowAtIndexPath:  return rows->cell(tv, ip);
//   heightForRowAtIndexPath: return rows->rowHeight(ip.row);

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "src/common/InlinePlayer.h"
#include "src/common/PraiseCell.h"
#include "src/common/VideoRowActions.h"
#include "src/common/VideoShare.h"
#include "src/model/Models.h"

namespace velmor {

class VideoResultRows : public PraiseCellDelegete, public std::enable_shared_from_this<VideoResultRows> {
 public:
  // Row heights for the screen width W: a row without a description is 24 points lower.
  static double rowHeight(double W, const std::string& video_describe) {
    return (W - 16) * 9 / 16 + (video_describe.empty() ? 127 : 151);
  }

  struct Options {
    ShareCopy share = ShareCopy::reference();
    // The screen's own player (which must outlive the rows), for a screen that plays other rows as
    // well; without one the rows keep their own.
    InlinePlayer* player = nullptr;
  };

  static std::shared_ptr<VideoResultRows> create(const std::shared_ptr<ui::ViewController>& screen,
                                                 std::vector<PraiseModel>& list, Options options);
  static std::shared_ptr<VideoResultRows> create(const std::shared_ptr<ui::ViewController>& screen,
                                                 std::vector<PraiseModel>& list);

  // Registers the row cell on `table` under `reuseIdentifier` and lets the player play on it.
  void attach(const std::shared_ptr<ui::TableView>& table, const std::string& reuseIdentifier);

  double rowHeight(int row) const;
  std::shared_ptr<ui::TableViewCell> cell(ui::TableView& table, const ui::IndexPath& ip);
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip);
  void didEndDisplayingCell(ui::TableView& table, const ui::IndexPath& ip);

  // The like, author, share and follow buttons by tag; the comment button by row.
  void click_btn(long tag);
  void comment_click(long tag);
  // A span of a row's description: the next result page; the row's selection that follows is
  // swallowed.
  void subject(const CTTextTapInfo& payload) override;

  // Closes the inline player.
  void closePlayer() { player_->close(); }
  const InlinePlayer& player() const { return *player_; }
  const std::shared_ptr<VideoShare>& share() const { return share_; }
  const std::shared_ptr<VideoRowActions>& actions() const { return actions_; }

  struct Token {};
  VideoResultRows(Token, std::weak_ptr<ui::ViewController> screen, std::vector<PraiseModel>& list,
                  InlinePlayer* player);
  ~VideoResultRows() override;

 private:
  void setUp(const std::shared_ptr<ui::ViewController>& screen, const ShareCopy& copy);
  void repaintRow(size_t index);

  std::weak_ptr<ui::ViewController> screen_;
  std::vector<PraiseModel>& list_;
  std::weak_ptr<ui::TableView> table_;
  std::string reuseIdentifier_;
  InlinePlayer ownPlayer_;
  InlinePlayer* player_;
  std::shared_ptr<VideoShare> share_;
  std::shared_ptr<VideoRowActions> actions_;
};

// Pushes the tag and user result page for a tapped span on `screen`'s stack: `searchType` the span's
// key, `searchText` its value, the title its value.
void pushMark(ui::ViewController& screen, const CTTextTapInfo& payload);

}  // namespace velmor
