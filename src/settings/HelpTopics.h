#pragma once
// The help topics: each the row of the help list that opens it, its title and its text. They ship as
// resources/help/topics.json and are read once.

#include <filesystem>
#include <string>
#include <vector>

namespace velmor {

struct HelpTopic {
  long row = 0;
  std::string title;
  std::string text;
};

// The shipped topics; none when the file is missing or unreadable (the list then opens nothing).
const std::vector<HelpTopic>& helpTopics();
// The topic of a row, or nullptr.
const HelpTopic* helpTopic(long row);
// Reads a topics file: a JSON array of {"row", "title", "text"}; entries without a positive row or a
// text are left out.
std::vector<HelpTopic> readHelpTopics(const std::filesystem::path& file);

}  // namespace velmor
