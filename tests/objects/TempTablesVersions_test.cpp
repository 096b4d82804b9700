// Temporary tables and versions of a location object: category tables,
// layer versions merged back with their record ids, version numbers and
// titles, and the well-design versions switched in and out.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>
#include <vector>

#include "MacroObjectFixture.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"

namespace stavix {
namespace {

using namespace mactest;
using VT = TVersionTableType;

// Checks how an object spreads the rows of its flat tables over temporary tables and carries edits
// back. Rows are written with Record, a preparing call fills a slot of CategorieTables by category
// or version, and the temporary tables are then reached by number or by a descriptor such as
// SV_V0002. Edits made there return through an update call, so the tests run in the order create,
// edit, update, compare. WellVersions builds on the same helper with two well-design versions,
// whose rows are switched into the base tables and out again. Comparisons use sets of field
// values, with record counts beside them where repeated rows matter.
class TempTables : public MacroObject {
 protected:
  std::set<String> Values(TSClass_Table* t, int field) {
    std::set<String> v;
    // A null table gives an empty set, so a failed lookup shows up as a wrong value and not as a
    // crash. Equal values collapse in the set, which is why some tests check RecordCount as well.
    for (int i = 0; t && i < t->RecordCount(); ++i) v.insert(t->GetRecord(i)->GetValue(field));
    return v;
  }
};

TEST_F(TempTables, TemporaryDescriptorsAndIds) {
  // The number is read from at most four characters after the four-character prefix: SV_V00120
  // gives 12, where the whole tail would give 120. Shorter tails such as ABRT7 count too, while a
  // letter in the tail or no tail gives -1.
  struct Case {
    const char16_t* Descriptor;
    int32_t Id;
  } cases[] = {{u"ABRT0007", 7},  {u"SV_V0012", 12}, {u"ABRT00A7", -1}, {u"ABRTX1Y2", -1}, {u"SV_V", -1},
               {u"", -1},         {u"SV_V12", 12},   {u"ABRT7", 7},     {u"SV_V1x", -1},   {u"SV_V00120", 12}};
  for (const Case& c : cases)
    EXPECT_EQ(TSClass_StavixObject::TTABS_GetTempTabID(c.Descriptor), c.Id) << ToUtf8(c.Descriptor);
  // The number is padded with zeros to four digits, the form the lookups by descriptor use.
  EXPECT_EQ(TSClass_StavixObject::TTABS_GetTempTabDesc(u"SV_V", 3), u"SV_V0003");
  EXPECT_EQ(TSClass_StavixObject::TTABS_FindTempTable(nullptr, 3), nullptr);
}

TEST_F(TempTables, CategoryRowsLandInTheirCategoryTables) {
  // Field 3 holds the category and is left out here, so the row is expected in table 1; merging
  // later writes that 1 into the row.
  Record(u"MCAT", {{2, u"a"}, {4, u"first"}});            // empty category: table 1
  Record(u"MCAT", {{2, u"b"}, {3, u"3"}, {4, u"third"}});  // table 3
  Record(u"MCAT", {{2, u"c"}, {3, u"12"}, {4, u"none"}});  // no table
  // Builds the nine tables ABRT0001 onwards in slot 0. Category 12 lies beyond them, so its row
  // stays in the flat table alone.
  o->TTABS_CreateTempTableSet(6, 6, -1, o->CategorieTables[0]);
  TSClass_Tables* set = o->CategorieTables[0].get();
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->Count(), 9);
  EXPECT_EQ(set->Table(0)->Descriptor(), u"ABRT0001");
  EXPECT_EQ(Values(o->TTABS_GetDetailTab(6, 1), 4), std::set<String>{u"first"});
  EXPECT_EQ(Values(o->TTABS_GetDetailTab(6, 3), 4), std::set<String>{u"third"});
  EXPECT_EQ(o->TTABS_GetDetailTab(6, 12), nullptr);
  // No set was made for type 7, so the lookup answers null.
  EXPECT_EQ(o->TTABS_GetDetailTab(7, 1), nullptr);
  // merging keeps the row that no category table holds in the flat table
  o->TTABS_GetDetailTab(6, 3)->GetRecord(0)->SetValue(4, u"third, edited");
  // The merge has to replace the rows that have a category table and leave the row of category 12
  // where it is.
  o->TTABS_UpdateTempTables(6, o->CategorieTables[0]);
  TSClass_Table* flat = o->TABLES_FindTable(u"MCAT");
  EXPECT_EQ(Values(flat, 4), (std::set<String>{u"first", u"third, edited", u"none"}));
  // The row stored without a category now carries 1, the number of the table it was placed in.
  EXPECT_EQ(Values(flat, 3), (std::set<String>{u"1", u"3", u"12"}));
  // The sets above would hide a row merged twice; the count shows that there are still three.
  EXPECT_EQ(flat->RecordCount(), 3);
}

// The pumping-test tables are listed by their display names; the list view
// sorts them as the other table lists, without regard to case.
TEST_F(TempTables, PumpingTestTablesAreListedSortedWithoutRegardToCase) {
  // The slot is filled by hand, as the names are read straight from the tables in
  // CategorieTables[3].
  o->CategorieTables[3] = TS_Stavix::CreateRoot<TSClass_Tables>();
  const std::pair<const char16_t*, const char16_t*> tables[] = {
      {u"Step test", u"HNMT0001"}, {u"aquifer test", u"HNMT0002"}, {u"Recovery", u"HNMT0003"}};
  for (const auto& [name, desc] : tables) {
    auto* t = static_cast<TSClass_Table*>(o->CategorieTables[3]->AddClassToCollection(TSClass_Table::StaticClassInfo()));
    t->TableStructure()->Description()->SetTab_Desc(desc);
    t->TableStructure()->Description()->SetDisplayNameCLDefault(name);
  }
  // An entry already in the list shows that names are appended and the list is not cleared.
  std::vector<String> names{u"kept"};
  o->HNM_AddTableNames(names);
  // Here the tables keep the order in which they were added; only the list view variant below
  // sorts.
  EXPECT_EQ(names, (std::vector<String>{u"kept", u"Step test [HNMT0001]", u"aquifer test [HNMT0002]",
                                        u"Recovery [HNMT0003]"}));
  std::vector<String> lines;
  o->HNM_AddTableNamesLV(lines);
  // A comparison by character code would put Recovery and Step test before aquifer test, since
  // capitals come before small letters.
  EXPECT_EQ(lines, (std::vector<String>{u"44\taquifer test [HNMT0002]", u"44\tRecovery [HNMT0003]",
                                        u"44\tStep test [HNMT0001]"}));
}

// The run time makes every set from the tables as loaded; the object finds
// their tables by temporary descriptor.
TEST_F(TempTables, TheRunTimeMakesEverySetFromTheLoadedTables) {
  Record(u"MCAT", {{2, u"b"}, {3, u"3"}, {4, u"third"}});
  Record(u"MLVTIT", {{2, u"2"}});
  Record(u"MLVDET", {{2, u"2"}, {3, u"1"}, {4, u"version two"}});
  // One call fills the category set from MCAT and the version set from MLVTIT and MLVDET, so the
  // rows must be there before it.
  o->RUNTIME_PrepareTempTables();
  ASSERT_NE(o->CategorieTables[0], nullptr);
  EXPECT_EQ(o->CategorieTables[0]->Count(), 9);
  EXPECT_EQ(Values(o->TABLES_FindTable(u"ABRT0003"), 4), std::set<String>{u"third"});
  // Temporary descriptors are found without regard to case.
  EXPECT_EQ(Values(o->TABLES_FindTable(u"sv_v0002"), 4), std::set<String>{u"version two"});
  EXPECT_EQ(o->TABLES_FindTable(u"SV_V0001"), nullptr);  // no such version
  EXPECT_EQ(o->TABLES_FindTable(u"SV_Vabcd"), nullptr);
  EXPECT_EQ(o->TABLES_FindTable(u"MCAT")->RecordCount(), 1);  // the flat table keeps its rows
}

// Rows merged back from a version table keep their record ids, and appended rows are numbered on
// from the highest id in the whole flat table.
TEST_F(TempTables, MergingKeepsRecordIdsAndNumbersNewRowsOn) {
  for (int i = 1; i <= 4; ++i) {
    // Rows 1 and 2 go to version 1, rows 3 and 4 to version 2, with the ids 10, 20, 30 and 40.
    TSClass_Record* r = Record(u"MLVDET", {{2, i <= 2 ? u"1" : u"2"}, {3, IntToStr(i).c_str()}, {4, u"old"}});
    r->RecordID = 10 * i;
  }
  Record(u"MLVTIT", {{2, u"1"}});
  Record(u"MLVTIT", {{2, u"2"}});
  o->TTABS_CreateTempTableSet(18, 19, 2, o->CategorieTables[2]);
  TSClass_Table* v2 = o->TTABS_GetDetailTab(18, 2);
  ASSERT_NE(v2, nullptr);
  EXPECT_EQ(v2->RecordCount(), 2);
  for (const char16_t* name : {u"new A", u"new B"}) {
    TSClass_Record* r = v2->AppendRecord();
    // Field 2, the version, is left unset on purpose: the merge has to fill it in, which the loop
    // over the flat table checks.
    r->SetValue(3, u"9");
    r->SetValue(4, name);
  }
  int32_t editedId = 0;
  // Version 2 now has four rows: 30, 40, new A and new B. With 4 passed, editedId comes back as
  // 42, the id that the fourth row, new B, received. Fetch the version table again after this call
  // and do not go on using v2.
  o->TTABS_UpdateTempTables(19, o->CategorieTables[2], 2, 4, editedId);
  TSClass_Table* flat = o->TABLES_FindTable(u"MLVDET");
  ASSERT_EQ(flat->RecordCount(), 6);
  // Groups the ids by name, so that the four rows named old are checked together and each new row
  // by itself.
  std::map<String, std::set<int32_t>> ids;
  for (int i = 0; i < flat->RecordCount(); ++i) {
    const TSClass_Record* r = flat->GetRecord(i);
    ids[r->GetValue(4)].insert(r->RecordID);
    if (r->GetValue(4) != u"old") { EXPECT_EQ(r->GetValue(2), u"2"); }
  }
  EXPECT_EQ(ids[u"old"], (std::set<int32_t>{10, 20, 30, 40}));
  // The highest id before the merge was 40, so the new rows get 41 and 42 in the order they were
  // appended.
  EXPECT_EQ(ids[u"new A"], std::set<int32_t>{41});
  EXPECT_EQ(ids[u"new B"], std::set<int32_t>{42});
  EXPECT_EQ(editedId, 42);
  // the set is rebuilt from the merged table
  EXPECT_EQ(o->TTABS_GetDetailTab(18, 2)->RecordCount(), 4);
}

TEST_F(TempTables, VersionNumbersAndLookups) {
  EXPECT_EQ(o->TTABS_GetNewVersionNumber(VT::vttps_Layer), -1);  // no title table yet
  EXPECT_EQ(o->TTABS_GetFirstVersion(VT::vttps_Layer), -1);
  EXPECT_EQ(o->TTABS_GetNewVersionNumber(VT::vttps_Pumping), -1);
  // The numbers are out of order on purpose: the new number must be one above the highest, 6, and
  // not one above the last row's 3.
  for (const char16_t* v : {u"1", u"5", u"3"}) Record(u"MLVTIT", {{2, v}, {3, v}});
  EXPECT_EQ(o->TTABS_GetNewVersionNumber(VT::vttps_Layer), 6);
  EXPECT_EQ(o->TTABS_GetFirstVersion(VT::vttps_Layer), 1);
  int32_t intGrp = 0;
  ASSERT_NE(o->TTABS_GetGenRecordByVersion(VT::vttps_Layer, 5, intGrp), nullptr);
  EXPECT_EQ(o->TTABS_GetGenRecordByVersion(VT::vttps_Layer, 5)->GetValue(3), u"5");
  // For a layer version the group number comes back as -1.
  EXPECT_EQ(intGrp, -1);
  EXPECT_EQ(o->TTABS_GetGenRecordByVersion(VT::vttps_Layer, 4), nullptr);
  EXPECT_EQ(o->TTABS_GetVersionTableType(u"mlvtit"), VT::vttps_Layer);
  EXPECT_EQ(o->TTABS_GetVersionTableType(u"MLAYER"), VT::vttps_NotDefined);
  String tit, det;
  int32_t fld = 0;
  EXPECT_TRUE(o->TTABS_GetTITDesc(VT::vttps_Layer, tit, fld, det));
  EXPECT_EQ(tit, u"MLVTIT");
  EXPECT_EQ(det, u"MLVDET");
  EXPECT_EQ(fld, 2);
  // A type without a title table answers false and sets the field number back to -1, so the 2 of
  // the call before does not linger.
  EXPECT_FALSE(o->TTABS_GetTITDesc(VT::vttps_NotDefined, tit, fld, det));
  EXPECT_EQ(fld, -1);
  String layerTab;
  EXPECT_FALSE(o->TTABS_HasLayerTab(layerTab));
  // The name of the layer table is filled in even though the answer is false.
  EXPECT_EQ(layerTab, u"MLAYER");
}

TEST_F(TempTables, NewAndDeletedLayerVersions) {
  // the title table named S3SCHTIT gets its status fields
  TSClass_TableStructure* tit = Structure(u"MLVTIT");
  tit->Description()->SetTab_Desc(u"S3SCHTIT");
  // Field indexes start at 0, so filling up to 14 fields makes 13, the highest index read below,
  // exist.
  for (int i = tit->FieldDefs()->Count(); i < 14; ++i) tit->FieldDefs()->AddField(u"F" + IntToStr(i), u"C", 10, 0);
  int32_t row = -1;
  String titDesc, datDesc;
  // Creating a version adds its title row and answers its temporary table; row receives the index
  // of the title row and datDesc the temporary descriptor, not MLVDET.
  TSClass_Table* v0 = o->TTABS_CreateNewVersion(VT::vttps_Layer, 0, titDesc, datDesc, row);
  ASSERT_NE(v0, nullptr);
  EXPECT_EQ(datDesc, u"SV_V0000");
  EXPECT_EQ(v0->Descriptor(), u"SV_V0000");
  TSClass_Table* title = o->TABLES_FindTable(u"S3SCHTIT");
  ASSERT_EQ(row, 0);
  // The first title row is marked in field 11 and gets 1 in field 13. The second gets 2 there and
  // leaves field 11 empty.
  EXPECT_EQ(title->GetRecord(0)->GetValue(11), u"ERST");
  EXPECT_EQ(title->GetRecord(0)->GetValue(13), u"1");
  EXPECT_EQ(title->GetRecord(0)->GetValue(12), u"0");
  TSClass_Table* v1 = o->TTABS_CreateNewVersion(VT::vttps_Layer, 1, row);
  ASSERT_NE(v1, nullptr);
  EXPECT_EQ(row, 1);
  EXPECT_EQ(title->GetRecord(1)->GetValue(13), u"2");
  EXPECT_EQ(title->GetRecord(1)->GetValue(11), u"");
  // asking again answers the same title row and table
  EXPECT_EQ(o->TTABS_CreateNewVersion(VT::vttps_Layer, 1, row), v1);
  EXPECT_EQ(row, 1);
  // The repeated request for version 1 must not add a third title row.
  EXPECT_EQ(title->RecordCount(), 2);

  // This row exists in the temporary table only; after both deletions the flat table must not hold
  // it.
  TSClass_Record* r = v1->AppendRecord();
  r->SetValue(4, u"gone");
  // The answer 1 matches the version that is left. Deleting that last one as well answers -1.
  EXPECT_EQ(o->TTABS_DeleteVersion(VT::vttps_Layer, 0), 1);
  EXPECT_EQ(title->RecordCount(), 1);
  EXPECT_EQ(o->TTABS_DeleteVersion(VT::vttps_Layer, 1), -1);
  EXPECT_EQ(o->TTABS_DeleteVersion(VT::vttps_WellDesign, 1), -1);
  TSClass_Table* flat = o->TABLES_FindTable(u"MLVDET");
  EXPECT_TRUE(flat == nullptr || flat->RecordCount() == 0);
}

// Adds a title and a category table for well-design versions: version 1 is named A and has one
// category row, version 2 is named B and has two.
class WellVersions : public TempTables {
 protected:
  void SetUp() override {
    TempTables::SetUp();
    Add(u"MWTIT", 26, {{u"VERS", u"N", 5, 0}, {u"VNAME", u"C", 20, 0}});
    // The version is field 2, the category field 4 and the name field 5. In MCAT, which has no
    // version field, the last two are fields 3 and 4, so values move down by one when a version is
    // loaded.
    Add(u"MWCAT", 29, {{u"VERS", u"N", 5, 0}, {u"X", u"C", 5, 0}, {u"CAT", u"N", 5, 0}, {u"NAME", u"C", 20, 0}});
    Record(u"MWTIT", {{2, u"1"}, {3, u"A"}});
    Record(u"MWTIT", {{2, u"2"}, {3, u"B"}});
    Record(u"MWCAT", {{2, u"1"}, {5, u"one/1"}});
    Record(u"MWCAT", {{2, u"2"}, {4, u"2"}, {5, u"two/2"}});
    Record(u"MWCAT", {{2, u"2"}, {5, u"two/1"}});
    // Must come after the structures are added, because the base structures are derived from them.
    o->TTABS_PrepareTempASBVersionsStructures();
  }
};

TEST_F(WellVersions, NamesAndBaseStructures) {
  EXPECT_EQ(o->WELL_GetVersionByName(u"B"), 2);
  // An unknown or empty name falls back to version 1 and does not fail.
  EXPECT_EQ(o->WELL_GetVersionByName(u"nope"), 1);
  EXPECT_EQ(o->WELL_GetVersionByName(u""), 1);
  EXPECT_EQ(o->WELL_GetVersionNameByDesc(u""), u"A");
  // A text that matches no version comes back unchanged, while the empty text gives the name of
  // version 1.
  EXPECT_EQ(o->WELL_GetVersionNameByDesc(u"X"), u"X");
  std::vector<String> names;
  o->WELL_AddVersionNames(names);
  EXPECT_EQ(names, (std::vector<String>{u"A [1]", u"B [2]"}));
  EXPECT_EQ(o->WELL_GetStmTabDesc(), u"MWTIT");
  // the base title structure is made from the version structure without
  // the version field; the category table of the type stays its own
  TSClass_TableStructure* stm = Structure(u"$%ABST");
  ASSERT_NE(stm, nullptr);
  EXPECT_EQ(stm->Description()->Tab_Type(), 3);
  // The name was field 3 in MWTIT; it is field 2 here because the version field before it was
  // taken out.
  EXPECT_EQ(stm->FieldDefs()->Field(2)->Field_Name(), u"VNAME");
  EXPECT_EQ(Structure(u"$%ABRT"), nullptr);
}

TEST_F(WellVersions, PreparingAVersionLoadsItsRows) {
  o->WELL_PrepareVersionByName(u"B");
  TSClass_Table* cat = o->TABLES_FindTable(u"MCAT");
  ASSERT_NE(cat, nullptr);
  EXPECT_EQ(Values(cat, 4), (std::set<String>{u"two/2", u"two/1"}));
  // The rows of MWCAT are counted from 1: one/1 is 1, two/2 is 2 and two/1 is 3, so the first row
  // of version B has the id 2.
  EXPECT_EQ(cat->GetRecord(0)->RecordID, 2);  // its position in the version table
  TSClass_Table* stm = o->TABLES_FindTable(u"$%ABST");
  ASSERT_NE(stm, nullptr);
  // The title table holds the titles of both versions, whichever one was prepared.
  EXPECT_EQ(stm->RecordCount(), 2);
  EXPECT_EQ(stm->GetRecord(1)->GetValue(2), u"B");
  // The version number is kept in a field of its own, as the base structure has lost the version
  // field.
  EXPECT_EQ(stm->GetRecord(1)->GetValue(TSClass_StavixObject::TTABS_GetWELLVersionFld()), u"2");
  EXPECT_EQ(Values(o->TTABS_GetDetailTab(6, 2), 4), std::set<String>{u"two/2"});

  // an edited base table goes back into its version rows only
  TSClass_Record* added = cat->AppendRecord();
  // The id 99 matches no position in the version table, so the row has to be added there as a new
  // one.
  added->RecordID = 99;
  added->SetRecordState(TRecordState::trst_update);
  added->SetValue(4, u"two/new");
  o->TTABS_UpdateDataFromTempVersion(2, 6);
  TSClass_Table* version = o->TABLES_FindTable(u"MWCAT");
  std::set<String> v1, v2;
  // Sorts the rows by their version field, to show that version 1 is untouched and the new row was
  // given version 2.
  for (int i = 0; i < version->RecordCount(); ++i)
    (version->GetRecord(i)->GetValue(2) == u"1" ? v1 : v2).insert(version->GetRecord(i)->GetValue(5));
  EXPECT_EQ(v1, std::set<String>{u"one/1"});
  EXPECT_EQ(v2, (std::set<String>{u"two/2", u"two/1", u"two/new"}));

  // the filter table of the register copy loses its version field
  auto reg = o->WELL_CreateFILREGTable(*version);
  EXPECT_EQ(reg->GetRecord(0)->GetValue(4), u"one/1");
  // Field 2 held the version 1 in the source; after the removal the empty field behind it has
  // moved there.
  EXPECT_EQ(reg->GetRecord(0)->GetValue(2), u"");
}

// Saving takes the current tables out of reach without destroying them, so another version can be
// loaded and the first put back.
TEST_F(WellVersions, SaveAndRestoreTheCurrentVersion) {
  o->WELL_PrepareVersionByName(u"A");
  TSClass_Table* cat = o->TABLES_FindTable(u"MCAT");
  TSClass_Tables* categories = o->CategorieTables[0].get();
  ASSERT_NE(categories, nullptr);
  // Counted before saving and compared at the end, so that tables loaded for version B may not
  // stay behind.
  const int tables = o->DataTables()->Count();
  o->WELL_SaveCurentVersion();
  EXPECT_EQ(o->TABLES_FindTable(u"MCAT"), nullptr);
  EXPECT_EQ(o->TABLES_FindTable(u"$%ABST"), nullptr);
  EXPECT_EQ(o->CategorieTables[0], nullptr);
  o->WELL_PrepareVersionByName(u"B");
  EXPECT_EQ(Values(o->TABLES_FindTable(u"MCAT"), 4), (std::set<String>{u"two/2", u"two/1"}));
  o->WELL_RestoreCurentVersion();
  // The same object must come back and not a copy loaded again, hence the comparison of pointers
  // here and for the category set.
  EXPECT_EQ(o->TABLES_FindTable(u"MCAT"), cat);
  EXPECT_EQ(Values(cat, 4), std::set<String>{u"one/1"});
  EXPECT_EQ(o->CategorieTables[0].get(), categories);
  EXPECT_EQ(o->CategorieTables[4], nullptr);
  EXPECT_EQ(o->CategorieTables[5], nullptr);
  EXPECT_EQ(o->DataTables()->Count(), tables);
}

}  // namespace
}  // namespace stavix
