/*
 * Loads the help topics from a JSON file under the resources directory. The parsed list is kept in
 * a function-local static, which C++ initialises once even when callers race, so the file is read
 * on the first call only. Lookups scan that list in order and return a pointer into it that stays
 * valid for the program's lifetime.
 */
#include "src/settings/HelpTopics.h"

#include <fstream>
#include <sstream>

#include "platform/base/Log.h"
#include "platform/base/Value.h"

namespace velmor {

std::vector<HelpTopic> readHelpTopics(const std::filesystem::path& file) {
  std::vector<HelpTopic> out;
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    base::logWarning("help: the topics file is missing");
    return out;
  }
  std::stringstream bytes;
  bytes << in.rdbuf();
  const base::Json root = base::parseJson(bytes.str());
  if (!root.is_array()) {
    base::logWarning("help: the topics file is not a list");
    return out;
  }
  for (const auto& item : root) {
    HelpTopic t;
    t.row = static_cast<long>(base::Value::at(item, "row").integerValue());
    t.title = base::Value::at(item, "title").text();
    t.text = base::Value::at(item, "text").text();
    // Duplicate rows are both kept, and helpTopic returns the first one.
    if (t.row > 0 && !t.text.empty()) out.push_back(std::move(t));
  }
  return out;
}

const std::vector<HelpTopic>& helpTopics() {
  static const std::vector<HelpTopic> topics =
      readHelpTopics(std::filesystem::path(VELMOR_RESOURCES_DIR) / "help" / "topics.json");
  return topics;
}

const HelpTopic* helpTopic(long row) {
  for (const auto& t : helpTopics())
    if (t.row == row) return &t;
  return nullptr;
}

}  // namespace velmor
