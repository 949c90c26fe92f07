#pragma once
// File access that fails the test whenever it happens on the thread that set it up (the test's main
// thread), and counts what the other threads do:
// - OffMainThreadFiles: the image loader's disk cache, as a stand-in whose files are real. Installed
//   with services::ImageFiles::setShared; every test starts with the real ones.
// - OffMainThreadReads: every base::readFile of a file under a folder (the emoji pictures and table),
//   watched for as long as it lives; it can also hold those reads back, so that a test knows what is
//   still on its way.

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/base/Folders.h"
#include "platform/services/ImageFiles.h"

namespace testsupport {

// Fails the test when called on the thread that made it.
class OffMainThreadCheck {
 public:
  // False (and the test failed) on the main thread.
  bool note(const char* what, const std::filesystem::path& file, std::atomic<int>& count) const {
    ++count;
    if (std::this_thread::get_id() != main_) return true;
    ADD_FAILURE() << what << " " << file << " on the main thread";
    return false;
  }

 private:
  const std::thread::id main_ = std::this_thread::get_id();
};

class OffMainThreadFiles : public services::ImageFiles {
 public:
  bool exists(const std::filesystem::path& file) override {
    check_.note("exists", file, lookups);
    return ImageFiles::exists(file);
  }
  std::optional<std::string> read(const std::filesystem::path& file) override {
    check_.note("read", file, reads);
    return ImageFiles::read(file);
  }
  bool write(const std::filesystem::path& file, const std::string& bytes) override {
    check_.note("write", file, writes);
    return ImageFiles::write(file, bytes);
  }
  void remove(const std::filesystem::path& file) override {
    check_.note("remove", file, removals);
    ImageFiles::remove(file);
  }

  std::atomic<int> lookups{0}, reads{0}, writes{0}, removals{0};

 private:
  OffMainThreadCheck check_;
};

class OffMainThreadReads {
 public:
  explicit OffMainThreadReads(std::filesystem::path folder) : state_(std::make_shared<State>()) {
    state_->folder = std::move(folder);
    // The watch keeps what it counts into: a read under way may outlive this object.
    base::setFileReadWatch([state = state_](const std::filesystem::path& file) {
      auto rel = file.lexically_relative(state->folder);
      if (rel.empty() || *rel.begin() == "..") return;
      if (!state->check.note("readFile", file, state->reads)) return;
      std::unique_lock lock(state->mutex);
      state->released.wait(lock, [&] { return !state->held; });
    });
  }
  ~OffMainThreadReads() {
    release();
    base::setFileReadWatch(nullptr);
  }
  OffMainThreadReads(const OffMainThreadReads&) = delete;
  OffMainThreadReads& operator=(const OffMainThreadReads&) = delete;

  // Files under the folder read so far (a read held back counts).
  int reads() const { return state_->reads; }
  // Reads under the folder off the main thread wait from now until release().
  void hold() {
    std::lock_guard lock(state_->mutex);
    state_->held = true;
  }
  void release() {
    {
      std::lock_guard lock(state_->mutex);
      state_->held = false;
    }
    state_->released.notify_all();
  }

 private:
  struct State {
    std::filesystem::path folder;
    OffMainThreadCheck check;
    std::atomic<int> reads{0};
    std::mutex mutex;
    std::condition_variable released;
    bool held = false;
  };
  std::shared_ptr<State> state_;
};

}  // namespace testsupport
