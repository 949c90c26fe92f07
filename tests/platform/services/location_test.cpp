// Location stand-in and reverse geocoder: an authorisation asked once and reported, one update only
// while authorised, and places named from a table that may be missing or corrupt.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/services/Location.h"
#include "support/Fixture.h"

namespace services {
namespace {

struct Recorder : LocationManagerDelegate {
  std::vector<AuthorizationStatus> statuses;
  size_t updates = 0;
  void didChangeAuthorizationStatus(LocationManager&, AuthorizationStatus s) override {
    statuses.push_back(s);
  }
  void didUpdateLocations(LocationManager&, const std::vector<Location>&) override { ++updates; }
};

class LocationTest : public testsupport::PlatformTest {
 protected:
  // Resets the shared device after each test so an answer, status or position set here can't reach
  // the next test.
  void TearDown() override {
    LocationDevice::reset();
    PlatformTest::TearDown();
  }
};

TEST_F(LocationTest, AuthorisationIsAskedOnceAndUpdatesComeOnlyWhenAllowed) {
  // Starts from a fresh shared device rather than whatever state it already holds.
  LocationDevice::reset();
  auto& device = LocationDevice::shared();
  device.answer = AuthorizationStatus::Denied;
  device.position = Location{31.23, 121.47};
  auto rec = std::make_shared<Recorder>();
  auto manager = std::make_shared<LocationManager>();
  manager->delegate = rec;
  manager->requestAlwaysAuthorization();
  EXPECT_TRUE(rec->statuses.empty());  // later, on the run loop
  runUntilIdle();
  manager->requestAlwaysAuthorization();  // decided: not asked again
  runUntilIdle();
  EXPECT_EQ(rec->statuses, std::vector<AuthorizationStatus>{AuthorizationStatus::Denied});
  manager->startUpdatingLocation();
  runUntilIdle();
  EXPECT_EQ(rec->updates, 0u);

  // Authorisation is now given by setting the device status directly, after the Denied answer was
  // already decided.
  device.status = AuthorizationStatus::AuthorizedWhenInUse;
  manager->startUpdatingLocation();
  manager->stopUpdatingLocation();  // stopped before it came: nothing
  runUntilIdle();
  EXPECT_EQ(rec->updates, 0u);
  manager->startUpdatingLocation();
  runUntilIdle();
  EXPECT_EQ(rec->updates, 1u);
}

TEST_F(LocationTest, TheGeocoderNamesNearbyPlacesNearestFirstAndFailsWithoutATable) {
  const auto table = home() / "places.json";
  struct Case {
    std::string content;
    Location at;
    std::vector<std::string> streets;
    bool error;
  };
  const std::string places =
      R"([{"latitude": 31.2300, "longitude": 121.4700, "City": "上海市", "Street": "南京东路"},
          {"latitude": 31.2310, "longitude": 121.4710, "City": "上海市", "Street": "福州路"},
          {"latitude": "x", "longitude": 1}, 7])";
  // At 31.2311,121.4711, 福州路 is 0.0001 away on each axis and 南京东路 0.0011, so 福州路 comes first. The
  // malformed third and fourth entries give no place and no error. Nothing lies near 0,0. A
  // truncated "[{" and an absent file both fail.
  for (const Case& c :
       {Case{places, {31.2311, 121.4711}, {"福州路", "南京东路"}, false}, Case{places, {0, 0}, {}, false},
        Case{"[{", {0, 0}, {}, true}, Case{"", {0, 0}, {}, true}}) {
    // Removing the table first keeps a case from reading the one before it, and empty content
    // leaves no file at all.
    std::filesystem::remove(table);
    if (!c.content.empty()) std::ofstream(table) << c.content;
    auto geocoder = std::make_shared<Geocoder>(table);
    std::optional<std::vector<std::string>> streets;
    bool failed = false;
    geocoder->reverseGeocodeLocation(
        c.at, [&](const std::vector<Placemark>& marks, const std::optional<std::string>& e) {
          failed = e.has_value();
          streets.emplace();
          // at("Street") throws if a mark lacks the key, so each returned placemark must carry a
          // street.
          for (const auto& m : marks) streets->push_back(m.addressDictionary.at("Street"));
        });
    // The callback never runs inside reverseGeocodeLocation and only lands once the run loop
    // turns.
    EXPECT_FALSE(streets);
    runUntilIdle();
    ASSERT_TRUE(streets);
    EXPECT_EQ(*streets, c.streets) << c.content;
    EXPECT_EQ(failed, c.error) << c.content;
  }
}

}  // namespace
}  // namespace services
