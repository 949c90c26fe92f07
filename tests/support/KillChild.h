#pragma once
// A process to kill at a random moment, for the tests that check what a kill leaves on disk. The
// process is this test program started again to run only the current test (not a fork: a forked copy
// inherits the allocator's locks as the program's other threads, a loader or a picture painter, held
// them at that moment, and may wait on one forever). The test finds itself in that process through
// killChildHome(), works in its parent's folder and reports its progress with reportToParent().

#include <filesystem>
#include <optional>
#include <random>

namespace testsupport {

// In the process to kill: the folder its parent works in (the parent's home()); `ownHome`, the
// fixture's own folder there, is removed, as nothing tears that process's fixture down. Nothing in
// the parent.
std::optional<std::filesystem::path> killChildHome(const std::filesystem::path& ownHome);
// In the process to kill: tells the parent `n` (how far it has come); ends the process when the
// parent is gone.
void reportToParent(long long n);
// In the parent: starts the process to kill for the current test, working in `home`; kills it after
// it reported at least `minReports` values and a random moment more. Returns the last value it
// reported (0 when none); the test fails when the process did not start or ended by itself.
long long runChildAndKill(const std::filesystem::path& home, std::mt19937& rng, int minReports);

}  // namespace testsupport
