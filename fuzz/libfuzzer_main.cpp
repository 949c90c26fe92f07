// libFuzzer's entry point for one target, chosen at build time.
#include "fuzz/targets/Targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return VELMOR_FUZZ_TARGET(data, size);
}
