#pragma once
// The common test fixture: a private temporary home for folders and user defaults, a main run loop on
// a manual clock, and a fresh application object.

#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "platform/base/RunLoop.h"
#include "platform/net/ScriptedTransport.h"
#include "support/Touch.h"

namespace testsupport {

class PlatformTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  base::RunLoop& loop() { return *loop_; }
  void advance(double seconds) { loop_->advance(seconds); }
  void runUntilIdle() { loop_->runUntilIdle(); }
  const std::filesystem::path& home() const { return home_; }
  // Touches and typing as a person makes them, on the key window (made at the first use).
  EventGenerator& touch() {
    if (!touch_) touch_ = std::make_unique<EventGenerator>();
    return *touch_;
  }

 private:
  std::filesystem::path home_;
  std::unique_ptr<EventGenerator> touch_;
  std::shared_ptr<base::RunLoop> loop_;
};

// PlatformTest with a scripted server in place of the network: requests wait in `server` until the
// test answers them.
class ScriptedServerTest : public PlatformTest {
 protected:
  void SetUp() override;
  std::shared_ptr<net::ScriptedTransport> server;
};

// A temporary folder removed when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace testsupport
