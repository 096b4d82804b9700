/*
 * Passes once the test program compiles and links with the database header.
 */
#include <gtest/gtest.h>
#include "database/SDO_CORE.h"
TEST(SDOSmoke, Builds) { SUCCEED(); }
