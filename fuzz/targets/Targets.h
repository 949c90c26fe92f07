#pragma once
// The fuzz targets: plain functions, so that the libFuzzer build (scripts/fuzz) and the ordinary test
// build (which replays the corpus and every past crash) call the same code. Each takes any bytes and
// returns 0; a fault shows as a sanitizer report or an abort.

#include <cstddef>
#include <cstdint>
#include <string_view>

int fuzz_markup(const uint8_t* data, size_t size);
int fuzz_reply(const uint8_t* data, size_t size);
int fuzz_image(const uint8_t* data, size_t size);
int fuzz_defaults(const uint8_t* data, size_t size);
int fuzz_uploads(const uint8_t* data, size_t size);
int fuzz_devserver(const uint8_t* data, size_t size);

namespace fuzzing {

struct Target {
  std::string_view name;  // the folder under fuzz/corpus and fuzz/regressions
  int (*run)(const uint8_t*, size_t);
};

inline constexpr Target kTargets[] = {
    {"markup", fuzz_markup},     {"reply", fuzz_reply},     {"image", fuzz_image},
    {"defaults", fuzz_defaults}, {"uploads", fuzz_uploads}, {"devserver", fuzz_devserver},
};

}  // namespace fuzzing
