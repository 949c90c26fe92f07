// The user defaults file as a crash, a full disk or another program may have left it.
#include <string>

#include "fuzz/targets/Support.h"
#include "fuzz/targets/Targets.h"
#include "platform/base/UserDefaults.h"

int fuzz_defaults(const uint8_t* data, size_t size) {
  fuzzing::ensurePlatform();
  const auto dir = fuzzing::freshScratch("defaults");
  const auto file = dir / "defaults.json";
  fuzzing::writeBytes(file, std::string_view(reinterpret_cast<const char*>(data), size));

  std::string kept;
  {
    base::UserDefaults d(file);
    d.valueForKey("token").description();
    d.stringForKey("uid");
    // Whatever was loaded, a value saved now must come back.
    d.setObject("fuzz-value", "fuzz-key");
    fuzzing::check(d.synchronize(), "defaults saved");
    kept = d.stringForKey("token");
  }
  base::UserDefaults again(file);
  fuzzing::check(again.stringForKey("fuzz-key") == "fuzz-value", "saved value loads back");
  fuzzing::check(again.stringForKey("token") == kept, "loaded values survive a save");
  return 0;
}
