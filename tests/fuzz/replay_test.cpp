// Replays every corpus file and every past crash through its fuzz target, so the ordinary build checks
// what the fuzzer found without a clang build.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fuzz/targets/Targets.h"

namespace fuzzing {
// Test names and traces show the target's name rather than its bytes.
void PrintTo(const Target& t, std::ostream* os) {
  *os << t.name;
}
}  // namespace fuzzing

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> inputsOf(const fs::path& dir) {
  std::vector<fs::path> out;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return out;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (e.is_regular_file() && e.path().filename() != ".gitkeep") out.push_back(e.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::string bytesOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class FuzzReplay : public ::testing::TestWithParam<fuzzing::Target> {};

TEST_P(FuzzReplay, CorpusAndPastCrashesRunClean) {
  const fuzzing::Target& t = GetParam();
  const fs::path root = VELMOR_FUZZ_DIR;
  const auto corpus = inputsOf(root / "corpus" / t.name);
  EXPECT_FALSE(corpus.empty()) << "no seed corpus for " << t.name;
  auto inputs = corpus;
  const auto crashes = inputsOf(root / "regressions" / t.name);
  inputs.insert(inputs.end(), crashes.begin(), crashes.end());
  for (const auto& file : inputs) {
    SCOPED_TRACE(file.string());
    const std::string bytes = bytesOf(file);
    EXPECT_EQ(t.run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
  }
  // The empty input is every target's first case.
  EXPECT_EQ(t.run(nullptr, 0), 0);
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, ::testing::ValuesIn(fuzzing::kTargets),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
