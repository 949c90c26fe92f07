#pragma once
// The video layer: a view bound to a player that shows the current item's picture: it draws
// currentFrame() scaled to fit its bounds, keeping its aspect.

#include <memory>

#include "platform/media/Player.h"
#include "platform/ui/View.h"

namespace media {

class PlayerLayerView : public ui::View {
 public:
  explicit PlayerLayerView(std::shared_ptr<Player> player = nullptr);

  const std::shared_ptr<Player>& player() const { return player_; }
  void setPlayer(std::shared_ptr<Player> player);

  // The picture of the player's current item now; nullptr without a player, an item or a picture.
  gfx::ImageRef currentFrame() const;
  bool drawsContent() const override { return true; }
  void drawRect(gfx::DrawContext& c, const gfx::Rect& r) override;

 private:
  std::shared_ptr<Player> player_;
  Observation frameObservation_;
};

}  // namespace media
