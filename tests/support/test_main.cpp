#include <gtest/gtest.h>

#include "engine/process_locale.h"

// Tests run in the locale the programs set up at start, so names outside ASCII behave alike.
int main(int argc, char** argv) {
  ombrix::use_environment_locale();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
