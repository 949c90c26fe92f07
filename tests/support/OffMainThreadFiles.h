#pragma once
// The image loader's disk cache, as a stand-in that fails the test whenever it is touched from the
// thread that made it (the test's main thread) and counts what the loader's threads do with it. The
// files themselves are real. Installed with services::ImageFiles::setShared; every test starts with
// the real ones.

#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/services/ImageFiles.h"

namespace testsupport {

class OffMainThreadFiles : public services::ImageFiles {
 public:
  bool exists(const std::filesystem::path& file) override {
    note("exists", file, lookups);
    return ImageFiles::exists(file);
  }
  std::optional<std::string> read(const std::filesystem::path& file) override {
    note("read", file, reads);
    return ImageFiles::read(file);
  }
  bool write(const std::filesystem::path& file, const std::string& bytes) override {
    note("write", file, writes);
    return ImageFiles::write(file, bytes);
  }
  void remove(const std::filesystem::path& file) override {
    note("remove", file, removals);
    ImageFiles::remove(file);
  }

  std::atomic<int> lookups{0}, reads{0}, writes{0}, removals{0};

 private:
  void note(const char* what, const std::filesystem::path& file, std::atomic<int>& count) {
    if (std::this_thread::get_id() == main_) ADD_FAILURE() << what << " " << file << " on the main thread";
    ++count;
  }
  const std::thread::id main_ = std::this_thread::get_id();
};

}  // namespace testsupport
