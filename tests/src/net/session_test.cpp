/*
 * Checks that isLoggedIn and currentUserId follow the user_id in UserDefaults: absent or empty
 * means signed out with an empty id, while any other string, even "0", is signed in and returned
 * as stored.
 */
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/base/UserDefaults.h"
#include "src/model/DefaultsKeys.h"
#include "src/net/Session.h"
#include "support/Fixture.h"

namespace velmor {
namespace {

class SessionTest : public testsupport::PlatformTest {};

TEST_F(SessionTest, SignedInMeansAStoredNonEmptyUserId) {
  struct Case {
    std::optional<std::string> stored;
    bool loggedIn;
    const char* userId;
  };
  const Case cases[] = {
      {std::nullopt, false, ""},
      {"", false, ""},  // log-out stores the empty string
      {"0", true, "0"},
      {"1024", true, "1024"},
  };
  for (const auto& c : cases) {
    auto& d = base::UserDefaults::standard();
    // Cleared on each case so an earlier case's value never carries over.
    d.removeObjectForKey(defaults::user_id);
    if (c.stored) d.setObject(*c.stored, defaults::user_id);
    SCOPED_TRACE(c.stored.value_or("(absent)"));
    EXPECT_EQ(isLoggedIn(), c.loggedIn);
    EXPECT_EQ(currentUserId(), c.userId);
  }
}

}  // namespace
}  // namespace velmor
