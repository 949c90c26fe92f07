#include "platform/media/PlayerLayerView.h"

#include "platform/ui/Drawing.h"

namespace media {

PlayerLayerView::PlayerLayerView(std::shared_ptr<Player> player) {
  setUserInteractionEnabled(false);
  setPlayer(std::move(player));
}

void PlayerLayerView::setPlayer(std::shared_ptr<Player> player) {
  frameObservation_.reset();
  player_ = std::move(player);
  if (!player_) return;
  // The observation lives no longer than this view, so a plain pointer is safe.
  frameObservation_ = player_->observeFrame([this] { setNeedsDisplay(); });
}

gfx::ImageRef PlayerLayerView::currentFrame() const {
  if (!player_ || !player_->currentItem()) return nullptr;
  return player_->currentItem()->currentFrame();
}

void PlayerLayerView::drawRect(gfx::DrawContext& c, const gfx::Rect&) {
  ui::drawPicture(c, currentFrame(), bounds(), gfx::ContentMode::ScaleAspectFit);
}

}  // namespace media
