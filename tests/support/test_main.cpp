// The main of every unit test binary: the locale first, as the reader sets it.
#include <gtest/gtest.h>

#include "platform/text.h"

int main(int argc, char** argv) {
  text::InitLocale();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
