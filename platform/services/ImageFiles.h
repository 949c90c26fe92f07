#pragma once
// The image loader's disk cache as files: what the loader does with them, always on its own threads.
// The main thread never waits for the disk while a list scrolls or a page arrives: a picture not in
// memory is looked for on disk by the loader's lookup thread, whose answers come back on the main loop
// in the order the views asked, and only then is it read (off the main thread) or asked from the
// network. Tests put a stand-in in place of the real files.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace services {

class ImageFiles {
 public:
  virtual ~ImageFiles() = default;
  virtual bool exists(const std::filesystem::path& file);
  virtual std::optional<std::string> read(const std::filesystem::path& file);
  // Atomically: a file is there whole or not at all.
  virtual bool write(const std::filesystem::path& file, const std::string& bytes);
  virtual void remove(const std::filesystem::path& file);

  // The files the loaders use from now on (main thread): the real ones unless set.
  static std::shared_ptr<ImageFiles> shared();
  static void setShared(std::shared_ptr<ImageFiles> files);
  static void resetShared() { setShared(nullptr); }
};

}  // namespace services
