#include "jx/common/error.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

TEST(Error, FormatsAndThrowsRuntimeError) {
  try {
    jx::error("bad %s %d", "thing", 3);
    FAIL() << "no throw";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ("bad thing 3", e.what());
  }
}

TEST(Error, CutsLongMessagesTo1023Characters) {
  std::string longText(5000, 'x');
  try {
    jx::error("%s", longText.c_str());
    FAIL() << "no throw";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(1023u, std::string(e.what()).size());
  }
}
