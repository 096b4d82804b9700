// Data sequences of a location object seen from the macro parser: design
// profile references at a record's depth and data sequences computed by a
// record formula over the summary table.
#include <gtest/gtest.h>

#include <vector>

#include "../objects/MacroObjectFixture.h"
#include "measurements/TS_MacroParser.h"
#include "model/TS_Table.h"
#include "objects/TS_StavixObjectDataSeq.h"

using namespace stavix;

namespace {

constexpr const char16_t* kSampleInv = u"PRJ0010017W01001";

// Rows go in through Sequence, which stores depth and value under a sequence name, and come out
// through Evaluate, which lets a parser resolve a macro against the fixture's object at the depth
// of a sample record.
class DataSeqMacros : public mactest::MacroObject {
 protected:
  void SetUp() override {
    MacroObject::SetUp();
    AddMacroParserClasses();
    Add(u"DSREG", 10, {{u"SNDID", u"N", 5, 0}, {u"SNDNAME", u"C", 40, 0}});
    Add(u"DSVAL", 11, {{u"SNDID", u"N", 5, 0}, {u"DEPTH", u"N", 10, 3}, {u"SNDVALUE", u"N", 12, 3}});
    // The design profile is dropped and its table created anew once DSREG and DSVAL are defined,
    // so it is set up with both structures in place.
    o->DesignProfile.reset();
    o->DATASEQ_CreateDesignProfileTable();
  }
  void Sequence(const String& name, std::initializer_list<std::pair<const char16_t*, const char16_t*>> rows) {
    TSClass_Table* t = o->DATASEQ_TableNeeded(name);
    for (const auto& [depth, value] : rows) {
      TSClass_Record* r = t->AppendObjectRecord(false);
      // Columns 3 and 4 hold depth and value, the same positions the formula test reads back.
      r->SetValue(3, depth);
      r->SetValue(4, value);
    }
  }
  String Evaluate(const String& macro, const char16_t* depth) {
    auto parser = TS_Stavix::CreateRoot<TSClass_MacroParser>();
    parser->ObjectTypeDefinitions = o->ObjectTypeDefinitions();
    parser->OnGetStavixObjectDescriptor = [](TSClass_MacroParser&, const String&) { return String(mactest::kMacType); };
    // Both callbacks answer the same for any identity passed in, so kSampleInv never selects
    // another object.
    parser->OnGetStavixObject = [this](TSClass_MacroParser&, const String&) { return o.get(); };
    parser->Macros()->CheckAddMacro(u"\u00A7T>" + macro, TMacroType::mpmact_Text);
    // References are collected before the object's parameters are parsed, and values are formatted
    // before the final macros are built. The result is then read from the one macro added above.
    parser->CollectParameterReferences();
    TSClass_Record* sample = Record(u"MSAMP", {{2, depth}});
    parser->ParseObjectParameters(Structure(u"MSAMP"), kSampleInv, sample);
    parser->Macros()->FormatValues();
    parser->Macros()->BuildFinalMacros();
    return parser->Macros()->Item(0)->CalculationMacro();
  }
};

// At depth 1 the value lies halfway between the rows at 0 and 2: 10 + (20 - 10) * 1 / 2 = 15. A
// depth equal to a row takes that row's value.
TEST_F(DataSeqMacros, DesignProfileReferencesInterpolateAtTheRecordsDepth) {
  Sequence(u"_DPBE:P1", {{u"0", u"10"}, {u"2", u"20"}});
  Sequence(u"_DPHE:P1", {{u"2", u"7,5"}});
  struct Case {
    const char16_t* Macro;
    const char16_t* Depth;
    const char16_t* Value;
  } cases[] = {{u"$%DP_BE:P1$", u"1", u"15"},
               {u"$%DP_BE:P1$", u"2", u"20"},
               {u"$%DP_BE:P1$", u"3", u""},      // below the profile
               {u"$%DP_HE:P1$", u"2", u"7.5"},   // the stored text, with a point
               {u"$%DP_HE:P1$", u"1", u""},      // no high estimate above
               {u"$%DP_XX:P1$", u"1", u""},      // no such column
               {u"$%DP_BE:NONE$", u"1", u""}};  // no such profile
  for (const Case& c : cases)
    EXPECT_EQ(Evaluate(c.Macro, c.Depth), c.Value) << ToUtf8(c.Macro) << " at " << ToUtf8(c.Depth);
}

TEST_F(DataSeqMacros, FormulasOverDataSequencesUseTheRecordFormula) {
  Sequence(u"a", {{u"1", u"1.5"}, {u"2", u"2"}});
  Sequence(u"b", {{u"1", u"0.25"}, {u"3", u"4"}});
  // Depth 1 is in both sequences: 1.5 * 2 + 0.25 = 3.25, written with the three decimals asked for
  // by [,3]. Depth 2 is missing in b and depth 3 in a.
  o->DATASEQ_CalculateFormula(u"$Q[,3]$ = $>DS:a$ * 2 + $>DS:b$");
  const TSClass_Table* q = o->DATASEQ_FindTableByName(u"Q");
  ASSERT_NE(q, nullptr);
  std::vector<String> rows;
  for (int i = 0; i < q->RecordCount(); ++i)
    rows.push_back(q->GetRecord(i)->GetValue(3) + u"=" + q->GetRecord(i)->GetValue(4));
  // where an operand has no value the record keeps its depth only
  EXPECT_EQ(rows, (std::vector<String>{u"1=3,250", u"2=", u"3="}));
}

}  // namespace
