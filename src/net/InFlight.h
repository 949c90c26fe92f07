#pragma once
// One button's request under way. A handler takes the guard before it sends and hands the hold to
// its reply; while the hold lives, take() comes back empty, so a second tap sends nothing. The reply
// lets go first thing (success or failure alike), and a hold whose last copy is gone without a reply
// (a request dropped unanswered) lets go too, so the button never stays dead.
//
//   if (auto hold = saving.take()) {
//     call.send([s, hold](auto* error, const auto& data) {
//       hold.release();
//       handleReply(...);
//     });
//   }
//
// A hold may also span what comes before the request, such as a confirmation alert: release it when
// the alert is cancelled, or pass it on to the request.

#include <memory>

#include "src/net/Api.h"

namespace velmor {

class InFlight {
 public:
  class Hold {
   public:
    Hold() = default;
    explicit operator bool() const { return state_ != nullptr; }
    // Frees the guard; later calls, and calls on other copies, do nothing.
    void release() const {
      if (state_) state_->release();
    }

   private:
    friend class InFlight;
    struct State {
      std::weak_ptr<bool> busy;
      ~State() { release(); }
      void release() {
        if (auto b = busy.lock()) *b = false;
        busy.reset();
      }
    };
    explicit Hold(std::shared_ptr<State> s) : state_(std::move(s)) {}
    std::shared_ptr<State> state_;
  };

  // A hold on the guard, or an empty one while another is held.
  Hold take();
  bool busy() const { return *busy_; }

  // Sends `call` unless a request of this guard is under way (false then, nothing sent); `reply`
  // runs with the guard already free again.
  bool send(const api::Call& call, ReturnBlock reply);

 private:
  // Shared with the holds, which may outlive the screen that owns the guard.
  std::shared_ptr<bool> busy_ = std::make_shared<bool>(false);
};

}  // namespace velmor
