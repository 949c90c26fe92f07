/*
 * Keeps the registered tables and at most one inline player. A row tap either pauses or resumes
 * the playing row, or closes the old player and lays a new one over the tapped cell at the table's
 * cover frame. close() clears the player, the playing table and the selected row together. It runs
 * on destruction, when the playing row leaves the screen, and before each new start, so no two
 * players coexist.
 */
#include "src/common/InlinePlayer.h"

#include "src/net/Api.h"

namespace velmor {

InlinePlayer::~InlinePlayer() {
  close();
}

void InlinePlayer::addTable(const std::shared_ptr<ui::TableView>& table, TableOptions options) {
  for (auto& e : tables_) {
    if (e.table.lock() == table) {
      e.options = std::move(options);
      return;
    }
  }
  tables_.push_back({table, std::move(options)});
}

const InlinePlayer::Entry* InlinePlayer::entryFor(const ui::TableView& table) const {
  for (const auto& e : tables_) {
    // Matching is by address through the weak pointer: a registered table that is already
    // destroyed locks to null and never matches, and an unregistered table gives nullptr.
    if (e.table.lock().get() == &table) return &e;
  }
  return nullptr;
}

ui::TableView* InlinePlayer::playingTable() const {
  // A playing table that has gone away yields nullptr even while select_index_ is still set.
  return select_index_ >= 0 ? playingTable_.lock().get() : nullptr;
}

void InlinePlayer::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  // The touch was a span tap: its handler has acted already.
  if (is_at_) {
    is_at_ = false;
    return;
  }
  const Entry* entry = entryFor(table);
  if (!entry || ip.row < entry->options.rowOffset) return;
  // Example: with rowOffset 1, row 3 maps to item 2, and row 0 was turned away just above.
  const auto index = static_cast<size_t>(ip.row - entry->options.rowOffset);

  // select_index_ holds the raw row, not the item index, so the test compares ip.row.
  if (player_ && ip.row == select_index_ && playingTable() == &table) {
    // A finished clip plays again from the beginning on the first tap.
    if (player_->status() == CDPVideoPlayer::StatusFinished) is_player_ = false;
    if (is_player_) {
      player_->pause();
      if (player_->player_img()) player_->player_img()->setHidden(false);
    } else {
      player_->play();
      if (player_->player_img()) player_->player_img()->setHidden(true);
    }
    // The flip after each toggle keeps is_player_ true while playing and false while paused.
    is_player_ = !is_player_;
    return;
  }

  auto video = entry->options.videoAt ? entry->options.videoAt(index) : std::nullopt;
  auto cell = table.cellForRowAtIndexPath(ip);
  if (!video || !cell) return;
  const auto options = entry->options;  // close() below may not touch it, but keep a copy anyway

  // A new player starts playing, so the next tap on this row pauses it.
  is_player_ = true;
  close();
  select_index_ = ip.row;
  // Held weakly so the player does not keep the table alive; shared_from_this needs the table to
  // be owned by a shared_ptr.
  playingTable_ = std::static_pointer_cast<ui::TableView>(table.shared_from_this());
  player_ = CDPVideoPlayer::initWithFrame(options.coverFrame, video->video_url, {}, false);
  player_->setTitle("");
  cell->contentView()->addSubview(player_);
  if (options.reportsPlays) {
    // The reply to the play report is ignored, so a failed report never affects playback.
    api::updateVideoPlayNums(video->video_id)
        .send([](const RequestError*, const std::optional<std::string>&) {});
  }
}

void InlinePlayer::didEndDisplayingCell(ui::TableView& table, const ui::IndexPath& ip) {
  if (select_index_ >= 0 && ip.row == select_index_ && playingTable() == &table) close();
}

void InlinePlayer::close() {
  if (auto p = std::move(player_)) p->close();
  player_.reset();
  playingTable_.reset();
  select_index_ = -1;
}

}  // namespace velmor
