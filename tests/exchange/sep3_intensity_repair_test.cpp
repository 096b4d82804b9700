// The repair of an intensity that stands in front of main rocks: at the top
// level the rocks behind its main rock join that rock in an enumeration
// carrying the intensity; in an enumeration below the top level they go
// below that rock, in front of its attributes.
#include <gtest/gtest.h>

#include "core/Ext_Str.h"
#include "exchange/SepStavixTreeConverter.h"
#include "sep3_conversion_fixture.h"

namespace stavix {
namespace {

class IntensityRepairTest : public test::Sep3ConversionFixture {};

TEST_F(IntensityRepairTest, MainRocksBehindTheDescribedRock) {
  const struct {
    const char16_t *Text, *Result;
  } cases[] = {
      // top level: a new enumeration takes the intensity
      {u"sr,T,U", u"(T,U)(sr)"},
      // below the top level: the rocks go below the described rock
      {u"G,(sr,T,U)", u"G,(TU(sr))"},
      {u"G,(sr,T,U,mS)", u"G,(TUmS(sr))"},
      // in front of the attributes the rock had already
      {u"G,(sr,T(t),U)", u"G,(TU(t,sr))"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Text));
    const TSep3FieldConversion r = ConvertSep3FieldText(u"S3PETRO", c.Text, 0, 5, conversion_);
    EXPECT_EQ(r.Text, c.Result) << ToUtf8(r.Report);
    EXPECT_EQ(r.ErrorNumber, 0) << ToUtf8(r.Report);
    EXPECT_NE(r.Report.find(u"Das Attribut 'sr' wurde dem Begriff 'T' zugeordnet."), String::npos) << ToUtf8(r.Report);
  }
}

}  // namespace
}  // namespace stavix
