/*
 * Keeps the process's location device (built lazily from settings), answers a location manager's
 * requests on the main run loop, and names positions from a JSON table of places. The manager
 * reads and writes the device's status and position through LocationDevice::shared(). Each answer
 * is posted with a weak pointer, so a manager or geocoder gone before the post runs hears nothing.
 * The geocoder reads and filters its whole file inside the call and posts only the finished list.
 */
#include "platform/services/Location.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"

namespace services {

namespace {

std::optional<Location> parsePosition(const std::string& text) {
  std::istringstream in(text);
  Location l;
  char comma = 0;
  if (!(in >> l.latitude >> comma >> l.longitude) || comma != ',') return std::nullopt;
  if (std::fabs(l.latitude) > 90 || std::fabs(l.longitude) > 180) return std::nullopt;
  return l;
}

// Only three words are recognised; "always" and any other text, including an unknown one, give
// AuthorizedAlways.
AuthorizationStatus parseAnswer(const std::string& text) {
  if (text == "in_use") return AuthorizationStatus::AuthorizedWhenInUse;
  if (text == "denied") return AuthorizationStatus::Denied;
  if (text == "restricted") return AuthorizationStatus::Restricted;
  return AuthorizationStatus::AuthorizedAlways;
}

// Settings are declared before they are read, so each get() finds its default when nothing
// overrides it.
LocationDevice fromSettings() {
  auto& s = base::Settings::shared();
  s.declare({{"location", "VELMOR_LOCATION", "39.9087,116.3975", false},
             {"location_answer", "VELMOR_LOCATION_ANSWER", "always", false}});
  LocationDevice d;
  d.position = parsePosition(s.get("location"));
  d.answer = parseAnswer(s.get("location_answer"));
  return d;
}

// A function-local slot lets reset() empty it; the next shared() call then reads the settings
// again.
std::optional<LocationDevice>& device() {
  static std::optional<LocationDevice> d;
  return d;
}

// Haversine distance on a sphere of radius 6371 km: one degree of latitude is about 6371000 ×
// π/180 ≈ 111195 m. The min(1.0, …) keeps rounding from pushing asin out of its domain.
double metresBetween(const Location& a, const Location& b) {
  constexpr double kEarth = 6371000, kRad = 3.14159265358979323846 / 180;
  const double dLat = (b.latitude - a.latitude) * kRad, dLon = (b.longitude - a.longitude) * kRad;
  const double h = std::sin(dLat / 2) * std::sin(dLat / 2) + std::cos(a.latitude * kRad) *
                                                                 std::cos(b.latitude * kRad) *
                                                                 std::sin(dLon / 2) * std::sin(dLon / 2);
  return 2 * kEarth * std::asin(std::min(1.0, std::sqrt(h)));
}

bool authorised(AuthorizationStatus s) {
  return s == AuthorizationStatus::AuthorizedAlways || s == AuthorizationStatus::AuthorizedWhenInUse;
}

}  // namespace

LocationDevice& LocationDevice::shared() {
  auto& d = device();
  // Built on first use only, so changes to the settings after that are seen only after reset().
  if (!d) d = fromSettings();
  return *d;
}

void LocationDevice::reset() {
  device().reset();
}

bool LocationManager::locationServicesEnabled() {
  return LocationDevice::shared().servicesEnabled;
}

AuthorizationStatus LocationManager::authorizationStatus() {
  return LocationDevice::shared().status;
}

void LocationManager::requestAlwaysAuthorization() {
  auto& d = LocationDevice::shared();
  // Only an undetermined status changes, and it changes at once: authorizationStatus() called
  // right after this returns the answer before the delegate hears of it.
  if (d.status != AuthorizationStatus::NotDetermined) return;
  d.status = d.answer;
  std::weak_ptr<LocationManager> weak = shared_from_this();
  base::RunLoop::main().post([weak] {
    auto self = weak.lock();
    if (!self) return;
    // The status is read when the post runs, so a change made in between is the one reported.
    if (auto del = self->delegate.lock()) del->didChangeAuthorizationStatus(*self, authorizationStatus());
  });
}

void LocationManager::startUpdatingLocation() {
  updating_ = true;
  std::weak_ptr<LocationManager> weak = shared_from_this();
  base::RunLoop::main().post([weak] {
    auto self = weak.lock();
    // stopUpdatingLocation() before this runs cancels the one update a start produces.
    if (!self || !self->updating_) return;
    const auto& d = LocationDevice::shared();
    // Services, authorisation and position are checked when the post runs, not when updating
    // started.
    if (!d.servicesEnabled || !authorised(d.status) || !d.position) return;
    if (auto del = self->delegate.lock()) del->didUpdateLocations(*self, {*d.position});
  });
}

void LocationManager::stopUpdatingLocation() {
  updating_ = false;
}

Geocoder::Geocoder(std::filesystem::path places) : places_(std::move(places)) {}

void Geocoder::reverseGeocodeLocation(const Location& at, Completion completion) {
  std::vector<Placemark> found;
  std::optional<std::string> error;
  std::ifstream in(places_, std::ios::binary);
  // Parsing without exceptions gives a discarded value on bad JSON, and a missing file gives null;
  // neither is an array, so both end in the error.
  const nlohmann::json table = in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json();
  if (!table.is_array()) {
    error = "no table of places";
  } else {
    std::vector<std::pair<double, Placemark>> near;
    for (const auto& p : table) {
      // Entries without numeric coordinates are skipped without an error.
      if (!p.is_object() || !p.contains("latitude") || !p.contains("longitude") ||
          !p["latitude"].is_number() || !p["longitude"].is_number())
        continue;
      const double d = metresBetween(at, {p["latitude"].get<double>(), p["longitude"].get<double>()});
      // Written as a negation so that a NaN distance is dropped too.
      if (!(d <= kRadiusMetres)) continue;
      Placemark mark;
      // Only these four keys with string values are copied; other fields are ignored.
      for (const char* key : {"City", "SubLocality", "Street", "Name"}) {
        if (p.contains(key) && p[key].is_string()) mark.addressDictionary[key] = p[key].get<std::string>();
      }
      near.emplace_back(d, std::move(mark));
    }
    // A stable sort keeps the file's order among places at the same distance.
    std::stable_sort(near.begin(), near.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [d, m] : near) found.push_back(std::move(m));
  }
  // A geocoder not owned by a shared_ptr yields an empty weak pointer, so its completion never
  // runs.
  std::weak_ptr<Geocoder> weak = weak_from_this();
  base::RunLoop::main().post([weak, found = std::move(found), error, completion = std::move(completion)] {
    if (weak.expired() || !completion) return;
    completion(found, error);
  });
}

}  // namespace services
