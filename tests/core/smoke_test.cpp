/*
 * Checks that message 3692 has text once the tables are loaded.
 */
#include <gtest/gtest.h>
#include "core/StavixMessages.h"
TEST(Smoke, Messages) {
  stavix::EnsureMessageTablesLoaded();
  EXPECT_FALSE(stavix::GetMessage(3692).empty());
}
