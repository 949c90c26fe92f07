#include <gtest/gtest.h>

#include "platform/base/Folders.h"
#include "platform/base/UserDefaults.h"
#include "platform/base/Value.h"
#include "support/Fixture.h"

namespace {

using base::Json;

const std::string kBadUtf8 = std::string("ab\xff") + "\xc3";  // a stray byte and a cut sequence

class ReviewInvalidUtf8Test : public testsupport::PlatformTest {};

// Text from outside (a cut nickname, a broken reply) is not always valid UTF-8: keeping it must not throw.
TEST_F(ReviewInvalidUtf8Test, DefaultsKeepAndSaveTextThatIsNotValidUtf8) {
  const auto file = base::Folders::config() / "review-defaults.json";
  {
    base::UserDefaults d(file);
    EXPECT_NO_THROW(d.setObject(kBadUtf8, "name"));
    EXPECT_NO_THROW(d.setObject("ok", kBadUtf8));
    EXPECT_EQ(d.stringForKey("name"), kBadUtf8);
  }
  base::UserDefaults again(file);
  EXPECT_FALSE(again.setAside().has_value());
  EXPECT_EQ(again.stringForKey("name"), "ab\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST_F(ReviewInvalidUtf8Test, DescriptionOfContainersWithInvalidUtf8) {
  Json obj = {{"k", kBadUtf8}};
  Json arr = Json::array({kBadUtf8});
  std::string text;
  EXPECT_NO_THROW(text = base::Value(obj).description());
  EXPECT_EQ(text, "{\"k\":\"ab\xEF\xBF\xBD\xEF\xBF\xBD\"}");
  EXPECT_NO_THROW(text = base::Value(arr).description());
  EXPECT_EQ(text, "[\"ab\xEF\xBF\xBD\xEF\xBF\xBD\"]");
}

}  // namespace
