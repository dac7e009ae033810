#include <gtest/gtest.h>

#include "base/process_setup.h"
#include "tests/support/fake_engine.h"
#include "tests/support/temp_dir.h"

// Tests run with the settings the programs make at start (locale, time zone, allocator). Files
// they replace go to a Trash of their own, never the user's: the desktop keeps its Trash below
// XDG_DATA_HOME, which the programs they start inherit too. (Wine reads that variable as a path
// of the system it runs on, so a Windows path here would send it back to the user's Trash.)
int main(int argc, char** argv) {
  ombrix::set_up_process();
#ifndef _WIN32
  const ombrix::testing::TempDir data_home;
  const ombrix::testing::ScopedEnv trash("XDG_DATA_HOME", data_home.path().string());
  // Nor do they read or write the user's settings.
  const ombrix::testing::TempDir config_home;
  const ombrix::testing::ScopedEnv settings("XDG_CONFIG_HOME", config_home.path().string());
#endif
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
