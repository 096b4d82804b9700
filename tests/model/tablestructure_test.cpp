/*
 * Checks what a table structure derives from its kind number, flags and description text, how it
 * formats field data, and how it builds INSERT and UPDATE commands. Small structures are built in
 * memory and mostly compared with rows of a case table. The command tests first check SQL text and
 * parameter numbers, then send such commands to a temporary SQLite file and read the rows back.
 * The last test looks at what a copied structure holds.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "core/StavixMessages.h"
#include "database/SDO_CORE.h"
#include "model/ModelClasses.h"
#include "model/TS_Table.h"
#include "model/TS_TableStructure.h"

using namespace stavix;

namespace {

class TableStructureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AddModelClasses();
    SetUserLanguageValue(TResourceLanguage::sstr_english);
  }
  // Each name becomes a numeric field in list order, so its position is the field index the tests
  // expect: in LOCID, RECID, DEPTH the depth is field 2. The caller owns the result; a raw pointer
  // taken from it lives no longer.
  StavixPtr<TSClass_TableStructure> Make(int kind, bool depthNumb, std::initializer_list<const char16_t*> names,
                                         const String& desc = u"TAB") {
    auto s = TS_Stavix::CreateRoot<TSClass_TableStructure>();
    s->Description()->SetTab_Type(uint16_t(kind));
    s->Description()->SetTab_Desc(desc);
    s->Description()->SetFlag(8, depthNumb);
    for (const char16_t* n : names) s->FieldDefs()->AddField(n, u"N", 8, 2);
    s->FieldDefs()->RenumberFieldCnt();
    return s;
  }
};

TEST_F(TableStructureTest, DescriptionFlagsAndInvestigationType) {
  auto d = TS_Stavix::CreateRoot<TSClass_TableDescription>();
  EXPECT_TRUE(d->AllowEdit());
  EXPECT_FALSE(d->UnVisible());
  EXPECT_TRUE(d->AllowInsertRecord());
  EXPECT_TRUE(d->AllowDeleteRecord());
  EXPECT_FALSE(d->IsDepthNumb());
  d->SetAllowInsertRecord(false);
  // The right to insert is stored inverted: a set bit 7 (value 128) forbids it. Options of 0
  // therefore allow inserting, and allowing it again brings the value back to 0.
  EXPECT_EQ(d->Tab_Opt(), 1u << 7);
  d->SetAllowInsertRecord(true);
  EXPECT_EQ(d->Tab_Opt(), 0u);
  struct Inv {
    const char16_t* code;
    const char16_t* desc;
    const char16_t* corrected;
  } inv[] = {{u"LF", u"???", u"LF?"}, {u"LFW1", u"LFW", u"LFW1"}, {u"L", u"???", u"L??"}, {u"LFW", u"LFW", u"LFW"}};
  for (const Inv& c : inv) {
    d->SetTab_InvestigationType(c.code);
    EXPECT_EQ(d->GetInvTypeDesc(), c.desc);
    d->CorrectInvType();
    EXPECT_EQ(d->Tab_InvestigationType(), c.corrected);
  }
  // 11 and 34 lie next to the accepted kinds 10 and 33, so a range check in place of single
  // numbers would fail here.
  for (int k : {1, 10, 33, 11, 34}) {
    d->SetTab_Type(uint16_t(k));
    EXPECT_EQ(d->CanHaveUnits(), k == 1 || k == 10 || k == 33) << k;
  }
  d->SetTab_Type(8);
  EXPECT_EQ(d->GetInvTypeRegType(), TMesPointRegType::mprt_FilReg);
  d->SetTab_Desc(u"LOCHEAD");
  d->SetDisplayNameCLDefault(u"Head");
  EXPECT_EQ(d->DisplayNameDesc(), u"Head [LOCHEAD]");
}

TEST_F(TableStructureTest, DepthAndLayerFieldsByKind) {
  // An index of -1 means that there is no such field. The structures below have three fields but
  // the expected indexes reach 6, so the answers follow from kind, flag and description rather
  // than from a search of the list. With depthNumb, kind 2 has layer id and count at 2 and 3 and
  // its depth-to moves from 2 to 5. Kind 16 has a depth field for the description ongrundw but not
  // for T.
  struct Case {
    int kind;
    bool depthNumb;
    const char16_t* desc;
    int from, to, layerId, layerCnt;
  } cases[] = {
      {2, false, u"T", -1, 2, -1, -1}, {2, true, u"T", 4, 5, 2, 3},   {40, true, u"T", 4, 5, -1, -1},
      {19, false, u"T", -1, 3, -1, -1}, {19, true, u"T", 5, 6, 3, 4}, {4, false, u"T", 2, 3, -1, -1},
      {15, true, u"T", 2, 3, -1, -1},  {5, false, u"T", 3, 4, -1, -1}, {9, false, u"T", 3, 4, -1, -1},
      {6, false, u"T", 5, 6, -1, -1},  {11, false, u"T", -1, 3, -1, -1}, {16, false, u"ongrundw", -1, 3, -1, -1},
      {16, false, u"T", -1, -1, -1, -1}, {1, false, u"T", -1, -1, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    auto s = Make(c.kind, c.depthNumb, {u"LOCID", u"RECID", u"DEPTH"}, c.desc);
    EXPECT_EQ(s->GetDepthFromFldNr(), c.from);
    EXPECT_EQ(s->GetDepthToFldNr(), c.to);
    EXPECT_EQ(s->GetDepthLayerIDFld(), c.layerId);
    EXPECT_EQ(s->GetDepthLayerCntFld(), c.layerCnt);
  }
  auto plot = Make(1, false, {u"A", u"PLOTLAYER"}, u"g1srclas");
  EXPECT_EQ(plot->GetPlotLayerFld(), 1);
  EXPECT_EQ(Make(1, false, {u"PLOTLAYER"})->GetPlotLayerFld(), -1);
  // The result is a number with three outcomes, not a yes or no: used as a condition, the -1 of
  // kind 2 would count as true.
  EXPECT_EQ(Make(6, false, {})->ShouldCreateINVID(), 2);
  EXPECT_EQ(Make(1, false, {})->ShouldCreateINVID(), 0);
  EXPECT_EQ(Make(2, false, {})->ShouldCreateINVID(), -1);
}

TEST_F(TableStructureTest, SEPColumns) {
  auto k2 = Make(2, false, {});
  auto k19 = Make(19, true, {});
  auto k19n = Make(19, false, {});
  // The same ten columns start at position 3 in k2, 4 in k19n and 8 in k19. Counted from that
  // start, offset 0 gives 1, offset 5 gives 2 and offset 9 gives 9. The raw pointers borrow from
  // the three owners above.
  struct Case {
    TSClass_TableStructure* s;
    int pos, col;
  } cases[] = {{k2.get(), 3, 1},   {k2.get(), 7, 5},   {k2.get(), 8, 2},   {k2.get(), 9, 6},  {k2.get(), 12, 9},
               {k2.get(), 13, 2},  {k19.get(), 8, 1},  {k19.get(), 17, 9}, {k19.get(), 13, 2}, {k19n.get(), 4, 1},
               {k19n.get(), 13, 9}, {k19n.get(), 9, 2}};
  for (const Case& c : cases) EXPECT_EQ(c.s->GetSEPDefWB(c.pos), c.col) << c.pos;
  EXPECT_FALSE(k2->IsSEPCompatible(-1));
  k2->Description()->SetFlag(1, true);
  EXPECT_TRUE(k2->IsSEPCompatible(-1));
  EXPECT_TRUE(k2->IsSEPCompatible(12));
  EXPECT_FALSE(k2->IsSEPCompatible(13));
  EXPECT_EQ(k2->CalcBreakProz(0), 60);
  EXPECT_TRUE(Make(1, false, {}, u"G1GRWAER")->HasTableOption(4));
  EXPECT_EQ(TSClass_TableStructure::GetTabTypeAsString(33),
            u"Dokumentbeschreibung Stammdaten -  Objektart (nur Objektarttyp Dokumente)");
}

TEST_F(TableStructureTest, FormatFieldData) {
  auto s = Make(1, false, {});
  auto* f = s->FieldDefs();
  f->AddField(u"VAL", u"N", 8, 2, 0, 0, u"V", u"", u"", u"", u"8.2", u"");
  // NEG differs from VAL in option bit 12, which keeps the minus sign: -3 becomes -3.00 here,
  // while VAL drops the sign and gives 3 * 2 = 6.00 with the format (2).
  f->AddField(u"NEG", u"N", 8, 2, 0, 1u << 12, u"N", u"", u"", u"", u"8.2", u"");
  f->AddField(u"TXT", u"C", 20, 0, u"T");
  f->AddField(u"COD", u"C", 20, 0, 0, 0, u"C", u"DIC", u"", u"", u"", u"");
  f->AddField(u"DAT", u"D", 8, 0, u"D");
  const TSVO_TransOpts none = 0, raw = TransOpt(to_WithOutReformat), quote = TransOpt(to_StringInApostroph);
  // A number in brackets is a factor: <0.02 with (0.5) gives 0.02 * 0.5 = 0.01, without the
  // less-than sign. Empty data stays empty instead of becoming 0.00, and an unknown field returns
  // its data unchanged. The text field is rounded by a numeric format, 1.234 to 1.2. The date
  // result 43862 counts the days from 30 December 1899.
  struct Case {
    const char16_t* field;
    const char16_t* data;
    const char16_t* format;
    TSVO_TransOpts opts;
    const char16_t* expected;
  } cases[] = {
      {u"VAL", u"<0.02", u"(0.5)", none, u"0.01"},
      {u"VAL", u"-3", u"(2)", none, u"6.00"},
      {u"NEG", u"-3", u"", none, u"-3.00"},
      {u"VAL", u"1.5", u"", none, u"1.50"},
      {u"VAL", u"1.5", u"", raw, u"1.5"},
      {u"VAL", u"1.50", u"CUTDEC", none, u"1.5"},
      {u"VAL", u"1.5", u"DS,", none, u"1,50"},
      {u"VAL", u"", u"", none, u""},
      {u"MISSING", u"1.5", u"", none, u"1.5"},
      {u"TXT", u"1.234", u"5.1", none, u"1.2"},
      {u"TXT", u"abc", u"", quote | raw, u"'abc'"},
      {u"COD", u"A,B;C", u"C", raw, u"A, B; C"},
      {u"COD", u"(A)-B", u"K(-)", none, u"AB"},
      {u"DAT", u"01.02.2020", u"", raw, u"01.02.2020"},
      {u"DAT", u"01.02.2020", u"", TransOpt(to_DateToFloat), u"43862"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.field) + " " + ToUtf8(c.data) + " " + ToUtf8(c.format));
    EXPECT_EQ(s->FormatFieldData(c.field, c.data, c.format, 0, 0, c.opts), c.expected);
  }
}

TEST_F(TableStructureTest, LocationCommandsNumberParametersByFieldPosition) {
  auto s = Make(1, false, {u"LOCID", u"RECID", u"A", u"B", u"C"});
  // The last argument is the highest field index written, so C at index 4 is left out. LOCID and
  // RECID are not set: RECID goes into the WHERE clause as parameter 1, after the given condition.
  auto upd = s->LOCATION_CreateUpdateCmd(u"T", u"LOCID = 17", 3);
  EXPECT_EQ(upd->SQLCmd.SQLCmd, u"UPDATE T SET \r\nA = :P2,\r\nB = :P3\r\n WHERE LOCID = 17 AND (RECID = :P1)\r\n");
  ASSERT_EQ(upd->TabDef.Count(), 5);  // the whole field list: parameter n is field n
  EXPECT_EQ(upd->TabDef[3]->FldName, u"B");

  // the location id and the project id are bound from the parameters past the field list
  auto ins = s->LOCATION_CreateInsertCmd(u"T", u"PRJ001", false, 17, 99);
  EXPECT_EQ(ins->SQLCmd.SQLCmd,
            u"INSERT INTO T (\r\nLOCID,\r\nRECID,\r\nA,\r\nB,\r\nC)\r\n VALUES (\r\n:P5,\r\n:P1,\r\n:P2,\r\n:P3,\r\n:P4)\r\n");
  EXPECT_EQ(ins->PrjIDParam(), -1);
  ASSERT_EQ(ins->TabDef.Count(), 6);
  EXPECT_EQ(ins->TabDef[5]->FldName, u"LOCID");
  // The highest index 1 stops at RECID, yet the extra parameters keep their places behind all five
  // fields: location id 5, project id 6. Their numbers do not follow the column order, in which
  // PRJ_ID comes first.
  auto one = s->LOCATION_CreateInsertCmd(u"OWN.T", u"PRJ001", true, 17, 1);
  EXPECT_EQ(one->SQLCmd.SQLCmd, u"INSERT INTO OWN.T (\r\nPRJ_ID,\r\nLOCID,\r\nRECID)\r\n VALUES (\r\n:P6,\r\n:P5,\r\n:P1)\r\n");
  ASSERT_EQ(one->TabDef.Count(), 7);
  EXPECT_EQ(one->TabDef[6]->FldName, u"PRJ_ID");
  TSDO_DF_DataRecord* r = one->AppendRecord();
  EXPECT_EQ(r->GetStringValue(5), u"17");
  EXPECT_EQ(r->GetStringValue(6), u"PRJ001");
}

TEST_F(TableStructureTest, LocationCommandsRefuseUnsafeNamesAndIncompleteStatements) {
  auto ok = Make(1, false, {u"LOCID", u"RECID", u"A"});
  auto badField = Make(1, false, {u"LOCID", u"RECID", u"A) VALUES (1,2,3); --"});
  auto locOnly = Make(1, false, {u"LOCID"});
  // The calls are wrapped so that they throw inside the loop and not while the array is built. The
  // limits 0 and 1 leave nothing to write: 0 covers just LOCID, whose value comes from the call,
  // and 1 adds RECID, which an update needs for its condition.
  struct Case {
    const char* what;
    std::function<void()> call;
  } cases[] = {
      {"table name with a statement", [&] { ok->LOCATION_CreateUpdateCmd(u"T; DROP TABLE X", u"1 = 1", 2); }},
      {"table name with a blank", [&] { ok->LOCATION_CreateInsertCmd(u"T X", u"P", false, 1, 2); }},
      {"field name with SQL", [&] { badField->LOCATION_CreateInsertCmd(u"T", u"P", false, 1, 2); }},
      {"field name with SQL (update)", [&] { badField->LOCATION_CreateUpdateCmd(u"T", u"1 = 1", 2); }},
      {"insert of the location id alone", [&] { locOnly->LOCATION_CreateInsertCmd(u"T", u"P", false, 1, 5); }},
      {"insert with MaxField 0", [&] { ok->LOCATION_CreateInsertCmd(u"T", u"P", false, 1, 0); }},
      {"update without a field to set", [&] { ok->LOCATION_CreateUpdateCmd(u"T", u"1 = 1", 1); }},
  };
  for (const Case& c : cases) EXPECT_THROW(c.call(), EStavixError) << c.what;
  // a field beyond MaxField is not written, so its name does not matter
  auto badLast = Make(1, false, {u"LOCID", u"RECID", u"A", u"B C"});
  EXPECT_NO_THROW(badLast->LOCATION_CreateUpdateCmd(u"T", u"1 = 1", 2));
}

TEST_F(TableStructureTest, LocationCommandsWriteThroughTheDatabase) {
  const std::string file = (std::filesystem::temp_directory_path() /
                            ("stavix_loccmd_" + std::to_string(::getpid()) + ".db")).string();
  // A leftover file could already hold the table LOCT and make CREATE TABLE fail. The empty file
  // created next is a valid start, as SQLite treats a file of zero length as an empty database.
  std::filesystem::remove(file);
  { std::ofstream(file, std::ios::binary); }
  TSDODatabase db(TSDO_DataBaseType::FDC_DataBase, u"DB1");
  db.SDO_OpenConnection(u"DriverID=SQLite;Database=" + FromUtf8(file), String(), true);
  {
    TSDO_DF_ExecuteCommandSet ddl;
    ddl.Add(u"CREATE TABLE LOCT (PRJ_ID VARCHAR(20), LOCID INTEGER, RECID INTEGER, NAME VARCHAR(40), "
            u"VAL DOUBLE, NOTE VARCHAR(40))");
    db.SDO_ExecuteCommandSet(ddl);
  }
  auto table = TS_Stavix::CreateRoot<TSClass_Table>();
  TSClass_TableStructure* s = table->TableStructure();
  s->FieldDefs()->AddField(u"LOCID", u"N", 10, 0);
  s->FieldDefs()->AddField(u"RECID", u"N", 10, 0);
  s->FieldDefs()->AddField(u"NAME", u"C", 40, 0);
  s->FieldDefs()->AddField(u"VAL", u"N", 10, 2);
  s->FieldDefs()->AddField(u"NOTE", u"C", 40, 0);
  // a project id with a quote and the rows' own LOCID of 99: neither reaches the SQL text
  const String prj = u"P'1); --";
  auto ins = s->LOCATION_CreateInsertCmd(u"LOCT", prj, true, 17, 99);
  for (int i = 1; i <= 3; ++i) {
    TSClass_Record* r = table->AppendRecord();
    r->SetValue(0, u"99");
    r->SetValue(1, IntToStr(i));
    r->SetValue(2, u"it's " + IntToStr(i));
    r->SetValue(3, IntToStr(i) + u".5");
    r->SetValue(4, u"n");
    // The values are taken over at this moment. Record 2 gets another NOTE further down, but the
    // insert still writes its old n.
    r->AddDFRecord(*ins);
  }
  // the update sets fields 2 and 3 of record 2 only; NOTE (field 4) keeps its value
  auto upd = s->LOCATION_CreateUpdateCmd(u"LOCT", u"LOCID = 17", 3);
  TSClass_Record* changed = table->GetRecord(1);
  changed->SetValue(2, u"changed");
  changed->SetValue(3, u"7.25");
  changed->SetValue(4, u"not written");
  changed->AddDFRecord(*upd);
  TSDO_DF_ExecuteCommandSet set;
  // The insert must come first: the update would otherwise find no row with LOCID 17 and change
  // nothing.
  set.CommandSet.push_back(std::move(ins));
  set.CommandSet.push_back(std::move(upd));
  db.SDO_ExecuteCommandSet(set);

  TSDO_DF_ReadCommandSet read;
  TSDO_DF_ReadCommand* rc = read.Add();
  rc->SQLCmd.SQLCmd = u"SELECT PRJ_ID, LOCID, RECID, NAME, VAL, NOTE FROM LOCT ORDER BY RECID";
  rc->TabDef.Add(u"PRJ_ID", TStavixFieldType::stavft_Text, 20);
  rc->TabDef.Add(u"LOCID", TStavixFieldType::stavft_Long, 10);
  rc->TabDef.Add(u"RECID", TStavixFieldType::stavft_Long, 10);
  rc->TabDef.Add(u"NAME", TStavixFieldType::stavft_Text, 40);
  rc->TabDef.Add(u"VAL", TStavixFieldType::stavft_Double, 20);
  rc->TabDef.Add(u"NOTE", TStavixFieldType::stavft_Text, 40);
  rc->ReadColumns = 6;
  rc->RecIDField = -1;
  db.SDO_ReadCommandSet(read);
  // The records read belong to the read command, so they outlive the connection. Closing and
  // deleting before the first ASSERT also removes the file when a check fails and ends the test
  // early.
  db.SDO_CloseDataBase();
  std::filesystem::remove(file);
  ASSERT_EQ(rc->DataRecords.Count(), 3);
  const char16_t* names[] = {u"it's 1", u"changed", u"it's 3"};
  const char16_t* vals[] = {u"1.5", u"7.25", u"3.5"};
  for (int i = 0; i < 3; ++i) {
    const TSDO_DF_DataRecord& r = *rc->DataRecords[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(r.GetStringValue(0), prj);
    EXPECT_EQ(r.GetIntValue(1), 17);
    EXPECT_EQ(r.GetIntValue(2), i + 1);
    EXPECT_EQ(r.GetStringValue(3), names[i]);
    EXPECT_EQ(r.GetStringValue(4), vals[i]);
    EXPECT_EQ(r.GetStringValue(5), u"n");
  }
}

TEST_F(TableStructureTest, CopyKeepsChildrenAndRuntimeLists) {
  auto s = Make(2, true, {u"LOCID", u"RECID"}, u"LOCDEPTH");
  s->HistoryTableFieldDefs = TS_Stavix::CreateRoot(TSClass_FieldDefs::StaticClassInfo());
  s->ObjectTypeStructureChecked = true;
  auto c = s->CreateCopy();
  auto* copy = c->As<TSClass_TableStructure>();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Description()->Tab_Desc(), u"LOCDEPTH");
  EXPECT_EQ(copy->FieldDefs()->Count(), 2);
  EXPECT_NE(copy->HistoryTableFieldDefs.get(), nullptr);
  // The copy gets field definitions of its own; a shared pointer would let a change in one
  // structure reach the other.
  EXPECT_NE(copy->HistoryTableFieldDefs.get(), s->HistoryTableFieldDefs.get());
  EXPECT_TRUE(copy->ObjectTypeStructureOK(2));
  EXPECT_NE(copy->Plausibilities(), nullptr);
  EXPECT_NE(copy->CalcFormulas(), nullptr);
  EXPECT_EQ(copy->GetClassImageIndex(), 23);
}

}  // namespace
