// Precompiled for the test programs: what every target has, and the test framework.
#include "common.h"

#include <gtest/gtest.h>
