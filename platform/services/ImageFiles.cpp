/*
 * Disk operations for the image cache. Errors go into an error_code, so exists reports false and
 * remove does nothing when the file system fails. The shared instance lives in a function-local
 * slot, made on the first shared() call. setShared(nullptr) makes the next call create a fresh
 * real one.
 */
#include "platform/services/ImageFiles.h"

#include "platform/base/Folders.h"

namespace services {

namespace fs = std::filesystem;

namespace {
std::shared_ptr<ImageFiles>& sharedSlot() {
  static std::shared_ptr<ImageFiles> files;
  return files;
}
}  // namespace

bool ImageFiles::exists(const fs::path& file) {
  std::error_code ec;
  return fs::exists(file, ec);
}

std::optional<std::string> ImageFiles::read(const fs::path& file) {
  return base::readFile(file);
}

bool ImageFiles::write(const fs::path& file, const std::string& bytes) {
  return base::writeFileAtomically(file, bytes);
}

void ImageFiles::remove(const fs::path& file) {
  std::error_code ec;
  fs::remove(file, ec);
}

std::shared_ptr<ImageFiles> ImageFiles::shared() {
  auto& slot = sharedSlot();
  if (!slot) slot = std::make_shared<ImageFiles>();
  return slot;
}

void ImageFiles::setShared(std::shared_ptr<ImageFiles> files) {
  sharedSlot() = std::move(files);
}

}  // namespace services
