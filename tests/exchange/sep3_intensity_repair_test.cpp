// The repair of an intensity that stands in front of main rocks: at the top
// level the rocks behind its main rock join that rock in an enumeration
// carrying the intensity; in an enumeration below the top level they stay
// entries of that enumeration behind the rock, which takes the intensity.
// Every repaired text reads back without an error.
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
      // a bracketed list without attributes of its own is part of the top
      // level list
      {u"G,(sr,T,U)", u"G,(T,U)(sr)"},
      {u"G,(sr,T(t),U)", u"G,(T,U)(sr,t)"},
      // below the top level: no enumeration is nested, the rocks stay
      // entries behind the described rock
      {u"G,(sr,T,U)(t)", u"G,(T(sr),U)(t)"},
      {u"G,(sr,T,U,mS)(t)", u"G,(T(sr),U,mS)(t)"},
      // behind the attributes the rock had already
      {u"G,(sr,T(t),U)(t)", u"G,(T(t,sr),U)(t)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Text));
    const TSep3FieldConversion r = ConvertSep3FieldText(u"S3PETRO", c.Text, 0, 5, conversion_);
    EXPECT_EQ(r.Text, c.Result) << ToUtf8(r.Report);
    EXPECT_EQ(r.ErrorNumber, 0) << ToUtf8(r.Report);
    EXPECT_NE(r.Report.find(u"Das Attribut 'sr' wurde dem Begriff 'T' zugeordnet."), String::npos) << ToUtf8(r.Report);
    // the repaired text is read again as it was written
    const TSep3FieldConversion again = ConvertSep3FieldText(u"S3PETRO", r.Text, 0, 5, conversion_);
    EXPECT_EQ(again.ErrorNumber, 0) << ToUtf8(again.Report);
    EXPECT_EQ(again.Text, r.Text) << ToUtf8(again.Report);
  }
}

}  // namespace
}  // namespace stavix
