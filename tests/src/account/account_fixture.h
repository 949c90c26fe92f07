/*
 * Test base for the account screens, built on the inherited screen test. Each open helper takes a
 * scene from the "Mine" storyboard (login through the inherited open), sets its inputs and pushes
 * it onto the inherited navigation stack without animation. The static helpers build server
 * replies in the status and msg shape, and solid pictures.
 */
#pragma once
// The sign-in screens on a navigation stack in the key window, with a scripted server, recorded
// analytics events and helpers to read what a person would see.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/UserDefaults.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/net/ScriptedTransport.h"
#include "platform/services/Analytics.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHud.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "src/account/AddDateViewController.h"
#include "src/account/LoginViewController.h"
#include "src/account/RegisterViewController.h"
#include "src/app/Scenes.h"
#include "src/model/DefaultsKeys.h"
#include "support/Fixture.h"

namespace velmor::testing {

class AccountTest : public testsupport::ScreenTest {
 protected:
  // The base setup runs first, then image lookup is pointed at the app's images folder.
  void SetUp() override {
    ScreenTest::SetUp();
    gfx::Image::setResourceFolder(VELMOR_RESOURCES_DIR "/images");
  }

  std::shared_ptr<LoginViewController> openLogin() { return open<LoginViewController>("Login"); }
  std::shared_ptr<RegisterViewController> openRegister(long index) {
    auto vc = ui::Storyboard("Mine").instantiateAs<RegisterViewController>("Register");
    // The index is stored as a JSON number before the push, so the screen already has it when it
    // is shown.
    vc->setValue("index", base::Value(base::Json(index)));
    nav->pushViewController(vc, false);
    return vc;
  }
  std::shared_ptr<AddDateViewController> openAddDate(const std::string& user_id) {
    auto vc = ui::Storyboard("Mine").instantiateAs<AddDateViewController>("AddDate");
    vc->setValue("user_id", base::Value(user_id));
    nav->pushViewController(vc, false);
    return vc;
  }

  static base::UserDefaults& defaults() { return base::UserDefaults::standard(); }
  // Empty when nobody is signed in.
  static std::optional<std::string> storedUserId() { return defaults().objectForKey(defaults::user_id); }

  // Lets the toasts go (they last 0.7 s).
  void clearToasts() { advance(1); }

  static base::Json ok(base::Json extra = base::Json::object()) {
    // Any status or msg already in `extra` is overwritten.
    extra["status"] = "1";
    extra["msg"] = "成功";
    return extra;
  }
  static base::Json refused(const std::string& msg) { return {{"status", "0"}, {"msg", msg}}; }

  // A picture of `w` x `h` pixels, one colour.
  static gfx::ImageRef picture(int w, int h, uint8_t r = 200, uint8_t g = 80, uint8_t b = 40) {
    // RGBA, four bytes a pixel, multiplied as size_t so large sizes do not overflow int. For
    // example, 2 x 3 gives 24 bytes.
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
      px[i] = r;
      px[i + 1] = g;
      px[i + 2] = b;
      // The alpha is always 255, so the picture is fully opaque.
      px[i + 3] = 255;
    }
    return std::make_shared<gfx::Image>(w, h, std::move(px));
  }
};

}  // namespace velmor::testing
