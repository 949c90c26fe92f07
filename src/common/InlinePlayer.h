#pragma once
// Inline playback in a list of video rows: at most one bare player view, laid over the tapped row's
// cover. Tapping the playing row pauses it (showing the paused mark) or resumes it; tapping another row
// closes the old player and starts one there. The player closes when its row ends being displayed, and
// whenever the screen calls close() (a comment tap, a page change, the screen going away).
//
// A tap on a rich-text span of a row also selects the row; the screen calls spanTapped() from its span
// handler, and the row selection that follows is swallowed (the one-shot `is_at`).
//
// One screen keeps one InlinePlayer and registers each of its tables with how its rows map to items:
//
//   player.addTable(tableView, {InlinePlayer::wideCoverFrame(W), 1, true, InlinePlayer::videosOf(findArr)});
//   didSelectRowAtIndexPath:    player.didSelectRowAtIndexPath(table, ip);
//   didEndDisplayingCell:       player.didEndDisplayingCell(table, ip);
//   span tap:                   player.spanTapped();
//   comment tap, page change, viewWillDisappear:  player.close();

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/ui/TableView.h"
#include "src/common/CDPVideoPlayer.h"

namespace velmor {

// What the player needs of an item.
struct InlineVideo {
  std::string video_url;
  std::string video_id;
};

class InlinePlayer {
 public:
  struct TableOptions {
    // The player's frame in the row's cell (over the cover).
    gfx::Rect coverFrame;
    // Item index = row - rowOffset; rows before rowOffset (a header row) play nothing.
    int rowOffset = 0;
    // Each start is reported to the server (updateVideoPlayNums).
    bool reportsPlays = false;
    // The item at an index; nullopt past the end of the list.
    std::function<std::optional<InlineVideo>(size_t index)> videoAt;
  };

  // The cover frames of the rows: 16:9 and square, for the screen width W.
  static gfx::Rect wideCoverFrame(double W) { return {8, 66, W - 16, (W - 16) * 9 / 16}; }
  static gfx::Rect squareCoverFrame(double W) { return {8, 66, W - 16, W - 16}; }
  // videoAt for a list of models with `video_url` and `video_id`; the list must outlive the player.
  template <class Model>
  static std::function<std::optional<InlineVideo>(size_t)> videosOf(const std::vector<Model>& list) {
    return [&list](size_t i) -> std::optional<InlineVideo> {
      if (i >= list.size()) return std::nullopt;
      return InlineVideo{list[i].video_url, list[i].video_id};
    };
  }

  InlinePlayer() = default;
  ~InlinePlayer();
  InlinePlayer(const InlinePlayer&) = delete;
  InlinePlayer& operator=(const InlinePlayer&) = delete;

  // Registers a table (not owned); registering it again replaces its options.
  void addTable(const std::shared_ptr<ui::TableView>& table, TableOptions options);

  // The row selection of a registered table.
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip);
  // A row of a registered table ended being displayed: the player closes when it is the playing row.
  void didEndDisplayingCell(ui::TableView& table, const ui::IndexPath& ip);
  // A rich-text span of a row was tapped: the next row selection is swallowed.
  void spanTapped() { is_at_ = true; }
  // Closes and lets go of the player; select_index becomes -1.
  void close();

  // The playing (or paused) row, -1 for none.
  long select_index() const { return select_index_; }
  // The player is playing, not paused.
  bool is_player() const { return is_player_; }
  bool is_at() const { return is_at_; }
  const std::shared_ptr<CDPVideoPlayer>& player() const { return player_; }
  // The table of the playing row (nullptr for none).
  ui::TableView* playingTable() const;

 private:
  struct Entry {
    std::weak_ptr<ui::TableView> table;
    TableOptions options;
  };
  const Entry* entryFor(const ui::TableView& table) const;

  std::vector<Entry> tables_;
  std::shared_ptr<CDPVideoPlayer> player_;
  std::weak_ptr<ui::TableView> playingTable_;
  long select_index_ = -1;
  bool is_player_ = true;
  bool is_at_ = false;
};

}  // namespace velmor
