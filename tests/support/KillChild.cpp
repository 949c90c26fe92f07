/*
 * Runs the current test again as a separate process and kills it partway through. The parent
 * passes its pipe's write end and its folder in an environment variable. The child reads them back
 * in killChildHome, which stores the descriptor in reportFd for reportToParent, so killChildHome
 * must run first. Each report is one raw long long. The parent reads at least minReports of them,
 * waits a random 0 to 3 ms, sends SIGKILL, drains what is left and returns the last value.
 */
#include "KillChild.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

extern "C" char** environ;

namespace testsupport {

namespace {

// "<fd>:<folder>": the pipe's end the process to kill writes to, and the folder it works in.
constexpr const char* kChildEnv = "VELMOR_KILL_CHILD";

int& reportFd() {
  static int fd = -1;
  return fd;
}

}  // namespace

std::optional<std::filesystem::path> killChildHome(const std::filesystem::path& ownHome) {
  const char* spec = std::getenv(kChildEnv);
  if (!spec) return std::nullopt;
  const std::string s = spec;
  const auto colon = s.find(':');
  if (colon == std::string::npos) return std::nullopt;
  // For a value such as "7:/tmp/h", the descriptor is 7 and the folder is "/tmp/h".
  reportFd() = std::atoi(s.substr(0, colon).c_str());
  std::error_code ec;
  std::filesystem::remove_all(ownHome, ec);
  return std::filesystem::path(s.substr(colon + 1));
}

void reportToParent(long long n) {
  // The parent reads exactly sizeof(long long) per report, so a short write would break the
  // pairing; _exit skips the handlers of a process that is meant to die anyway.
  if (::write(reportFd(), &n, sizeof n) != static_cast<ssize_t>(sizeof n)) ::_exit(3);
}

long long runChildAndKill(const std::filesystem::path& home, std::mt19937& rng, int minReports) {
  int fds[2];
  if (::pipe(fds) != 0) {
    ADD_FAILURE() << "pipe";
    return 0;
  }
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string self = "/proc/self/exe";
  // The filter names only this test, e.g. "Suite.Name", so the child runs nothing else.
  std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
  char* argv[] = {self.data(), filter.data(), nullptr};
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  // The descriptor's number stays valid in the child, which inherits every open descriptor the
  // file actions do not close.
  env.push_back(std::string(kChildEnv) + "=" + std::to_string(fds[1]) + ":" + home.string());
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  // Its own output goes nowhere: only its reports count.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int failed = ::posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  // The parent closed its write end just above, so once the child dies read returns 0 and both
  // read loops end instead of blocking.
  if (failed) {
    ::close(fds[0]);
    ADD_FAILURE() << "the process to kill did not start";
    return 0;
  }
  long long last = 0, n = 0;
  for (int i = 0; i < minReports && ::read(fds[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n); ++i)
    last = n;
  ::usleep(std::uniform_int_distribution<int>(0, 3000)(rng));
  ::kill(pid, SIGKILL);
  // WIFSIGNALED below holds only when the signal ended the child, not when it exited by itself.
  int status = 0;
  ::waitpid(pid, &status, 0);
  while (::read(fds[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n)) last = n;
  ::close(fds[0]);
  EXPECT_TRUE(WIFSIGNALED(status)) << "the process stopped before it was killed";
  return last;
}

}  // namespace testsupport
