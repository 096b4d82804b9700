/*
 * Exercises a table with its records, field definitions and description: change tracking, free
 * ids, selection, sorting, import and export of rows, restructuring and value conversion. The
 * fixture gives most tests an empty seven-field table, and they add records by id with values
 * addressed by column number. Change tracking needs RecordIDs_Create first, as later deletions,
 * insertions and edits are measured against the ids it took. Much behaviour depends on the table
 * kind set in the description, so several tests change the kind and repeat the same call. Expected
 * results often rest on record order, which sorting, insertion and deletion change.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/TSE_ViewHandlers.h"
#include "core/TS_StringList.h"
#include "model/ModelClasses.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "model/TS_Table.h"

using namespace stavix;

namespace {

// Column numbers in the tests follow the order of the AddField calls in SetUp: 0 LOCID, 1 RECID, 2
// KEY, 3 NUM, 4 DAT, 5 GRP, 6 ID. Inserting a field there shifts the numbers used throughout.
class TableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AddModelClasses();
    table = TS_Stavix::CreateRoot<TSClass_Table>();
    table->TableStructure()->Description()->SetTab_Desc(u"TAB");
    table->FieldDefs()->AddField(u"LOCID", u"N", 4, 0);
    table->FieldDefs()->AddField(u"RECID", u"N", 4, 0);
    table->FieldDefs()->AddField(u"KEY", u"C", 10, 0);
    table->FieldDefs()->AddField(u"NUM", u"N", 10, 2);
    table->FieldDefs()->AddField(u"DAT", u"D", 10, 0);
    table->FieldDefs()->AddField(u"GRP", u"C", 10, 0);
    table->FieldDefs()->AddField(u"ID", u"C", 10, 0);
  }
  TSClass_Record* Add(int32_t id, std::initializer_list<std::pair<int, const char16_t*>> values) {
    TSClass_Record* r = table->TableData()->AppendRecord(id, false);
    for (auto [i, v] : values) r->SetValue(i, v);
    return r;
  }
  // Reads one column in the current record order, which lets a single comparison check both
  // content and sorting.
  std::vector<String> Column(int f) {
    std::vector<String> v;
    for (int i = 0; i < table->RecordCount(); ++i) v.push_back(table->GetRecord(i)->GetValue(f));
    return v;
  }
  StavixPtr<TSClass_Table> table;
};

// A table shows its records as tree nodes by its kind; its field
// definitions show no nodes of their own.
TEST_F(TableTest, TreeNodesFollowTheTableKind) {
  // the views outlive the table, whose objects keep their handler
  std::vector<std::unique_ptr<TSE_MemoryTreeViewHandler>> views;
  Add(1, {{2, u"a"}});
  TSClass_Record* second = Add(2, {{2, u"b"}});
  auto data = TS_Stavix::CreateRoot<TSClass_StringList>();
  // The release hands the list over to the pointer given to the record, so it has one owner. The
  // raw pointer is read back through RecordClassData.
  second->SetRecordClassData(StavixPtr<TS_Stavix>(data.release()));
  struct Case {
    uint16_t kind;
    std::vector<TS_Stavix*> nodes;
  };
  // Kind 2 shows the records themselves, while kinds 10 and 18 show the class data attached to
  // them. The first record has no class data, so those kinds give one node, not two.
  const Case cases[] = {{2, {table->GetRecord(0), second}}, {1, {}}, {11, {}}, {36, {}},
                        {10, {second->RecordClassData()}}, {18, {second->RecordClassData()}}};
  for (const Case& c : cases) {
    table->TableStructure()->Description()->SetTab_Type(c.kind);
    // Each kind gets a fresh view, so nodes of an earlier case cannot mix in. Holding views by
    // pointer keeps their addresses fixed while the vector grows.
    TSE_MemoryTreeViewHandler& view = *views.emplace_back(std::make_unique<TSE_MemoryTreeViewHandler>());
    table->TreeViewUI_AddRootClassTree(&view);
    ASSERT_EQ(view.Root.Children.size(), 1u);
    std::vector<TS_Stavix*> nodes;
    for (const auto& n : view.Root.Children[0]->Children) nodes.push_back(n->Data);
    EXPECT_EQ(nodes, c.nodes) << c.kind;
  }
  TSE_MemoryTreeViewHandler& view = *views.emplace_back(std::make_unique<TSE_MemoryTreeViewHandler>());
  table->FieldDefs()->TreeViewUI_AddRootClassTree(&view);
  ASSERT_EQ(view.Root.Children.size(), 1u);
  EXPECT_TRUE(view.Root.Children[0]->Children.empty());
  // The fixture's table would otherwise be destroyed after the local views, so it is released here
  // while its handlers still exist.
  table.reset();
}

TEST_F(TableTest, DuplicateIdsRenumberedAndFlagged) {
  Add(1, {});
  Add(2, {});
  Add(2, {});
  TSClass_TableData* d = table->TableData();
  // With ids 1, 2, 2 the tracking finds a duplicate, renumbers the records 1, 2, 3 and leaves its
  // id list empty, with the flag telling why.
  d->RecordIDs_Create();
  EXPECT_TRUE(d->DuplRecIDsLoaded);
  EXPECT_TRUE(d->RecordIDs.empty());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(table->GetRecord(i)->RecordID, i + 1);
}

TEST_F(TableTest, InsertedUpdatedDeletedRecognised) {
  Add(1, {});
  Add(2, {});
  Add(3, {});
  TSClass_TableData* d = table->TableData();
  // Takes the ids 1, 2, 3 as the baseline that later changes are compared with.
  d->RecordIDs_Create();
  EXPECT_FALSE(d->DuplRecIDsLoaded);
  EXPECT_FALSE(d->RecordIDs_HasDelUpdIns());
  struct Step {
    const char* what;
    std::function<void()> change;
    bool del, upd, ins;
  };
  // The steps build on each other: a flag raised by one step stays raised in the next, so their
  // order matters.
  const Step steps[] = {
      {"delete record 2", [&] { table->DeleteRecord(1); }, true, false, false},
      {"new record 4", [&] { table->TableData()->AppendRecord(4, true); }, true, false, true},
      {"edit record 1", [&] { table->GetRecord(0)->SetValueCheckUpdate(2, u"x"); }, true, true, true},
  };
  for (const Step& s : steps) {
    s.change();
    EXPECT_EQ(d->RecordIDs_HasDeletedRecords(), s.del) << s.what;
    EXPECT_EQ(d->RecordIDs_HasUpdatedRecords(), s.upd) << s.what;
    EXPECT_EQ(d->RecordIDs_HasInsertedRecords(), s.ins) << s.what;
  }
  // Ids 1, 3 and 4 are left, so index 2 is the new record. A new record counts as inserted only,
  // not also as updated.
  EXPECT_TRUE(d->RecordIDs_RecordWasInserted(*table->GetRecord(2)));
  EXPECT_FALSE(d->RecordIDs_RecordWasUpdated(*table->GetRecord(2)));
  EXPECT_TRUE(d->RecordIDs_RecordWasUpdated(*table->GetRecord(0)));
  EXPECT_TRUE(table->STATE_CalculateUpdated());
  table->STATE_ResetUpdateFlags(false, false);
  EXPECT_FALSE(d->RecordIDs_HasDelUpdIns());
  // After this call the records count as new instead of changed, although the reset above had just
  // cleared all differences.
  table->STATE_SetFullUpdateFlags();
  EXPECT_TRUE(d->RecordIDs_HasInsertedRecords());
  EXPECT_FALSE(d->RecordIDs_HasUpdatedRecords());
}

TEST_F(TableTest, FreeRecordIdAndLayerIds) {
  TSClass_TableData* d = table->TableData();
  EXPECT_EQ(d->RecordIDs_GetFreeRecordID(), 1);
  EXPECT_EQ(d->LAYER_GetFreeLayerID(5), 0);
  Add(1, {{5, u"0"}, {6, u"0"}});
  Add(2, {{5, u"3"}, {6, u"1"}});
  Add(4, {{5, u"3"}, {6, u"4"}});
  // Record ids fill gaps: 1, 2 and 4 are taken, so 3 is free. Layer ids do not: with 0 and 3 in
  // use the next is 4, one above the highest.
  EXPECT_EQ(d->RecordIDs_GetFreeRecordID(), 3);
  EXPECT_EQ(d->LAYER_GetFreeLayerID(5), 4);
  // Counters are looked up within one layer: layer 3 holds 1 and 4, which gives 5, and the unused
  // layer 9 starts at 0.
  EXPECT_EQ(d->LAYER_GetFreeLayerCntr(3, 5, 6), 5);
  EXPECT_EQ(d->LAYER_GetFreeLayerCntr(9, 5, 6), 0);
}

// The tracked ids become the field's values; the change tracking, the other
// fields and a field index outside the structure are left alone.
TEST_F(TableTest, RecordIdsBecomeValuesOfAField) {
  Add(7, {{2, u"a"}});
  Add(3, {{1, u"99"}, {2, u"b"}});
  Add(12, {});
  TSClass_TableData* d = table->TableData();
  d->RecordIDs_Create();
  d->RecordIDs_ToValues(1);
  EXPECT_EQ(Column(1), (std::vector<String>{u"7", u"3", u"12"}));
  EXPECT_EQ(Column(2), (std::vector<String>{u"a", u"b", u""}));
  EXPECT_EQ(table->GetRecord(2)->GetValueInt(1), 12);
  EXPECT_FALSE(d->RecordIDs_HasDelUpdIns());
  EXPECT_FALSE(d->WasUpdateC);
  d->RecordIDs_ToValues(-1);
  EXPECT_EQ(Column(1), (std::vector<String>{u"7", u"3", u"12"}));
}

TEST_F(TableTest, FirstLastAddressing) {
  for (int i = 0; i < 10; ++i) Add(i + 1, {});
  struct Case {
    const char16_t* text;
    int expected;
  };
  // With ten records %LAST is index 9, so %LAST-1 gives 8. An offset that is no number counts as
  // 0. Results are not limited to existing records: %FIRST+-2 gives -2, whereas -1 here means the
  // text is no position at all.
  const Case cases[] = {{u"%LAST-1", 8}, {u"%FIRST+2", 2}, {u"%first", 0}, {u"%LAST", 9},
                        {u"%LAST-x", 9}, {u"%FIRST+x", 0}, {u"%FIRST+-2", -2}, {u"NAME='x'", -1}};
  for (const Case& c : cases)
    EXPECT_EQ(table->TableData()->CalculateFirstLastRecordIndex(c.text), c.expected) << ToUtf8(c.text);
}

TEST_F(TableTest, MakeSelectionByPosition) {
  // A position in an empty table selects nothing and raises no error.
  table->TableData()->MakeSelection(*table->FieldDefs(), u"%LAST", u"*", u"?");
  EXPECT_EQ(table->RecordCount(), 0);
  Add(1, {{2, u"a"}});
  Add(2, {{2, u"b"}});
  Add(3, {{2, u"c"}});
  table->TableData()->MakeSelection(*table->FieldDefs(), u"%LAST", u"*", u"?");
  ASSERT_EQ(table->RecordCount(), 1);
  EXPECT_EQ(table->GetRecord(0)->GetValue(2), u"c");
  // A condition without an evaluator is an error and keeps the records.
  EXPECT_THROW(table->TableData()->MakeSelection(*table->FieldDefs(), u"KEY='c'", u"*", u"?"), EStavixError);
  EXPECT_EQ(table->RecordCount(), 1);
}

TEST_F(TableTest, ColumnMappingFromDataTables) {
  TSDO_DF_DataRecords rows;
  for (int i = 0; i < 2; ++i) {
    TSDO_DF_DataRecord* r = rows.Add();
    r->RecID = 10 + i;
    r->SetStringValue(2, i ? u"b" : u"a");
    r->SetStringValue(3, u"1.5");
  }
  table->TableData()->AssignDataFromSDO(rows, false);
  ASSERT_EQ(table->RecordCount(), 2);
  EXPECT_EQ(table->GetRecord(1)->RecordID, 11);
  // Copying starts at source column 3 and shifts by one, so "1.5" lands in field 4 and column 2 is
  // left out. The last argument appends to the two records already loaded.
  table->TableData()->AssignDataFromSDOOffset(rows, 3, 1, true);
  ASSERT_EQ(table->RecordCount(), 4);
  EXPECT_EQ(table->GetRecord(2)->GetValue(4), u"1.5");
  EXPECT_EQ(table->GetRecord(2)->ValueCount(), 1);
  TSDO_DF_DataRecords out;
  table->TableData()->AssignDataToSDO(out);
  ASSERT_EQ(out.Count(), 4);
  // Record ids are not carried out: the first record came in with id 10 and leaves with 0.
  EXPECT_EQ(out[0]->RecID, 0);

  // Short model: sample id in column 2, parameters from column 6 on at field + 2.
  auto samples = TS_Stavix::CreateRoot<TSClass_Table>();
  samples->TableData()->AppendRecord();
  samples->TableData()->AppendRecord();
  TStavixSortedIDIndexCollection smp;
  // The index maps a sample id to a record position: 501 to record 0 and 502 to record 1.
  smp.Insert(new TStavixIDIndexItem(501, 0));
  smp.Insert(new TStavixIDIndexItem(502, 1));
  TSDO_DF_DataRecords sdm;
  TSDO_DF_DataRecord* row = sdm.Add();
  row->SetIntValue(2, 502);
  // Column 5 lies before the first parameter column and is skipped, while column 6 goes to field
  // 8. The value count of 1 below proves both.
  row->SetStringValue(5, u"skip");
  row->SetStringValue(6, u"7.1");
  row = sdm.Add();
  // Sample 999 is not in the index, so its whole row is dropped.
  row->SetIntValue(2, 999);
  row->SetStringValue(6, u"lost");
  samples->TableData()->AssignDataFromSDOSDMDataTable(sdm, smp);
  EXPECT_EQ(samples->GetRecord(1)->GetValue(8), u"7.1");
  EXPECT_TRUE(samples->GetRecord(0)->IsEmpty());
  EXPECT_EQ(samples->GetRecord(1)->ValueCount(), 1);

  // Long model: one row per value, parameter id in characters 4 to 8.
  TStavixSortedIDIndexCollection params;
  // Parameter 12 maps to field 9. In "DT100012" characters 4 to 8 are "00012", which reads as 12.
  params.Insert(new TStavixIDIndexItem(12, 9));
  TMesValueExtensionItems ext;
  ext.PARAMDESCIndex = 3;
  ext.VALUEIndex = 4;
  // The last number of each item is the source column, the first picks the attribute: column 5
  // fills MesChar as text and column 6 fills MesMethod as an integer.
  ext.Items = {{2, TMesValueExtensionReadType::mvert_string, 5}, {5, TMesValueExtensionReadType::mvert_integer, 6}};
  TSDO_DF_DataRecords ldm;
  auto addRow = [&](int32_t sample, const char16_t* desc, const char16_t* value, const char16_t* a,
                    const char16_t* b) {
    TSDO_DF_DataRecord* r = ldm.Add();
    r->SetIntValue(1, sample);
    r->SetStringValue(3, desc);
    r->SetStringValue(4, value);
    r->SetStringValue(5, a);
    r->SetStringValue(6, b);
  };
  addRow(501, u"DT100012", u"3.3", u"", u"0");
  addRow(502, u"DT100012", u"4.4", u"lab", u"2");
  // Parameter 13 and, in the next row, sample 777 are not in their indexes. Both rows are ignored,
  // so two are counted as found and "9.9" does not replace "4.4".
  addRow(502, u"DT100013", u"9.9", u"", u"");
  addRow(777, u"DT100012", u"5.5", u"", u"");
  int found = -1;
  samples->TableData()->AssignDataFromSDOLDMDataTable(ldm, smp, found, true, ext, params);
  EXPECT_EQ(found, 2);
  EXPECT_EQ(samples->GetRecord(0)->GetValue(9), u"3.3");
  EXPECT_EQ(samples->GetRecord(0)->GetValueExtRead(9), nullptr);  // only "0": no attribute stored
  EXPECT_EQ(samples->GetRecord(1)->GetValue(9), u"4.4");
  TMEMClass_MesValueExtension* e = samples->GetRecord(1)->GetValueExtRead(9);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->MesChar(), u"lab");
  EXPECT_EQ(e->MesMethod(), 2);
}

TEST_F(TableTest, ObjectRecordsUpToIndex) {
  Add(1, {{2, u"old0"}});
  Add(2, {{2, u"old1"}});
  // Index 5 is missing from a table of two records, so four are added. They get the next ids and
  // the update state, and the result reports that something was created.
  EXPECT_TRUE(table->ObjectRecordNeeded(5, false, false));
  EXPECT_EQ(table->RecordCount(), 6);
  EXPECT_EQ(table->GetRecord(5)->RecordState(), TRecordState::trst_update);
  EXPECT_EQ(table->GetRecord(2)->RecordID, 3);
  EXPECT_FALSE(table->ObjectRecordNeeded(1, false, false));
  EXPECT_FALSE(table->ObjectRecordNeeded(-1, true, false));
  // With the second argument set, an empty record is inserted at index 1 even though that index
  // exists, and "old1" moves on to index 2. A negative index does nothing.
  EXPECT_TRUE(table->ObjectRecordNeeded(1, true, false));
  EXPECT_EQ(table->RecordCount(), 7);
  EXPECT_EQ(table->GetRecord(2)->GetValue(2), u"old1");
  EXPECT_TRUE(table->GetRecord(1)->IsEmpty());
}

TEST_F(TableTest, SortingTiesAndDirections) {
  Add(1, {{2, u"A"}, {3, u"1"}});
  Add(2, {{2, u"B"}, {3, u"1"}});
  Add(3, {{2, u"C"}, {3, u"1"}});
  // Equal values do not keep their order: an ascending sort turns ties round each time, A B C to C
  // B A and back, while the descending sort below leaves them as they are.
  table->SortByField(3, u'N');
  EXPECT_EQ(Column(2), (std::vector<String>{u"C", u"B", u"A"}));
  table->SortByField(3, -1, false);
  EXPECT_EQ(Column(2), (std::vector<String>{u"A", u"B", u"C"}));
  table->SortByField(3, -1, true);
  EXPECT_EQ(Column(2), (std::vector<String>{u"A", u"B", u"C"}));
  table->GetRecord(0)->SetValue(3, u"10");
  table->GetRecord(1)->SetValue(3, u"9");
  // A decimal comma is read as a number. As plain text "10" would come before "9", so the expected
  // order also shows that values are compared as numbers.
  table->GetRecord(2)->SetValue(3, u"9,5");
  table->SortByField(3, u'N');
  EXPECT_EQ(Column(3), (std::vector<String>{u"9", u"9,5", u"10"}));
  // SortID is the position after sorting counted from 1, so index 2 holds 3.
  EXPECT_EQ(table->GetRecord(2)->SortID, 3);
  table->SortByField(3, -1, true);
  EXPECT_EQ(Column(3), (std::vector<String>{u"10", u"9,5", u"9"}));
  table->GetRecord(0)->SetValue(4, u"01.02.2020");
  table->GetRecord(1)->SetValue(4, u"01.01.2021");
  table->GetRecord(2)->SetValue(4, u"15.06.2019");
  // Compared as text these dates would come out in exactly the opposite order, so the result shows
  // that they are ordered by day.
  table->SortByField(4, 2, false);
  EXPECT_EQ(Column(4), (std::vector<String>{u"15.06.2019", u"01.02.2020", u"01.01.2021"}));
}

TEST_F(TableTest, FreeIdWithAndWithoutGaps) {
  Add(1, {{5, u"G"}, {6, u"1"}});
  Add(2, {{5, u"G"}, {6, u"2"}});
  Add(3, {{5, u"G"}, {6, u"A.4"}});
  TSClass_Record* other = Add(4, {{5, u"H"}, {6, u"3"}});
  // Group G uses 1, 2 and, from "A.4", 4. Filling gaps gives 3, and without gaps the result is the
  // highest plus one, 5.
  EXPECT_EQ(table->GetFreeID(u"GRP", u"G", u"ID", nullptr, true), 3);
  EXPECT_EQ(table->GetFreeID(u"GRP", u"G", u"ID", nullptr, false), 5);
  // The record passed in is left out of the search, so group H appears empty and numbering starts
  // at 1. An unknown field also gives 1.
  EXPECT_EQ(table->GetFreeID(u"GRP", u"H", u"ID", other, false), 1);
  EXPECT_EQ(table->GetFreeID(u"MISSING", u"G", u"ID", nullptr, false), 1);
}

TEST_F(TableTest, MinMaxReadsEveryRecord) {
  Add(1, {{3, u"5"}});
  Add(2, {{3, u"-2"}});
  Add(3, {{3, u""}});
  Add(4, {{3, u"9"}});
  Add(5, {{3, u"3"}});
  // The start values lie outside the data on both sides, so both results must come from records.
  // The empty value in record 3 affects neither.
  double mn = 1e9, mx = -1e9;
  table->TableData()->GetMinMaxValue(3, mn, mx);
  EXPECT_EQ(mn, -2);
  EXPECT_EQ(mx, 9);
}

TEST_F(TableTest, FilterSearchAndContentLists) {
  Add(1, {{2, u"a"}});
  Add(2, {{2, u" a"}});
  Add(3, {{2, u"b"}});
  std::vector<String> list;
  // Trimming happens before duplicates are removed, so "a" and " a" become one entry. The result
  // is the length of the list.
  EXPECT_EQ(table->TableData()->GetFieldContentList(2, list, -1, -1, TFCLOpt(tfclo_distinct) | TFCLOpt(tfclo_trim)),
            2);
  EXPECT_EQ(list, (std::vector<String>{u"a", u"b"}));
  EXPECT_EQ(table->FindRecordByString(u"b", u"KEY")->RecordID, 3);
  // The two searches differ in case: the first matches "B" with "b", the second wants the exact
  // text and returns -1.
  EXPECT_EQ(table->TableData()->FindRecordIndexBySameFieldValue(2, u"B"), 2);
  EXPECT_EQ(table->TableData()->FindRecordIndexByFieldValue(2, u"B"), -1);
  // Case is ignored here but blanks are not, so "a" goes and " a" stays.
  table->TableData()->DeleteRecordsByFieldValue(2, u"A");
  EXPECT_EQ(table->RecordCount(), 2);
  auto sel = TS_Stavix::CreateRoot<TSClass_Table>();
  sel->TableData()->AppendRecord()->SetValue(0, u"b");
  // Easy to misread: records whose column 2 occurs in column 0 of the other table are kept, and
  // the rest are removed.
  table->TableData()->RemoveRecordsByContent(*sel->TableData(), 2, 0);
  ASSERT_EQ(table->RecordCount(), 1);
  EXPECT_EQ(table->GetRecord(0)->GetValue(2), u"b");
}

TEST_F(TableTest, RestructureByName) {
  Add(1, {{2, u"k"}, {3, u"1.5"}, {5, u"g"}});
  auto other = TS_Stavix::CreateRoot<TSClass_Table>();
  other->FieldDefs()->AddField(u"NUM", u"N", 10, 2);
  other->FieldDefs()->AddField(u"KEY", u"C", 10, 0);
  // Values follow the field names, not the positions: NUM moves from column 3 to 0 and KEY from 2
  // to 1. KEY and NUM alone exist in the target, so the value of GRP is dropped.
  other->AppendTableByStructure(*table);
  ASSERT_EQ(other->RecordCount(), 1);
  EXPECT_EQ(other->GetRecord(0)->GetValue(0), u"1.5");
  EXPECT_EQ(other->GetRecord(0)->GetValue(1), u"k");
  EXPECT_EQ(other->GetRecord(0)->ValueCount(), 2);
  // Both indexes refer to the layout before the call and need no order. Values move along with
  // their definitions: GRP goes from 5 to 3, as two lower fields disappear, and KEY from 2 to 1.
  table->RemoveFields({3, 0});
  EXPECT_EQ(table->FieldDefs()->Count(), 5);
  EXPECT_EQ(table->FieldDefs()->FindFieldIndex(u"GRP"), 3);
  EXPECT_EQ(table->GetRecord(0)->GetValue(3), u"g");
  EXPECT_EQ(table->GetRecord(0)->GetValue(1), u"k");
}

TEST_F(TableTest, LayerRecordsOfDepthNumberedTable) {
  auto t = TS_Stavix::CreateRoot<TSClass_Table>();
  t->TableStructure()->Description()->SetTab_Type(2);
  // Kind and flag are set before the layer fields are asked for, as they describe how the table
  // numbers its depths.
  t->TableStructure()->Description()->SetFlag(8, true);
  for (const char16_t* n : {u"LOCID", u"RECID", u"LAYERID", u"LAYERCNT", u"DEPTHTO", u"TEXT"})
    t->FieldDefs()->AddField(n, u"N", 8, 2);
  int idFld = t->TableStructure()->GetDepthLayerIDFld();
  int cntFld = t->TableStructure()->GetDepthLayerCntFld();
  ASSERT_GE(idFld, 0);
  ASSERT_GE(cntFld, 0);
  // Counter 0 marks the main record of a layer and higher counters its sub-records, so layer 1 has
  // two of them and layer 2 none.
  for (auto [layer, cnt] : {std::pair{1, 0}, {1, 1}, {1, 2}, {2, 0}}) {
    TSClass_Record* r = t->AppendRecord();
    r->SetValueInt(idFld, layer);
    r->SetValueInt(cntFld, cnt);
  }
  // With -1 the layers are counted; with a layer id, only that layer's sub-records, without the
  // main one.
  EXPECT_EQ(t->GetTypeDependedRecordCount(-1), 2);
  EXPECT_EQ(t->GetTypeDependedRecordCount(1), 2);
  int32_t layerID;
  int mainDS, subDS;
  // The record at index 2 is layer 1 with counter 2. Positions count from 0, which makes it main
  // 0, sub 1.
  EXPECT_TRUE(t->FindLayerRecord(2, idFld, cntFld, layerID, mainDS, subDS));
  EXPECT_EQ(mainDS, 0);
  EXPECT_EQ(subDS, 1);
  // Without a layer id a new layer is opened, 3 after 1 and 2, with counter 0. Given layer 1, the
  // call below adds a sub-record with the next counter, 3.
  TSClass_Record* fresh = t->CreateLayerRecord(-1, false, -1);
  EXPECT_EQ(fresh->GetValueInt(idFld), 3);
  EXPECT_EQ(fresh->GetValueInt(cntFld), 0);
  TSClass_Record* sub = t->CreateLayerRecord(-1, false, 1);
  EXPECT_EQ(sub->GetValueInt(cntFld), 3);
}

TEST_F(TableTest, TablesFindByDescriptor) {
  auto tables = TS_Stavix::CreateRoot<TSClass_Tables>();
  auto* t = static_cast<TSClass_Table*>(tables->AddClassToCollection(TSClass_Table::StaticClassInfo()));
  t->TableStructure()->Description()->SetTab_Desc(u"LOCHEAD");
  EXPECT_EQ(tables->FindTableByDescriptor(u"lochead"), t);
  // No display name was set, so the table is found by its descriptor.
  EXPECT_EQ(tables->FindTableByDisplayName(u"LOCHEAD"), t);
  tables->DeleteTableByDescriptor(u"LocHead");
  EXPECT_EQ(tables->Count(), 0);
}

TEST_F(TableTest, ChangeINVID) {
  auto t = TS_Stavix::CreateRoot<TSClass_Table>();
  t->FieldDefs()->AddField(u"INVID", u"C", 16, 0);
  t->AppendRecord()->SetValue(0, u"PRJ0010012S00003");
  // The first six characters become the new project part and the next four the number padded with
  // zeros, 0012 to 0007. The tail S00003 stays.
  t->ChangeINVID(u"PRJ002", 7);
  EXPECT_EQ(t->GetRecord(0)->GetValue(0), u"PRJ0020007S00003");
}

// Serial date-times become day.month.year hours:minutes; a time stamp moves
// from a date and a time field into one field and back.
TEST_F(TableTest, DateTimeValuesAndTimeStampFields) {
  Add(1, {{3, u"45000.5"}, {4, u"15.03.2023"}, {5, u"12:30"}});
  Add(2, {{3, u"0"}});
  // The whole part counts days and the fraction is the time of day, so .5 gives 12:00. A value of
  // 0 becomes empty, not a date.
  table->TableData()->TransformFieldValues(3, TValueTransformType::vtt_RealToDateTime);
  EXPECT_EQ(Column(3), (std::vector<String>{u"15.03.2023 12:00", u""}));
  table->TableData()->CheckTransformMeasurementTimeStamp(false, true);
  EXPECT_EQ(Column(4), (std::vector<String>{u"15.03.2023 12:30:00", u""}));
  EXPECT_EQ(Column(5), (std::vector<String>{u"", u""}));
  // Joining added seconds, but splitting writes hours and minutes only. The record without a date
  // stays empty both ways.
  table->TableData()->CheckTransformMeasurementTimeStamp(true, false);
  EXPECT_EQ(Column(4), (std::vector<String>{u"15.03.2023", u""}));
  EXPECT_EQ(Column(5), (std::vector<String>{u"12:30", u""}));
}

// Filter and sample tables keep the records of listed inventory ids, a head
// table all or none; a table without an INVID field keeps its records.
TEST_F(TableTest, RecordsNotInTheInventoryList) {
  auto t = TS_Stavix::CreateRoot<TSClass_Table>();
  t->FieldDefs()->AddField(u"INVID", u"C", 16, 0);
  // Refills the table for each kind, because the calls below remove records from it.
  auto fill = [&](uint16_t kind) {
    t->TableData()->ClearRecords();
    t->TableStructure()->Description()->SetTab_Type(kind);
    t->AppendRecord()->SetValue(0, u"A");
    t->AppendRecord()->SetValue(0, u"B");
  };
  const std::vector<String> list{u"A", u"X"};
  fill(8);
  t->RemoveRecordsNotInINVIDList(&list, u"");
  ASSERT_EQ(t->RecordCount(), 1);
  EXPECT_EQ(t->GetRecord(0)->GetValue(0), u"A");
  fill(2);
  // For kind 2 neither the list nor the third argument has any effect: B is not listed and Y is
  // not either, yet both records stay.
  t->RemoveRecordsNotInINVIDList(&list, u"Y");
  EXPECT_EQ(t->RecordCount(), 2);
  fill(1);
  // A head table is judged by the third argument alone: X is listed, so B stays although it is
  // not. Y is not listed, so everything goes.
  t->RemoveRecordsNotInINVIDList(&list, u"X");
  EXPECT_EQ(t->RecordCount(), 2);
  t->RemoveRecordsNotInINVIDList(&list, u"Y");
  EXPECT_EQ(t->RecordCount(), 0);
  fill(9);
  // A null list means no filtering, not an empty selection.
  t->RemoveRecordsNotInINVIDList(nullptr, u"");
  EXPECT_EQ(t->RecordCount(), 2);
  t->FieldDefs()->Field(0)->SetField_Name(u"OTHER");
  t->RemoveRecordsNotInINVIDList(&list, u"");
  EXPECT_EQ(t->RecordCount(), 2);
}

// A data-sequence text: one record per non-empty line, numbered by line,
// at most two tab parts kept as they stand.
TEST(TableDataSequence, OneRecordPerLineNumberedByLine) {
  AddModelClasses();
  auto t = TS_Stavix::CreateRoot<TSClass_Table>();
  for (const char16_t* f : {u"PRJ_ID", u"LOCID", u"SNDID", u"DEPTH", u"VALUE", u"EXTRA"})
    t->FieldDefs()->AddField(f, u"C", 20, 0);
  t->AddDataSequenceBlobString(7, String());
  EXPECT_EQ(t->RecordCount(), 0);
  // The carriage return is cut off and the empty second line makes no record but uses up its
  // number, so the ids are 1, 3, 4, 5. Blanks stay, the third part "y" is dropped, and the final
  // line break adds nothing.
  t->AddDataSequenceBlobString(7, u"1.0\t5\r\n\n 2.0 \t\n3.0\tx\ty\n4.0\n");
  std::vector<std::string> rows;
  for (int i = 0; i < t->RecordCount(); ++i) {
    const TSClass_Record& r = *t->GetRecord(i);
    // Field 2 repeats the number passed in, fields 3 and 4 take the two parts, and field 5 is read
    // to show that nothing spills into it.
    rows.push_back(std::to_string(r.RecordID) + "|" + ToUtf8(r.GetValue(2)) + "|" + ToUtf8(r.GetValue(3)) + "|" +
                   ToUtf8(r.GetValue(4)) + "|" + ToUtf8(r.GetValue(5)));
  }
  EXPECT_EQ(rows, (std::vector<std::string>{"1|7|1.0|5|", "3|7| 2.0 ||", "4|7|3.0|x|", "5|7|4.0||"}));
}

}  // namespace
