/*
 * Checks that registering the calculation module's classes raises no exception.
 */
#include "calculation/TS_Calculation.h"

#include <gtest/gtest.h>

namespace stavix {
namespace {

TEST(CalculationRegistration, RegistersWithoutError) { EXPECT_NO_THROW(AddCalculationClasses()); }

}  // namespace
}  // namespace stavix
