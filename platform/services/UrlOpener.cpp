/*
 * Looks up a program on PATH and starts it with a web address as its only argument, using
 * posix_spawn with the program's standard streams tied to /dev/null. A detached thread then waits
 * for the child to exit. desktop() wraps the program that was found, or its absence, into the
 * function the application calls to open an address.
 */
#include "platform/services/UrlOpener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/base/Log.h"

extern char** environ;

namespace services {

namespace {

bool isWebAddress(const std::string& url) {
  const bool web = (url.rfind("http://", 0) == 0 && url.size() > 7) || (url.rfind("https://", 0) == 0 && url.size() > 8);
  if (!web) return false;
  // One argument, one line: no control characters reach the program.
  for (unsigned char c : url) {
    if (c < 0x20 || c == 0x7f) return false;
  }
  return true;
}

}  // namespace

std::optional<std::filesystem::path> UrlOpener::find(const std::string& program) {
  const char* path = std::getenv("PATH");
  // A name containing '/' is not searched for, and an unset PATH also gives nullopt.
  if (!path || program.empty() || program.find('/') != std::string::npos) return std::nullopt;
  std::string dirs = path;
  std::size_t start = 0;
  // The `<=` lets the entry after the last colon be visited. Empty entries are skipped:
  // "/usr/bin::/bin" checks /usr/bin and then /bin.
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string dir = dirs.substr(start, end - start);
    if (!dir.empty()) {
      const auto candidate = std::filesystem::path(dir) / program;
      std::error_code ec;
      if (std::filesystem::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0)
        return candidate;
    }
    start = end + 1;
  }
  return std::nullopt;
}

bool UrlOpener::open(const std::filesystem::path& program, const std::string& url) {
  if (!isWebAddress(url)) return false;
  const std::string prog = program.string();
  // posix_spawn takes non-const pointers, hence the casts; `prog` and `url` outlive the call.
  std::vector<char*> argv{const_cast<char*>(prog.c_str()), const_cast<char*>(url.c_str()), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The opener's chatter stays out of the app's log.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  // `prog` is a path, so there is no PATH search here. posix_spawn returns its error code instead
  // of setting errno.
  const int rc = posix_spawn(&pid, prog.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    base::logError("could not start " + prog);
    return false;
  }
  // Reaped off the main thread: an opener may keep running until the browser is closed.
  std::thread([pid] {
    int status = 0;
    // waitpid is retried when interrupted, so the finished child does not stay unreaped.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

std::function<bool(const std::string&)> UrlOpener::desktop(std::optional<std::filesystem::path> program) {
  // Without a program, the function answers false and never calls open.
  return [program](const std::string& url) { return program && open(*program, url); };
}

}  // namespace services
