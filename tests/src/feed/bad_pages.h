#pragma once
// Page replies a server should not send, for the feeds' tests: each one unreadable (what is shown must
// stay) or readable with odd items (shown with safe values).

#include <cctype>
#include <string>

#include <gtest/gtest.h>

namespace feedreplies {

struct Hostile {
  const char* name;
  const char* body;
  bool keepsList;  // the reply is unreadable: what is shown stays
};

inline const Hostile kPages[] = {
    {"not json", "<html>502</html>", true},
    {"empty body", "", true},
    {"array", "[1, 2]", true},
    {"null", "null", true},
    {"number", "42", true},
    {"text", "\"ok\"", true},
    {"no status", R"({"video_list": []})", true},
    {"status as junk", R"({"status": "x", "video_list": []})", true},
    {"status null", R"({"status": null})", true},
    {"list missing", R"({"status": 1})", false},
    {"list null", R"({"status": 1, "video_list": null})", false},
    {"list object", R"({"status": 1, "video_list": {"a": 1}})", false},
    {"list of junk", R"({"status": "1", "video_list": [1, "x", null, [], {}]})", false},
    {"fields of wrong kinds",
     R"({"status": 1, "video_list": [{"video_id": [1], "author_id": {}, "video_describe": 5,
        "cover_width": "wide", "cover_hieght": null, "create_time": "soon", "play_nums": "many",
        "is_concern": "yes", "like_nums": -1, "video_url": 7}]})",
     false},
    {"zero and huge sizes",
     R"({"status": 1, "video_list": [{"video_id": 1, "cover_width": 0, "cover_hieght": 0},
        {"video_id": 2, "cover_width": 1e308, "cover_hieght": -5, "create_time": 1e300},
        {"video_id": 3, "cover_width": "0", "cover_hieght": "1e999", "play_nums": 99999999999999999999},
        {"video_id": 4, "cover_width": 1, "cover_hieght": 1e300}]})",
     false},
};

inline std::string caseName(const ::testing::TestParamInfo<Hostile>& i) {
  std::string n;
  for (char c : std::string(i.param.name)) n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return n;
}

}  // namespace feedreplies
