// References of measurement macros to the location object: head data of
// the register, records of other object tables by inventory id, and design
// profiles at the record's depth.
#include <gtest/gtest.h>

#include "../objects/MacroObjectFixture.h"
#include "measurements/TS_MacroParser.h"
#include "model/TS_FieldDef.h"

using namespace stavix;

namespace {

using PType = TMacroParameterType;
using PState = TMacroParameterState;

// Feeds macros with object references to a parser wired to an object fixture and checks what
// becomes of them. SetUp supplies the object-type definitions and two callbacks: one turns an
// inventory id into an object type, the other hands out the object. A test adds macros, collects
// their references and then resolves them, since resolving works on the collected list.
constexpr const char16_t* kSampleInv = u"PRJ0010017W01001";

class MacroParserObjectTest : public mactest::MacroObject {
 protected:
  void SetUp() override {
    MacroObject::SetUp();
    AddMacroParserClasses();
    Add(u"MINV", 12, {{u"INVID", u"C", 16, 0}, {u"VAL", u"N", 10, 2}});
    // The row of the other inventory id comes first, so a lookup that ignored INVID would yield 1
    // instead of 42.
    Record(u"MINV", {{2, u"PRJ0010017W01009"}, {3, u"1"}});
    Record(u"MINV", {{2, kSampleInv}, {3, u"42"}});
    parser = TS_Stavix::CreateRoot<TSClass_MacroParser>();
    parser->ObjectTypeDefinitions = o->ObjectTypeDefinitions();
    // An empty descriptor means an unknown object type, which makes ParseObjectParameters return
    // false.
    parser->OnGetStavixObjectDescriptor = [](TSClass_MacroParser&, const String& inv) {
      return inv == kSampleInv ? String(mactest::kMacType) : String();
    };
    parser->OnGetStavixObject = [this](TSClass_MacroParser&, const String&) { return o.get(); };
  }
  TSClass_MacroParameter* Reference(StringView name) { return parser->ParameterReferences()->FindMacroParameter(name); }
  StavixPtr<TSClass_MacroParser> parser;
};

TEST_F(MacroParserObjectTest, ObjectFieldsAndDesignProfiles) {
  // The bars keep the seven results apart, so a reference that yields nothing still shows as an
  // empty place in the final text.
  parser->Macros()->CheckAddMacro(
      u"\u00A7T>$LOCREG.SHORTNAME$|$MINV.VAL$|$locreg.NOPE$|$NOTAB.X$|$%DP_K:P1$|$1.5$|$ZCOORDB$",
      TMacroType::mpmact_Text);
  parser->CollectParameterReferences();
  // Field 2 of MSAMP is the depth field that the design profile must point to below.
  TSClass_Record* sample = Record(u"MSAMP", {{2, u"3.5"}});
  EXPECT_TRUE(parser->ParseObjectParameters(Structure(u"MSAMP"), kSampleInv, sample));
  parser->ParseConstantParameters();
  parser->Macros()->FormatValues();
  parser->Macros()->BuildFinalMacros();
  EXPECT_EQ(parser->Macros()->Item(0)->CalculationMacro(), u"BH 17|42||||1.5|");

  struct {
    const char16_t* Name;
    PType Type;
    PState State;
    const char16_t* Table;
  } const cases[] = {
      {u"LOCREG.SHORTNAME", PType::mpaty_StavixObject, PState::mpast_RecordValue, u"MHEAD"},
      {u"MINV.VAL", PType::mpaty_StavixObject, PState::mpast_RecordValue, u"MINV"},
      {u"locreg.NOPE", PType::mpaty_StavixObject, PState::mpast_ParameterMissing, u"locreg"},
      {u"NOTAB.X", PType::mpaty_StavixObject, PState::mpast_ParameterMissing, u"NOTAB"},
      // design profiles have no values yet
      {u"%DP_K:P1", PType::mpaty_DesignProfile, PState::mpast_EmptyValue, u""},
      // a number with a decimal point is a constant, no object field
      {u"1.5", PType::mpaty_Constant, PState::mpast_RecordValue, u""},
      {u"ZCOORDB", PType::mpaty_undefined, PState::mpast_undefined, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Name));
    TSClass_MacroParameter* p = Reference(c.Name);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->ParameterType(), c.Type);
    EXPECT_EQ(p->ParameterState(), c.State);
    // A resolved reference names the table its value came from, so LOCREG becomes MHEAD. A missing
    // one keeps the prefix as written, hence the lower-case locreg.
    EXPECT_EQ(p->StavixObjectTableName(), c.Table);
  }
  EXPECT_EQ(Reference(u"%DP_K:P1")->DepthFieldIndex(), 2);
  EXPECT_EQ(Reference(u"MINV.VAL")->ParameterIndex(), 3);
  EXPECT_EQ(Reference(u"MINV.VAL")->ParameterDef()->Field_Type(), u"N");
}

TEST_F(MacroParserObjectTest, WithoutObjectTypeOrDepthNothingIsResolved) {
  parser->Macros()->CheckAddMacro(u"$LOCREG.SHORTNAME$+$%DP_K:P1$", TMacroType::mpmact_Numeric);
  parser->CollectParameterReferences();
  // an inventory id of unknown object type
  EXPECT_FALSE(parser->ParseObjectParameters(Structure(u"MSAMP"), u"PRJ0010099W01001", nullptr));
  // The failed call leaves the collected references undefined, so the later call in this test can
  // still resolve them.
  EXPECT_EQ(Reference(u"LOCREG.SHORTNAME")->ParameterType(), PType::mpaty_undefined);
  // no object-type definitions
  parser->ObjectTypeDefinitions = nullptr;
  EXPECT_FALSE(parser->ParseObjectParameters(Structure(u"MSAMP"), kSampleInv, nullptr));
  // a table without a depth: the design profile is missing, the object field resolves
  parser->ObjectTypeDefinitions = o->ObjectTypeDefinitions();
  // The return value tells only that the object type was found: it is true although one of the two
  // references ends up missing. No record is needed for the head data.
  EXPECT_TRUE(parser->ParseObjectParameters(Structure(u"MCAT"), kSampleInv, nullptr));
  EXPECT_EQ(Reference(u"%DP_K:P1")->ParameterState(), PState::mpast_ParameterMissing);
  EXPECT_EQ(Reference(u"LOCREG.SHORTNAME")->RecordValue(), u"BH 17");
}

}  // namespace
