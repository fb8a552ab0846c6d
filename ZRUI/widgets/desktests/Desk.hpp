// The one test desk the Qt application of this test program runs on.
#pragma once

#include "zoriva/x11/testing/HeadlessDesk.hpp"

namespace zoriva::testing {

x11::testing::HeadlessDesk& desk();

}  // namespace zoriva::testing
