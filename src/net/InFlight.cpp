/*
 * Hands out holds on a shared busy flag, and wraps a call's reply so the flag drops before the
 * reply runs.
 */
#include "src/net/InFlight.h"

namespace velmor {

InFlight::Hold InFlight::take() {
  // Returns an empty Hold while the flag is set; only an empty Hold tests false.
  if (*busy_) return {};
  *busy_ = true;
  auto state = std::make_shared<Hold::State>();
  state->busy = busy_;
  return Hold(std::move(state));
}

bool InFlight::send(const api::Call& call, ReturnBlock reply) {
  Hold hold = take();
  if (!hold) return false;
  call.send(
      [hold, reply = std::move(reply)](const RequestError* error, const std::optional<std::string>& data) {
        // The release comes first so that the reply can send again through this same guard. The
        // captured hold keeps its State alive until the callback itself is destroyed.
        hold.release();
        if (reply) reply(error, data);
      });
  return true;
}

}  // namespace velmor
