#pragma once
// Start-up and quit steps with their wall-clock times, for bench/startup.sh: with VELMOR_TRACE_STEPS
// set, each step prints "step NAME at SECONDS.MICROS" (seconds since 1970, as a shell's
// $EPOCHREALTIME gives them) on stdout. Header only: the program and its window module both use it.

#include <time.h>

#include <cstdio>
#include <cstdlib>

namespace shell {

inline bool tracingSteps() {
  static const bool on = [] {
    const char* v = std::getenv("VELMOR_TRACE_STEPS");
    return v && *v && *v != '0';
  }();
  return on;
}

inline void traceStep(const char* name) {
  if (!tracingSteps()) return;
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::printf("step %s at %lld.%06ld\n", name, static_cast<long long>(ts.tv_sec), ts.tv_nsec / 1000);
  std::fflush(stdout);
}

}  // namespace shell
