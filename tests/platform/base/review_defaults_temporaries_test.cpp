// Saves cut short by a killed process leave temporary files beside the defaults file; loading
// removes them and nothing else.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/Folders.h"
#include "platform/base/UserDefaults.h"
#include "support/Fixture.h"

namespace {

namespace fs = std::filesystem;

void write(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

TEST(ReviewDefaultsTemporaries, LoadRemovesTheTemporariesOfKilledSaves) {
  testsupport::TempDir dir;
  const fs::path file = dir.path() / "defaults.json";
  write(file, R"({"user_id": "7"})");
  for (int i = 0; i < 5; ++i)
    write(dir.path() / ("defaults.json.tmp-" + std::to_string(1000 + i)), "{\"user");
  write(dir.path() / "defaults.json.corrupt-12", "x");
  write(dir.path() / "other.json.tmp-3", "{}");
  write(dir.path() / "defaults.json.tmp-", "{}");  // not one of ours: no number

  base::UserDefaults defaults(file);
  EXPECT_EQ(defaults.stringForKey("user_id"), "7");
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir.path())) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"defaults.json", "defaults.json.corrupt-12", "defaults.json.tmp-",
                                            "other.json.tmp-3"}));
  defaults.setObject("8", "user_id");  // saving still works and leaves nothing behind
  defaults.synchronize();
  EXPECT_EQ(base::UserDefaults(file).stringForKey("user_id"), "8");
  EXPECT_FALSE(fs::exists(dir.path() / "defaults.json.tmp-1000"));
}

}  // namespace
