// The classes, message tables, legacy stream classes and converters the
// conversion tests need, registered once per test program.
#pragma once

namespace stavix::legacytest {

void PrepareLegacyConversion();

}  // namespace stavix::legacytest
