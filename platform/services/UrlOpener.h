#pragma once
// Hands an outside address to the desktop's opener program (xdg-open): the program is started
// directly with the address as its one argument, never through a shell, and left to run on its own.
// The shell installs `desktop` as the application's URL opener; headless runs keep the recording one.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace services {

class UrlOpener {
 public:
  // The program of that name on PATH; nullopt when there is none.
  static std::optional<std::filesystem::path> find(const std::string& program = "xdg-open");
  // Starts `program url`. False, and nothing started, for an address that is not http or https or
  // a program that cannot start.
  static bool open(const std::filesystem::path& program, const std::string& url);
  // The application's opener for this desktop: opens with `program`, or answers false without one,
  // so that the screen can show the address instead.
  static std::function<bool(const std::string&)> desktop(std::optional<std::filesystem::path> program);
};

}  // namespace services
