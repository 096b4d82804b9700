// Layer tables of a location object: the table list with the run-time
// versions, the automatic table, interpretation-group versions, version
// names, the full-text editor's conditions, copying a version and the table
// of the SEP export.
#include <gtest/gtest.h>

#include "MacroObjectFixture.h"
#include "model/TS_FieldDef.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_TableDescription.h"

namespace stavix {
namespace {

using namespace mactest;

class LayerTables : public MacroObject {
 protected:
  void SetUp() override {
    MacroObject::SetUp();
    // the version records reach field 13, the version rows field 19
    Widen(u"MLVTIT", 14);
    Widen(u"MLVDET", 20);
  }
  void Widen(const char16_t* desc, int count) {
    TSClass_TableStructure* s = Structure(desc);
    for (int i = s->FieldDefs()->Count(); i < count; ++i) s->FieldDefs()->AddField(u"F" + IntToStr(i), u"C", 10, 0);
    s->FieldDefs()->RenumberFieldCnt();
  }
  // The SEP 3 object type with its version record table S3SCHTIT.
  void MakeSEP3() {
    type->SetDescriptor(u"ABDBSEP3");
    Rename(u"MLVTIT", u"S3SCHTIT");
  }
  void Rename(const char16_t* from, const char16_t* to) {
    Structure(from)->Description()->SetTab_Desc(to);
    type->TableNames()->DeleteString(from, true);
    type->TableNames()->AddString(to);
  }
  void Version(int v, std::initializer_list<std::pair<int, const char16_t*>> more = {}) {
    TSClass_Record* r = Record(o->ObjectTypeDefinitions()->TableStructureDescByType(18, false).c_str(), {});
    r->SetValue(2, IntToStr(v));
    for (const auto& [f, value] : more) r->SetValue(f, value);
  }
  void VersionRow(int v, const char16_t* petro, const char16_t* group = u"") {
    Record(u"MLVDET", {{2, IntToStr(v).c_str()}, {3, u"1.5"}, {4, petro}, {18, group}});
  }
};

TEST_F(LayerTables, InterpretationGroupVersions) {
  String desc;
  EXPECT_FALSE(o->LAYERS_GetVersionByIntGruppe(u"SV_V0012", false, desc));  // not a SEP 3 object
  MakeSEP3();
  Version(1, {{11, u"ERST"}});
  Version(4, {{11, u"KA05"}});
  struct Case {
    const char16_t* GrpDesc;
    bool AutoTab;
    bool Result;
    const char16_t* VersDesc;
  } cases[] = {
      {u"SV_V0012", false, true, u"SV_V0012"},  // a number above 0 without record: itself
      {u"SV_VAB12", false, true, u"SV_V9999"},
      {u"SV_V0000", false, true, u"SV_V9999"},
      {u"SV_Verst", false, true, u"SV_V0001"},  // the group compares without case
      {u"sv_vKA05", false, true, u"SV_V0004"},
      {u"XX_V0012", false, false, u""},
      {u"", true, true, u"SV_V0001"},  // the automatic table is the first recording
  };
  for (const Case& c : cases) {
    desc.clear();
    EXPECT_EQ(o->LAYERS_GetVersionByIntGruppe(c.GrpDesc, c.AutoTab, desc), c.Result) << ToUtf8(c.GrpDesc);
    EXPECT_EQ(desc, c.VersDesc) << ToUtf8(c.GrpDesc);
  }
  EXPECT_TRUE(o->LAYERS_SEP3SchichtVersionIsERST(1));
  EXPECT_FALSE(o->LAYERS_SEP3SchichtVersionIsERST(4));
  o->TABLES_FindTable(u"S3SCHTIT")->GetRecord(0)->SetValue(11, u"");
  EXPECT_FALSE(o->LAYERS_GetVersionByIntGruppe(u"", true, desc));
}

TEST_F(LayerTables, VersionNamesAndCount) {
  EXPECT_EQ(o->LAYERS_GetSVVersionCount(), 1);  // no type-18 table
  EXPECT_EQ(o->LAYERS_GetVersionNameBySVDesc(u"SV_V0002"), u"");
  Version(1, {{3, u"First"}});
  Version(2, {{3, u"Second"}});
  EXPECT_EQ(o->LAYERS_GetSVVersionCount(), 2);
  // a type-18 table that names no versions answers the number
  EXPECT_EQ(o->LAYERS_GetVersionNameBySVDesc(u"SV_V0002"), u"2");
  EXPECT_EQ(o->LAYERS_GetSVDescByVersionName(u"Second"), u"");
  Rename(u"MLVTIT", u"BOBISTYP");
  o->DataTables()->FindTableByDescriptor(u"MLVTIT")->TableStructure()->Description()->SetTab_Desc(u"BOBISTYP");
  struct Case {
    const char16_t* Name;
    const char16_t* Desc;
  } byName[] = {{u"Second", u"SV_V0002"}, {u"Second  ", u"SV_V0002"}, {u"second", u""}, {u" Second", u""}};
  for (const Case& c : byName) EXPECT_EQ(o->LAYERS_GetSVDescByVersionName(c.Name), c.Desc) << ToUtf8(c.Name);
  EXPECT_EQ(o->LAYERS_GetVersionNameBySVDesc(u"SV_V0002"), u"Second");
  EXPECT_EQ(o->LAYERS_GetVersionNameBySVDesc(u"SV_V0007"), u"");
}

TEST_F(LayerTables, FullTextEditorConditions) {
  Record(u"MLAYER", {{3, u"2.0"}, {4, u"S,u"}});
  EXPECT_EQ(o->LAYERS_CanUseFullEditor(u"MLAYER"), 0);
  EXPECT_EQ(o->LAYERS_CanUseFullEditor(u"NOSUCH"), 1);
  TSClass_TableDescription* d = Structure(u"MLAYER")->Description();
  Record(u"MLAYER", {{3, u"3.0"}, {4, u"S/U"}});
  EXPECT_EQ(o->LAYERS_CanUseFullEditor(u"MLAYER"), 3);
  d->SetFlag(8, true);  // depth-numbered
  EXPECT_EQ(o->LAYERS_CanUseFullEditor(u"MLAYER"), 5);
  d->SetAllowInsertRecord(false);
  EXPECT_EQ(o->LAYERS_CanUseFullEditor(u"MLAYER"), 4);
  Structure(u"MLAYER")->FieldDefs()->Field(5)->SetIsReadOnly(true);
  EXPECT_EQ(o->LAYERS_CanUseFullEditor(u"MLAYER"), 6);
  // the SEP 3 layer table may be depth-numbered; "/" after its editable fields counts not
  Rename(u"MLVDET", u"S3SCHDAT");
  TSClass_TableStructure* s = Structure(u"S3SCHDAT");
  s->FieldDefs()->Field(18)->SetField_Name(u"INTGRUPPE");
  s->Description()->SetFlag(8, true);
  TSClass_Table* t = o->TABLES_TableNeeded(u"S3SCHDAT");
  t->AppendRecord()->SetValue(18, u"A/B");
  EXPECT_EQ(o->LAYERS_CanUseFullEditor(u"S3SCHDAT"), 0);
  t->GetRecord(0)->SetValue(17, u"A/B");
  EXPECT_EQ(o->LAYERS_CanUseFullEditor(u"S3SCHDAT"), 3);
}

TEST_F(LayerTables, CopyVersion) {
  int32_t index = 7;
  EXPECT_EQ(o->LAYERS_CopyVersion(1, index), -1);  // no source version
  EXPECT_EQ(index, -1);
  MakeSEP3();
  Version(1, {{3, u"first"}, {11, u"ERST"}, {13, u"1"}});
  Version(2, {{3, u"second"}});
  o->RUNTIME_PrepareTempTables();
  // an empty version adds only the title record
  EXPECT_EQ(o->LAYERS_CopyVersion(2, index), 3);
  TSClass_Table* titles = o->TABLES_FindTable(u"S3SCHTIT");
  ASSERT_EQ(titles->RecordCount(), 3);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(o->TABLES_FindTable(u"SV_V0003"), nullptr);
  // a version with rows: the copy takes them with its number and the status of a copy
  VersionRow(1, u"S", u"ERST");
  VersionRow(1, u"G", u"ERST");
  o->RUNTIME_PrepareTempTables();
  EXPECT_EQ(o->LAYERS_CopyVersion(1, index), 4);
  EXPECT_EQ(index, 3);
  const TSClass_Record* title = titles->GetRecord(3);
  EXPECT_EQ(title->GetValue(2), u"4");
  EXPECT_EQ(title->GetValue(3), u"first");
  EXPECT_EQ(title->GetValue(11), u"");
  EXPECT_EQ(title->GetValue(12), u"0");
  EXPECT_EQ(title->GetValue(13), u"2");
  TSClass_Table* copy = o->TABLES_FindTable(u"SV_V0004");
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->RecordCount(), 2);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(copy->GetRecord(i)->GetValue(2), u"4");
  EXPECT_NE(copy->GetRecord(0)->GetValue(4), copy->GetRecord(1)->GetValue(4));  // S and G
  EXPECT_EQ(o->TABLES_FindTable(u"SV_V0001")->RecordCount(), 2);  // the source stays
  EXPECT_EQ(o->TABLES_FindTable(u"MLVDET")->RecordCount(), 4);    // and both reach the stored rows
}

TEST_F(LayerTables, InterpretationClassesAndGroups) {
  Version(2);
  VersionRow(2, u"S");
  VersionRow(2, u"U");
  o->RUNTIME_PrepareTempTables();
  EXPECT_FALSE(o->LAYERS_TableHasIntKlassen(2));
  o->TABLES_FindTable(u"SV_V0002")->GetRecord(1)->SetValue(19, u"K1");
  EXPECT_TRUE(o->LAYERS_TableHasIntKlassen(2));
  EXPECT_FALSE(o->LAYERS_TableHasIntKlassen(5));
  o->LAYERS_SetIntGruppe(2, u"KA05");
  TSClass_Table* flat = o->TABLES_FindTable(u"MLVDET");
  ASSERT_EQ(flat->RecordCount(), 2);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(flat->GetRecord(i)->GetValue(18), u"KA05");
  EXPECT_EQ(o->TABLES_FindTable(u"SV_V0002")->GetRecord(0)->GetValue(18), u"KA05");
}

TEST_F(LayerTables, AutomaticTable) {
  EXPECT_EQ(o->LAYERS_AutoFindTable(), u"");
  o->TABLES_TableNeeded(u"MLAYER");  // a table without records counts not
  Version(2);
  VersionRow(2, u"S");
  o->RUNTIME_PrepareTempTables();
  EXPECT_EQ(o->LAYERS_AutoFindTable(), u"SV_V0002");
  Record(u"MLAYER", {{3, u"2.0"}});
  EXPECT_EQ(o->LAYERS_AutoFindTable(), u"MLAYER");  // the first candidate
  Structure(u"MLVDET")->Description()->SetFlag(0, true);
  EXPECT_EQ(o->LAYERS_AutoFindTable(), u"SV_V0002");  // the main table wins
}

TEST_F(LayerTables, TableListLines) {
  Structure(u"MLAYER")->Description()->SetDisplayNameCLDefault(u"Layers");
  Structure(u"MLVDET")->Description()->SetDisplayNameCLDefault(u"Interpretation");
  Version(1);
  Version(2);
  VersionRow(1, u"S", u"ERST");
  VersionRow(2, u"U", u"X9");
  o->RUNTIME_PrepareTempTables();
  std::vector<String> lines;
  o->LAYERS_AddTableNames(lines, false);
  EXPECT_EQ(lines, (std::vector<String>{u"Layers [MLAYER]", u"Interpretation [SV_V0001]",
                                        u"Interpretation [SV_V0002]"}));
  // SEP 3: the first recording by its group; a group without long text keeps the plain line
  type->SetDescriptor(u"ABDBSEP3");
  lines.clear();
  o->LAYERS_AddTableNames(lines, false);
  EXPECT_EQ(lines, (std::vector<String>{u"Layers [MLAYER]", u"Interpretation [SV_VERST]",
                                        u"Interpretation [SV_V0002]"}));
  lines.clear();
  o->LAYERS_AddTableNamesLV(lines, false);
  EXPECT_EQ(lines, (std::vector<String>{u"23\tInterpretation [SV_V0002]", u"23\tInterpretation [SV_VERST]",
                                        u"23\tLayers [MLAYER]"}));
}

TEST_F(LayerTables, TableOfTheSEPExport) {
  EXPECT_EQ(o->LAYERS_GetBestDOZA2(), u"");
  Structure(u"MLAYER")->Description()->SetFlag(1, true);  // SEP compatible
  EXPECT_EQ(o->LAYERS_GetSEPTabDesc(), u"MLAYER");
  EXPECT_EQ(o->LAYERS_GetBestDOZA2(), u"MLAYER");  // no version records
  Version(3);
  Version(5);
  EXPECT_EQ(o->LAYERS_GetBestDOZA2(), u"SV_V0003");  // no weight above 0: the first
  o->TABLES_FindTable(u"MLVTIT")->GetRecord(1)->SetValue(6, u"2");
  Version(6, {{6, u"2"}});
  EXPECT_EQ(o->LAYERS_GetBestDOZA2(), u"SV_V0005");  // the first of the greatest
  EXPECT_FALSE(o->LAYERS_IsDINFormularTabDesc(u"MLAYER"));
  Structure(u"MLAYER")->Description()->SetFlag(3, true);
  EXPECT_TRUE(o->LAYERS_IsDINFormularTabDesc(u"MLAYER"));
}

}  // namespace
}  // namespace stavix
