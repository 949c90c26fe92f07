// Precompiled for the test programs of the platform and the app: what the app has, and the test
// framework.
#include "app.h"

#include <gtest/gtest.h>
