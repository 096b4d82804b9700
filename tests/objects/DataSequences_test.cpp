// Data sequences of a location object: the register and its per-sequence
// tables, BLOB texts, design profiles with their area and interpolation,
// name lists, curves from samples, summary tables and formulas.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "MacroObjectFixture.h"
#include "core/EStavixError.h"
#include "core/TS_ClassRegistry.h"
#include "core/StavixMessages.h"
#include "core/TS_StavixTree.h"
#include "model/TS_Table.h"
#include "objects/TS_StavixObjectDataSeq.h"
#include "objects/TS_UGLGroundDescription.h"

namespace stavix {
namespace {

using namespace mactest;

// Builds a location object with a register table (DSREG), a value table (DSVAL), a sample table
// and an empty design profile, then drives the object's DATASEQ methods against it. Tests make
// sequences through Sequence() or the object's own creators, run one operation and compare whole
// columns of stored text read by Column(). Field positions are shared knowledge throughout: the
// first two fields come from the structure itself, so a sequence has its id at 2, its depth at 3
// and its value at 4. Sequence ids follow creation order, so expected ids such as SOND0002 depend
// on the order of the calls.
class DataSeq : public MacroObject {
 protected:
  void SetUp() override {
    MacroObject::SetUp();
    // The fields listed here land behind two leading ones: in the register, SNDID is field 2,
    // SNDNAME 3 and PARDESC 4. Tests that read a register record by number rely on this.
    Add(u"DSREG", 10, {{u"SNDID", u"N", 5, 0}, {u"SNDNAME", u"C", 40, 0}, {u"PARDESC", u"C", 80, 0}});
    Add(u"DSVAL", 11, {{u"SNDID", u"N", 5, 0}, {u"DEPTH", u"N", 10, 3}, {u"SNDVALUE", u"N", 12, 3}});
    // the sample table: inventory id, from, to, then two values
    TSClass_TableStructure* samples = Structure(u"MSAMP");
    TSClass_FieldDefs* f = samples->FieldDefs();
    while (f->Count() > 2) f->AtFree(f->Count() - 1);
    // With the structure cut back to its first two fields, these four take positions 2 to 5, which
    // is where the sample tests write id, from, to and water content. A field inserted in between
    // would shift those numbers.
    f->AddField(u"INVID", u"C", 16, 0, u"Inventory id");
    f->AddField(u"ZFROM", u"N", 10, 2, u"From");
    f->AddField(u"ZTO", u"N", 10, 2, u"To");
    f->AddField(u"WATER", u"N", 10, 2, u"Water content");
    f->RenumberFieldCnt();
    Structure(u"DSVAL")->Description()->SetDisplayNameCLDefault(u"Data sequences");
    // Whatever profile table the base set-up left is dropped, so the one under test is created
    // after the DSREG and DSVAL structures exist.
    o->DesignProfile.reset();
    o->DATASEQ_CreateDesignProfileTable();
  }

  // A sequence with its (depth, value) records.
  TSClass_Table* Sequence(const String& name, std::initializer_list<std::pair<const char16_t*, const char16_t*>> rows) {
    // Each call needs a new name, because DATASEQ_CreateNew throws on one already registered,
    // whatever its case. The returned table stays with the object, so tests use it without freeing
    // it.
    TSClass_Table* t = o->DATASEQ_CreateNew(name);
    EXPECT_NE(t, nullptr);
    for (const auto& [depth, value] : rows) {
      TSClass_Record* r = t->AppendObjectRecord(false);
      r->SetValue(3, depth);
      r->SetValue(4, value);
    }
    return t;
  }

  // Returns the texts as stored, not numbers, so "2" and "2.0" count as different and an
  // expectation also pins the number format.
  static std::vector<String> Column(const TSClass_Table& t, int field) {
    std::vector<String> v;
    for (int i = 0; i < t.RecordCount(); ++i) v.push_back(t.GetRecord(i)->GetValue(field));
    return v;
  }
};

using Texts = std::vector<String>;

TEST_F(DataSeq, NewSequencesTakeTheIdAboveTheLargestAndNamesIgnoreCase) {
  // The next id is the largest one in use plus one, and gaps are not filled: with 1, 2 and 7 taken
  // the answer is SOND0008, not SOND0003. An object without sequences starts at SOND0001.
  EXPECT_EQ(o->DATASEQ_ReturnFreeSndDesc(), u"SOND0001");
  TSClass_Table* first = o->DATASEQ_CreateNew(u"Cpt 1");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Descriptor(), u"SOND0001");
  EXPECT_EQ(first->DisplayName(), u"Cpt 1");
  // a sequence's table is reached by its id, not by the table lookup
  EXPECT_EQ(o->DATASEQ_GetTable(u"SOND0001"), first);
  EXPECT_EQ(o->TABLES_FindTable(u"SOND0001"), nullptr);
  // Caught by hand instead of with EXPECT_THROW because the message counts too: it quotes the name
  // as asked for, "CPT 1", not the registered spelling "Cpt 1".
  try {
    o->DATASEQ_CreateNew(u"CPT 1");
    ADD_FAILURE() << "a second sequence of the same name";
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.Message(), GetMessageFmt(2081, {String(u"CPT 1")}));
  }
  o->DATASEQ_CreateDataTable(u"SOND0002", u"two");
  o->DATASEQ_CreateDataTable(u"SOND0007", u"seven");
  EXPECT_EQ(o->DATASEQ_ReturnFreeSndDesc(), u"SOND0008");
  EXPECT_EQ(o->DATASEQ_FindTableByName(u"cpt 1"), first);
  EXPECT_EQ(o->DATASEQ_FindTableByName(u"   "), nullptr);
  EXPECT_EQ(o->DATASEQ_FindTableByName(u"eight"), nullptr);
  EXPECT_EQ(o->DATASEQ_GetFirstName(), u"Cpt 1");
  EXPECT_TRUE(o->DATASEQ_IsRegistered(u"SEVEN"));
  EXPECT_FALSE(o->DATASEQ_IsRegistered(u""));
  // found or made by name
  EXPECT_EQ(o->DATASEQ_TableNeeded(u"Two")->Descriptor(), u"SOND0002");
  EXPECT_EQ(o->DATASEQ_TableNeeded(u"new one")->Descriptor(), u"SOND0008");
  // renaming reaches the register record
  o->DATASEQ_RenameSndTable(u"SOND0002", u"zwei");
  // Field 3 of the register record is the sequence name. The record must also be marked as updated
  // by the rename, not just hold the new text.
  EXPECT_EQ(o->DATASEQ_ReturnSndRegRecord(u"SOND0002")->GetValue(3), u"zwei");
  EXPECT_EQ(o->DATASEQ_ReturnSndRegRecord(u"SOND0002")->RecordState(), TRecordState::trst_update);
}

// A register record whose id no sequence descriptor can carry (negative
// here) is still deleted when its sequence is empty, and the walk ends.
TEST_F(DataSeq, AnEmptySequenceOfAnUnusualIdIsDeletedToo) {
  Sequence(u"odd", {});
  Sequence(u"kept", {{u"1.5", u"20"}});
  // Record 0 belongs to "odd", the first sequence made, and field 2 is its id. From here on the
  // register says -5 while the table was created under SOND0001.
  o->TABLES_FindTable(u"DSREG")->GetRecord(0)->SetValue(2, u"-5");
  o->DATASEQ_DeleteEmptySndTables();
  EXPECT_EQ(o->DATASEQ_GetFirstName(), u"kept");
  EXPECT_EQ(o->TABLES_FindTable(u"DSREG")->RecordCount(), 1);
}

TEST_F(DataSeq, EmptySequencesAreDeletedAndTheRestKept) {
  Sequence(u"empty", {});
  // A record with neither depth nor value does not keep a sequence alive, whereas a depth alone,
  // as in "depth only", does.
  Sequence(u"blank record", {{u"", u""}});
  Sequence(u"kept", {{u"1.5", u"20"}});
  Sequence(u"depth only", {{u"2", u""}});
  o->DATASEQ_DeleteEmptySndTables();
  std::vector<String> names;
  o->DATASEQ_AddNames(names, false, true, false, TSVO_SndListType::sdnlt_all);
  EXPECT_EQ(names, (Texts{u"kept", u"depth only"}));
  // the merged value table holds the kept records with their ids
  o->DATASEQ_UpdatedTempTables();
  // Field 2 is the sequence id. The survivors were created third and fourth and keep ids 3 and 4;
  // deleting the first two renumbers nothing.
  TSClass_Table* values = o->TABLES_FindTable(u"DSVAL");
  ASSERT_NE(values, nullptr);
  EXPECT_EQ(Column(*values, 2), (Texts{u"3", u"4"}));
  // Merging leaves the records in place: the sequence's own table still has its one record
  // afterwards.
  EXPECT_EQ(o->DATASEQ_FindTableByName(u"kept")->RecordCount(), 1);
  o->DATASEQ_RemoveAll();
  EXPECT_EQ(o->DATASEQ_GetFirstName(), u"");
  EXPECT_EQ(o->DATASEQ_FindTableByName(u"kept"), nullptr);
}

TEST_F(DataSeq, BlobTextsAndDescriptions) {
  // The four records cover the text's rules: one without a depth is left out together with its
  // value, one without a value still gets its line and tab, and a decimal comma passes through
  // unchanged.
  TSClass_Table* t = Sequence(u"CPT 1", {{u"0.5", u"12.3"}, {u"", u"lost"}, {u"1", u""}, {u"1.5", u"14,1"}});
  EXPECT_EQ(o->DATASEQ_CreateSndBlobString(*t), u"0.5\t12.3\r\n1\t\r\n1.5\t14,1\r\n");
  // the text reads back, either line end
  StavixPtr<TSClass_Table> back = TS_Stavix::CreateRoot<TSClass_Table>();
  // A bare table has no fields of its own, so it takes DSVAL's; this puts the depth and value that
  // are read back at positions 3 and 4.
  back->TableStructure()->AssignClass(Structure(u"DSVAL"));
  // The input mixes CRLF with a lone LF and has no line end after the last record; all three
  // records must still arrive.
  back->AddDataSequenceBlobString(1, u"0.5\t12.3\r\n1\t\n1.5\t14,1");
  EXPECT_EQ(Column(*back, 3), (Texts{u"0.5", u"1", u"1.5"}));
  EXPECT_EQ(Column(*back, 4), (Texts{u"12.3", u"", u"14,1"}));

  // A description is either a header or a status line, never both here. The prefix
  // "TolvanDepthName: " selects the header, which is the rest of the text; without the prefix the
  // whole text is the status line. The plain getter returns the description with its prefix.
  struct Case {
    const char16_t* Description;
    const char16_t* Header;
    const char16_t* StatusLine;
  } cases[] = {{u"TolvanDepthName: Depth [m]", u"Depth [m]", u""},
               {u"cone resistance", u"", u"cone resistance"},
               {u"", u"", u""}};
  for (const Case& c : cases) {
    EXPECT_EQ(o->DATASEQ_SetUniplotParamDescription(u"SOND0001", c.Description), u"");
    EXPECT_EQ(o->DATASEQ_GetUniplotParamDescription(u"SOND0001"), c.Description);
    EXPECT_EQ(o->DATASEQ_GetUniplotParamDescriptionHeader(u"SOND0001"), c.Header) << ToUtf8(c.Description);
    EXPECT_EQ(o->DATASEQ_GetUniplotParamDescriptionStatusLine(u"SOND0001"), c.StatusLine) << ToUtf8(c.Description);
  }
  EXPECT_EQ(o->DATASEQ_GetUniplotParamDescription(u"SOND0009"), u"");
}

TEST_F(DataSeq, RecordByDepthPrefersAValue) {
  // Depths match as numbers, so "1" and "1.0" are the same depth and the record holding the 5 wins
  // although it comes second. Where no record at the depth has a value, as at 2, the last one is
  // returned; an unknown depth gives null.
  TSClass_Table* t = Sequence(u"s", {{u"1", u""}, {u"1.0", u"5"}, {u"2", u""}, {u"2", u""}});
  EXPECT_EQ(TSClass_StavixObject::DATASEQ_GetRecordByLG(*t, 1.0), t->GetRecord(1));
  EXPECT_EQ(TSClass_StavixObject::DATASEQ_GetRecordByLG(*t, 2.0), t->GetRecord(3));
  EXPECT_EQ(TSClass_StavixObject::DATASEQ_GetRecordByLG(*t, 3.0), nullptr);
}

// ---------------------------------------------------------------- design profiles

TEST_F(DataSeq, TheDesignProfileTableHasThreeEstimateColumns) {
  TSClass_Table* t = o->DesignProfile.get();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Descriptor(), u"$DPSTRUC");
  EXPECT_EQ(t->Tab_Type(), 11);
  // Seven fields means positions 0 to 6: the depth at 3, then the estimates at 4, 5 and 6. The
  // area, interpolation and write-back tests address the columns by these numbers.
  ASSERT_EQ(t->FieldDefs()->Count(), 7);
  EXPECT_EQ(t->FieldDefs()->GetFieldName(3), u"DEPTH");
  EXPECT_EQ(t->FieldDefs()->GetFieldName(5), u"LE");
  EXPECT_EQ(t->FieldDefs()->GetFieldLongName(6), u"High E.");
  EXPECT_EQ(t->FieldDefs()->Field(4)->Field_Fmt(), u"10");
  // reached as the object's DesignProfile, not by the table lookup
  EXPECT_EQ(o->TABLES_FindTable(u"$dpstruc"), nullptr);
}

TEST_F(DataSeq, DoubleLayerProfilesBracketEveryInnerBoundary) {
  for (const char16_t* depth : {u"1.5", u"4", u"7"}) Record(u"MLAYER", {{2, depth}});
  o->DATASEQ_CreateDesignProfile(u"A", TSVO_DesignProfilType::dpt_doubleLayer);
  // The profile starts at 0, and each inner boundary gives three depths 0.001 apart: 1.5 becomes
  // 1.499, 1.500 and 1.501. The last bottom, 7, has no layer below it and appears once.
  const Texts expected{u"0.000", u"1.499", u"1.500", u"1.501", u"3.999", u"4.000", u"4.001", u"7.000"};
  for (const char16_t* prefix : {kDesignProfileBE, kDesignProfileLE, kDesignProfileHE}) {
    TSClass_Table* t = o->DATASEQ_FindTableByName(prefix + String(u"A"));
    ASSERT_NE(t, nullptr) << ToUtf8(prefix);
    EXPECT_EQ(Column(*t, 3), expected);
  }
  o->DATASEQ_CreateDesignProfile(u"B", TSVO_DesignProfilType::dpt_singleLayer);
  EXPECT_EQ(Column(*o->DATASEQ_FindTableByName(u"_DPLE:B"), 3), (Texts{u"0.000", u"1.500", u"4.000", u"7.000"}));
  // A user profile gets its sequences registered but no depths, so an empty table is the right
  // result, not a missing one.
  o->DATASEQ_CreateDesignProfile(u"C", TSVO_DesignProfilType::dpt_user);
  EXPECT_EQ(o->DATASEQ_FindTableByName(u"_DPHE:C")->RecordCount(), 0);
  // one line per profile
  std::vector<String> names;
  o->DATASEQ_AddNames(names, false, true, true, TSVO_SndListType::sndlt_dp);
  EXPECT_EQ(names, (Texts{u"A", u"B", u"C"}));
  o->DATASEQ_AddNames(names, true, false, false, TSVO_SndListType::sndlt_dp);
  // The list is passed again without being cleared, so each call has to replace its contents;
  // otherwise "A" would still be in front. The id also shows that the BE sequence is the first of
  // a profile to be created.
  EXPECT_EQ(names.front(), u"_DPBE:A\t[SOND0001]");
  Sequence(u"CPT 1", {});
  // The prefix alone decides the kind: this one is left out of the sndlt_pcpt list and shows up,
  // without its prefix, in the sndlt_sds list.
  Sequence(u"_SDS:X", {});
  o->DATASEQ_AddNames(names, false, true, false, TSVO_SndListType::sndlt_pcpt);
  EXPECT_EQ(names, (Texts{u"CPT 1"}));
  o->DATASEQ_AddNames(names, false, true, true, TSVO_SndListType::sndlt_sds);
  EXPECT_EQ(names, (Texts{u"X"}));
}

// In a ground description the depths are the layer bottoms of its first
// borehole.
TEST_F(DataSeq, AGroundDescriptionGivesTheBottomsOfItsFirstBorehole) {
  RegisterAllClassTables();
  TSClass_TableStructure* s = Add(u"MGROUND", 2, {});
  // The flag goes on the structure before TABLES_TableNeeded makes the table. The cast below then
  // has to find a ground description as the table's class data, or the test stops.
  s->Description()->SetFlag(10, true);  // class data
  TSClass_Table* t = o->TABLES_TableNeeded(u"MGROUND");
  auto* ground = t ? dynamic_cast<TSClass_UGL_ObjectGroundDescription*>(t->TableClassData()) : nullptr;
  ASSERT_NE(ground, nullptr);
  TSClass_UGL_Boreholes* boreholes = ground->UGL_Boreholes();
  TSClass_UGL_Borehole* first = boreholes->AddBorehole();
  first->LayerData()->UGL_Layers()->AddLayer(1.5);
  first->LayerData()->UGL_Layers()->AddLayer(4.0);
  // The second borehole is there to be ignored: if it were read, 9.000 would turn up among the
  // depths. The first borehole's last bottom, 4, is not bracketed either.
  boreholes->AddBorehole()->LayerData()->UGL_Layers()->AddLayer(9.0);
  o->DATASEQ_CreateDesignProfile(u"G", TSVO_DesignProfilType::dpt_doubleLayer);
  EXPECT_EQ(Column(*o->DATASEQ_FindTableByName(u"_DPHE:G"), 3), (Texts{u"0.000", u"1.499", u"1.500", u"1.501", u"4.000"}));
}

TEST_F(DataSeq, ProfilesFillWriteBackRenameAndDelete) {
  Sequence(u"_DPBE:P", {{u"0", u"10"}, {u"2", u"20"}});
  Sequence(u"_DPLE:P", {{u"2", u"15"}, {u"3", u"5,5"}});
  // The sequences are joined by depth: 0 from BE only, 2 from both, 3 from LE only. No _DPHE:P
  // exists yet, so column 6 stays empty.
  o->DATASEQ_PrepareDesignProfileTable(u"P");
  const TSClass_Table& t = *o->DesignProfile;
  EXPECT_EQ(t.DisplayName(), u"P");
  EXPECT_EQ(Column(t, 3), (Texts{u"0", u"2", u"3"}));
  EXPECT_EQ(Column(t, 4), (Texts{u"10", u"20", u""}));
  EXPECT_EQ(Column(t, 5), (Texts{u"", u"15", u"5,5"}));  // the low estimate alone at 3 m
  EXPECT_EQ(Column(t, 6), (Texts{u"", u"", u""}));

  // Areas are trapezoids summed from the column's first value down to the asked depth. Column 4 at
  // 1 m interpolates to 15 between 10 and 20, so the area is (10 + 15) / 2 * 1 = 12.5. Column 5
  // starts at 2 m: at 2.5 m the value is 10.25 and the area (15 + 10.25) / 2 * 0.5 = 6.3125.
  struct Case {
    int Column;
    double Depth;
    const char16_t* Area;
    const char16_t* Interpolated;
  } cases[] = {{4, 1, u"12.5", u"15"},
               {4, 2, u"30", u"20"},
               {4, 2.5, u"", u""},  // the next best estimate is empty
               {4, 4, u"", u""},    // below the last record
               {5, 3, u"10.25", u"5.5"},  // a stored text, comma to point
               {5, 2.5, u"6.3125", u"10.25"},
               {5, 1, u"0", u""}};  // above the first low estimate: nothing, never a negative area
  for (const Case& c : cases) {
    EXPECT_EQ(o->DATASEQ_CalculateDesignProfileArea(3, c.Column, c.Depth), c.Area) << c.Column << " " << c.Depth;
    EXPECT_EQ(o->DATASEQ_CalculateDesignProfileInterpolate(3, c.Column, c.Depth), c.Interpolated)
        << c.Column << " " << c.Depth;
  }

  // Record 1 is the 2 m depth and field 6 the high estimate. Writing back creates the missing
  // _DPHE:P, and all estimates then share the joined depths, so BE gains an empty record at 3 m.
  o->DesignProfile->GetRecord(1)->SetValue(6, u"8");
  o->DATASEQ_UpdateDesignProfiles();
  EXPECT_EQ(Column(*o->DATASEQ_FindTableByName(u"_DPHE:P"), 4), (Texts{u"", u"8", u""}));
  EXPECT_EQ(Column(*o->DATASEQ_FindTableByName(u"_DPBE:P"), 3), (Texts{u"0", u"2", u"3"}));
  // Only the new name is passed; the profile renamed is the one last prepared, P. Deleting Q
  // afterwards must remove its sequences and also empty the DesignProfile table.
  o->DATASEQ_RenameDesignProfile(u"Q");
  EXPECT_TRUE(o->DATASEQ_IsRegistered(u"_DPLE:Q"));
  EXPECT_FALSE(o->DATASEQ_IsRegistered(u"_DPLE:P"));
  o->DATASEQ_DeleteDesignProfile(u"Q");
  EXPECT_EQ(o->DATASEQ_GetFirstName(), u"");
  EXPECT_EQ(o->DesignProfile->RecordCount(), 0);
}

// A sequence structure with a field of its own after the value: that field
// never reaches another estimate's or another sequence's column.
TEST_F(DataSeq, FieldsAfterTheValueStayOutOfOtherColumns) {
  TSClass_FieldDefs* fields = Structure(u"DSVAL")->FieldDefs();
  // The two extra fields take positions 5 and 6, the same numbers as the low and high estimates in
  // the profile and the second and third sequence in a summary. Copying a record field by field
  // would therefore put "remark" into another column.
  fields->AddField(u"REMARK", u"C", 20, 0);
  fields->AddField(u"SOURCE", u"C", 20, 0);
  fields->RenumberFieldCnt();
  auto withRemarks = [&](const String& name, std::initializer_list<const char16_t*> depths) {
    TSClass_Table* t = Sequence(name, {});
    for (const char16_t* depth : depths) {
      TSClass_Record* r = t->AppendObjectRecord(false);
      r->SetValue(3, depth);
      r->SetValue(4, u"7");
      r->SetValue(5, u"remark");
      r->SetValue(6, u"source");
    }
  };
  withRemarks(u"_DPBE:P", {u"1"});
  withRemarks(u"_DPLE:P", {u"2"});
  o->DATASEQ_PrepareDesignProfileTable(u"P");
  const TSClass_Table& t = *o->DesignProfile;
  EXPECT_EQ(Column(t, 4), (Texts{u"7", u""}));
  EXPECT_EQ(Column(t, 5), (Texts{u"", u"7"}));
  EXPECT_EQ(Column(t, 6), (Texts{u"", u""}));

  withRemarks(u"one", {u"1"});
  withRemarks(u"two", {u"2"});
  withRemarks(u"three", {u"3"});
  StavixPtr<TSClass_Table> summary = o->DATASEQ_CreateSummaryTable(std::vector<String>{u"one", u"two", u"three"});
  // Created from a list of names, the summary gets its columns first and its records from this
  // separate call.
  o->DATASEQ_FillSummaryTable({u"one", u"two", u"three"}, *summary);
  EXPECT_EQ(Column(*summary, 3), (Texts{u"1", u"2", u"3"}));
  EXPECT_EQ(Column(*summary, 4), (Texts{u"7", u"", u""}));
  EXPECT_EQ(Column(*summary, 5), (Texts{u"", u"7", u""}));
  EXPECT_EQ(Column(*summary, 6), (Texts{u"", u"", u"7"}));
}

// ---------------------------------------------------------------- curves, summaries, formulas

TEST_F(DataSeq, SampleCurvesByPointKind) {
  // The samples are entered deepest first, so the curve must sort by depth. INV-B is there to be
  // filtered out.
  Record(u"MSAMP", {{2, u"INV-A"}, {3, u"2"}, {4, u"4"}, {5, u"17"}});
  Record(u"MSAMP", {{2, u"INV-A"}, {3, u"1"}, {4, u"1"}, {5, u"9"}});
  Record(u"MSAMP", {{2, u"INV-B"}, {3, u"0.5"}, {4, u"0.7"}, {5, u"3"}});
  struct Case {
    uint8_t Kind;
    Texts Depths;
    Texts Values;
  } cases[] = {{1, {u"1", u"3.0000"}, {u"9", u"17"}},
               {2, {u"1", u"2.0000"}, {u"9", u"17"}},
               {0, {u"1", u"2", u"4"}, {u"9", u"", u"17"}}};
  for (const Case& c : cases) {
    StavixPtr<TSClass_Table> curve = TS_Stavix::CreateRoot<TSClass_Table>();
    curve->FieldDefs()->AddField(u"DEPTH", u"N", 10, 4);
    curve->FieldDefs()->AddField(u"VALUE", u"C", 20, 0);
    o->DATASEQ_CreateFromSamples(u"-> water CONTENT", {u"inv-a"}, c.Kind, *curve);
    EXPECT_EQ(Column(*curve, 0), c.Depths) << int(c.Kind);
    EXPECT_EQ(Column(*curve, 1), c.Values) << int(c.Kind);
  }
  // the field name, as the parameter tree gives it, serves as well
  StavixPtr<TSClass_Table> byName = TS_Stavix::CreateRoot<TSClass_Table>();
  o->DATASEQ_CreateFromSamples(u"-> WATER", {u"INV-B"}, 2, *byName);
  EXPECT_EQ(Column(*byName, 0), (Texts{u"0.5000"}));
  EXPECT_EQ(Column(*byName, 1), (Texts{u"3"}));
}

TEST_F(DataSeq, HeadAndLayerCurves) {
  // Field 6 is HFIND. A decimal comma is read as a point, while text that is no number and a
  // missing value both become 0.0000, so the curve keeps a point for each layer.
  Record(u"MLAYER", {{2, u"1.5"}, {6, u"12,5"}});
  Record(u"MLAYER", {{2, u"3"}, {6, u"x"}});
  Record(u"MLAYER", {{2, u"4"}});
  StavixPtr<TSClass_Table> curve = TS_Stavix::CreateRoot<TSClass_Table>();
  o->DATASEQ_CreateFromLayers(u"-|  MLAYER : HFIND", *curve);
  EXPECT_EQ(Column(*curve, 0), (Texts{u"1.5", u"3", u"4"}));
  EXPECT_EQ(Column(*curve, 1), (Texts{u"12.5000", u"0.0000", u"0.0000"}));
  StavixPtr<TSClass_Table> head = TS_Stavix::CreateRoot<TSClass_Table>();
  o->DATASEQ_CreateFromGenData(u"-+  MHEAD:ZCOORDB", *head);
  EXPECT_EQ(Column(*head, 0), (Texts{u"0"}));
  EXPECT_EQ(Column(*head, 1), (Texts{u"101.5000"}));
  // the field name, as the parameter tree gives it, serves as well
  o->DATASEQ_CreateFromGenData(u"-+  MHEAD:SHORTNAME", *head);
  // The second call adds to the same table, so the first value is still there. An unknown table
  // name adds nothing and raises no error.
  EXPECT_EQ(Column(*head, 1), (Texts{u"101.5000", u"0.0000"}));
  o->DATASEQ_CreateFromGenData(u"-+  NOTABLE:ZCOORDB", *head);
  EXPECT_EQ(head->RecordCount(), 2);
}

TEST_F(DataSeq, TheParameterTreeListsTheSequencesSorted) {
  // Created in reverse alphabetical order, so that sorting can be told from creation order. The
  // automatic entry names zeta, the first registered, while the list below it starts with Alpha.
  Sequence(u"zeta", {});
  Sequence(u"Alpha", {});
  struct Case {
    TLTO_BuildFieldListOptions Options;
    Texts Children;
  } cases[] = {
      {0, {u"Alpha   [SOND0002]", u"zeta   [SOND0001]"}},
      {LBOpt(TLTO_BuildFieldListOption(lbtvo_SndForXY)) | LBOpt(TLTO_BuildFieldListOption(lbtvo_AddKein)),
       {GetMessage(1810), u"Alpha   [>DS:Alpha]", u"zeta   [>DS:zeta]"}},
      {LBOpt(TLTO_BuildFieldListOption(lbtvo_AddAuto)) | LBOpt(TLTO_BuildFieldListOption(lbtvo_SndAddDepth)),
       {u"(" + GetMessage(1038) + u") zeta", u"DEPTH   [>DS:DEPTH]", u"Alpha   [SOND0002]", u"zeta   [SOND0001]"}},
  };
  for (const Case& c : cases) {
    auto tree = TS_Stavix::CreateRoot<TSClass_StavixTree>();
    o->DATASEQ_BuildParameters(*tree, nullptr, c.Options);
    TSClass_StavixTreeNode* node = tree->GetItems()->GetFirstNode();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->Text(), u"Data sequences   [DSVAL]");
    Texts children;
    for (TSClass_StavixTreeNode* child = node->GetFirstChild(); child; child = node->GetNextChild(child))
      children.push_back(child->Text());
    EXPECT_EQ(children, c.Children) << c.Options;
  }
  std::vector<String> lines;
  o->DATASEQ_AddTableNamesLV(lines);
  EXPECT_EQ(lines, (Texts{u"9\tAlpha [>DS:Alpha]", u"9\tzeta [>DS:zeta]"}));
}

TEST_F(DataSeq, SampleAndLayerBranchesMarkTheirFields) {
  // The branch returns only the first three letters of this type, "PRB".
  Structure(u"MSAMP")->Description()->SetTab_InvestigationType(u"PRBSOIL");
  Structure(u"MSAMP")->Description()->SetDisplayNameCLDefault(u"Samples");
  Structure(u"MLAYER")->Description()->SetDisplayNameCLDefault(u"Layers");
  auto tree = TS_Stavix::CreateRoot<TSClass_StavixTree>();
  String invType;
  o->DATASEQ_BuildSampleParameters(*tree, nullptr, invType);
  o->DATASEQ_BuildLayerParameters(*tree, nullptr);
  EXPECT_EQ(invType, u"PRB");
  std::vector<Texts> branches;
  for (TSClass_StavixTreeNode* node = tree->GetItems()->GetFirstNode(); node; node = node->GetNextSibling()) {
    Texts lines{node->Text()};
    for (TSClass_StavixTreeNode* child = node->GetFirstChild(); child; child = node->GetNextChild(child))
      lines.push_back(child->Text());
    branches.push_back(lines);
  }
  ASSERT_EQ(branches.size(), 2u);
  // from position 2 on, sorted by the field list's line
  EXPECT_EQ(branches[0], (Texts{u"Samples   [MSAMP]", u"From   [-> ZFROM]", u"Inventory id   [-> INVID]",
                                u"To   [-> ZTO]", u"Water content   [-> WATER]"}));
  EXPECT_EQ(branches[1], (Texts{u"Layers   [MLAYER]", u"COLOUR   [-|  MLAYER:COLOUR]", u"DEPTH   [-|  MLAYER:DEPTH]",
                                u"GEOLDESC   [-|  MLAYER:GEOLDESC]", u"HFIND   [-|  MLAYER:HFIND]",
                                u"NAME   [-|  MLAYER:NAME]", u"NOTE   [-|  MLAYER:NOTE]", u"PETRO   [-|  MLAYER:PETRO]",
                                u"VERS   [-|  MLAYER:VERS]"}));
}

TEST_F(DataSeq, SummaryTablesJoinSequencesByDepth) {
  Sequence(u"One", {{u"1", u"10"}, {u"2", u"20"}});
  Sequence(u"two", {{u"2.0", u"200"}, {u"3", u"300"}});
  // With this overload the table comes back already filled, with no call to
  // DATASEQ_FillSummaryTable.
  StavixPtr<TSClass_Table> summary = o->DATASEQ_CreateSummaryTable(true);
  ASSERT_EQ(summary->FieldDefs()->Count(), 6);
  EXPECT_EQ(summary->FieldDefs()->GetFieldName(3), u">DS:DEPTH");
  EXPECT_EQ(summary->FieldDefs()->GetFieldName(4), u">DS:ONE");
  EXPECT_EQ(summary->FieldDefs()->GetFieldLongName(5), u"two");
  EXPECT_TRUE(summary->FieldDefs()->Field(5)->MesParamNegativeAllowed());
  // "2" and "2.0" meet in one record, which keeps the first sequence's spelling of the depth.
  EXPECT_EQ(Column(*summary, 3), (Texts{u"1", u"2", u"3"}));
  EXPECT_EQ(Column(*summary, 4), (Texts{u"10", u"20", u""}));
  EXPECT_EQ(Column(*summary, 5), (Texts{u"", u"200", u"300"}));
  // An empty list of names gives a table without any fields, not even the depth.
  EXPECT_EQ(o->DATASEQ_CreateSummaryTable(std::vector<String>{})->FieldDefs()->Count(), 0);
}

// A formula of the test: the sum of the summary's value columns, failing
// where one is empty.
class SumFormula : public TDataSeqRecordFormula {
 public:
  explicit SumFormula(int columns) : columns_(columns) {}
  double Calculate(TSClass_Record& record, bool& ok) override {
    double sum = 0;
    ok = true;
    for (int i = 0; i < columns_; ++i) {
      // One empty column fails the record, and later columns cannot set ok back to true. Value
      // columns start at field 4, behind the depth.
      if (record.GetValue(4 + i).empty()) ok = false;
      sum += record.GetValueReal(4 + i);
    }
    return sum;
  }

 private:
  int columns_;
};

TEST_F(DataSeq, FormulasWriteTheirTargetInTheAskedFormat) {
  String seenFormula;
  DataSeqServices().PrepareRecordFormula = [&](const String& formula, const TSClass_FieldDefs& fields) {
    seenFormula = formula;
    // The summary has four fields before its values, so Count() - 4 is the number of sequences in
    // the formula: 6 - 4 = 2 for a and b.
    return std::make_unique<SumFormula>(fields.Count() - 4);
  };
  Sequence(u"a", {{u"1", u"1.25"}, {u"2", u"2"}});
  Sequence(u"b", {{u"1", u"0.5"}, {u"3", u"7"}});
  struct Case {
    const char16_t* Formula;
    const char16_t* Target;
    // The brackets after the target hold the decimal separator and the number of decimals. For Q,
    // 1.25 + 0.5 = 1.75 becomes "1,750", and depths 2 and 3 stay empty because one summand is
    // missing. S rounds the half in 1.25 up to 1.3.
    Texts Values;
  } cases[] = {{u"$Q[,3]$ = $>DS:a$ + $>DS: b$", u"Q", {u"1,750", u"", u""}},
               {u"$R$=$a$+$b$", u"R", {u"1.75", u"", u""}},
               {u"$S[1]$=$a$", u"S", {u"1.3", u"2.0"}},
               {u"$T[x]$=$a$", u"T", {u"1x25", u"2x00"}}};  // a separator without decimals
  for (const Case& c : cases) {
    o->DATASEQ_CalculateFormula(c.Formula);
    TSClass_Table* t = o->DATASEQ_FindTableByName(c.Target);
    ASSERT_NE(t, nullptr) << ToUtf8(c.Formula);
    EXPECT_EQ(Column(*t, 4), c.Values) << ToUtf8(c.Formula);
  }
  // The target gets a record for each depth of the joined sequences, including those where the
  // formula failed.
  EXPECT_EQ(Column(*o->DATASEQ_FindTableByName(u"Q"), 3), (Texts{u"1", u"2", u"3"}));
  // no target or no expression: nothing happens
  o->DATASEQ_CalculateFormula(u"$$ = $a$");
  o->DATASEQ_CalculateFormula(u"$U$ = ");
  EXPECT_FALSE(o->DATASEQ_IsRegistered(u"U"));
  // The hook is shared state and captures a local variable by reference, so it has to be cleared
  // before the test ends.
  DataSeqServices().PrepareRecordFormula = nullptr;
  // without a formula service the records keep their depths only
  o->DATASEQ_CalculateFormula(u"$V$ = $a$");
  EXPECT_EQ(Column(*o->DATASEQ_FindTableByName(u"V"), 4), (Texts{u"", u""}));
}

}  // namespace
}  // namespace stavix
