#pragma once
// Location and reverse geocoding, as the screens ask for them. The device's side is a stand-in that
// tests script and the desktop configures (LocationDevice): whether location services are on, the
// app's authorisation, what the user answers when asked, and the position reported. An update is one
// report of that position; the geocoder names a position from a table of places in a JSON file.
// Main thread only; every answer arrives later on the main run loop, never inside the call.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace services {

enum class AuthorizationStatus { NotDetermined, Restricted, Denied, AuthorizedAlways, AuthorizedWhenInUse };

struct Location {
  double latitude = 0, longitude = 0;
};

// The device's side of location (one per process; tests reset it).
struct LocationDevice {
  bool servicesEnabled = true;
  AuthorizationStatus status = AuthorizationStatus::NotDetermined;
  // The user's answer when the app asks for authorisation.
  AuthorizationStatus answer = AuthorizationStatus::AuthorizedAlways;
  // The position an update reports; none: updates report nothing.
  std::optional<Location> position;

  // From the settings "location" ("latitude,longitude", VELMOR_LOCATION; empty: none; a place in
  // Beijing unless set) and
  // "location_answer" ("always", "in_use", "denied", "restricted"; VELMOR_LOCATION_ANSWER).
  static LocationDevice& shared();
  static void reset();
};

class LocationManager;

class LocationManagerDelegate {
 public:
  virtual ~LocationManagerDelegate() = default;
  virtual void didChangeAuthorizationStatus(LocationManager&, AuthorizationStatus) {}
  virtual void didUpdateLocations(LocationManager&, const std::vector<Location>&) {}
};

class LocationManager : public std::enable_shared_from_this<LocationManager> {
 public:
  static bool locationServicesEnabled();
  static AuthorizationStatus authorizationStatus();

  std::weak_ptr<LocationManagerDelegate> delegate;
  double desiredAccuracy = 0;  // metres; the stand-in reports the position as it is

  // Not yet determined: the user answers (LocationDevice::answer), which becomes the status and is
  // reported to the delegate. Otherwise nothing happens.
  void requestAlwaysAuthorization();
  // While services are on and the app is authorised, one update with the device's position follows.
  void startUpdatingLocation();
  void stopUpdatingLocation();
  bool isUpdating() const { return updating_; }

 private:
  bool updating_ = false;
};

struct Placemark {
  // Keys as a place mark's address has them: "City", "SubLocality", "Street", "Name".
  std::map<std::string, std::string> addressDictionary;
};

class Geocoder : public std::enable_shared_from_this<Geocoder> {
 public:
  // `places`: a JSON array of objects with "latitude", "longitude" and the address keys. A missing or
  // unreadable file makes every request fail.
  explicit Geocoder(std::filesystem::path places);
  // The places within `kRadiusMetres`, nearest first (empty: none there); or the error.
  using Completion =
      std::function<void(const std::vector<Placemark>&, const std::optional<std::string>& error)>;
  void reverseGeocodeLocation(const Location& at, Completion completion);
  static constexpr double kRadiusMetres = 3000;

 private:
  std::filesystem::path places_;
};

}  // namespace services
