#include <gtest/gtest.h>

#include "base/process_setup.h"

// Tests run with the settings the programs make at start (locale, time zone, allocator).
int main(int argc, char** argv) {
  ombrix::set_up_process();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
