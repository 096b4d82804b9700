// Well columns, well data maintenance, samples and groundwater pictures of
// a location object: an object type with well, sample, groundwater and
// layer tables built in code over small dictionaries.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "LayerFixture.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/StavixTypes.h"
#include "model/TS_FieldDef.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_Record.h"
#include "model/TS_SystemStructures.h"
#include "model/TS_Table.h"
#include "model/TS_TableData.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"
#include "objects/TS_StavixObject.h"

namespace stavix {
namespace {

// One code of a test dictionary. Fields left out stay false or 0, so a row names just the
// properties that its test depends on.
struct CodeRow {
  const char16_t* Code;
  const char16_t* Long;
  // Marks the code as a filter: a pipe with such a code gets an inventory id and a record in the
  // filter table. In PIPES that is "fir" and not "vr".
  bool MeasurementPoint = false;
  // Stored in the graphic settings of the code. Special elements take their draw type from it,
  // groundwater codes the kind of their level.
  uint16_t GraphicType = 0;
  uint8_t SymbolLogGroup = 0;
  // A value of 1 moves the text of a special element to the other side, unless the text setting
  // fixes the side.
  uint8_t TextSide = 0;
};

// The type decides the size in Make: a name starting with N gives a number of width 10 with two
// decimals, others a width of 40. This is why a depth of 1.234 is read back as 1.23.
struct FieldSpec {
  const char16_t* Name;
  const char16_t* Type;
  const char16_t* Dictionary = u"";
};

// Kind is the table type by which the object finds its tables, for instance 6 for pipes, 8 for
// filters and 9 for samples; the descriptor can be chosen freely, apart from rules that look at a
// name.
struct TableSpec {
  const char16_t* Desc;
  int Kind;
  const char16_t* System;  // empty: LOCID and RECID only
  std::vector<FieldSpec> Fields;
};

// Base of all tests here. SetUp loads the dictionaries, Make builds definitions and object from
// table specs, Row and its helpers fill in records, SplitPipes divides the pipes by string, and
// Calculate computes the pictures. The order matters: records entered after the split are not in
// the string tables.
class Wells : public laytest::LayerFixture {
 protected:
  void SetUp() override {
    LayerFixture::SetUp();
    AddDictionary(u"PIPES", {{u"vr", u"Plain pipe"}, {u"fir", u"Filter pipe", true}});
    AddDictionary(u"OEGW", {{u"W7", u"Rising water", false, 7}});
    AddDictionary(u"GWLAYER", {{u"GW", u"Groundwater", false, 5, 2}, {u"S", u"Sand"}});
    AddDictionary(u"S3ASBRM", {{u"PVC", u"Polyvinyl chloride"}, {u"ST", u"Steel"}});
  }

  // Builds a dictionary in memory and hands it to the fixture's registration, so that no
  // dictionary files are needed. The language is set to 1 for all of them.
  void AddDictionary(const char16_t* desc, const std::vector<CodeRow>& rows) {
    auto d = TS_Stavix::CreateRoot<TSClass_Dictionary>();
    d->GetDescription()->SetDescriptor(desc);
    d->GetDescription()->SetLanguageID(1);
    // The comma separates codes and the brackets hold a value, which the text "GW(2),S" in the
    // groundwater test relies on.
    d->GetDescription()->SetDelimiters(u",;()");
    for (const CodeRow& row : rows) {
      TSClass_DictionaryCode* code = d->GetCodes()->AddCode(row.Code);
      // Makes sure that the code has a default definition before DefaultCodeDef is used without a
      // check below.
      code->CodeDefs()->CheckDefaultItem();
      code->SetSyntaxOptionMeasurementPoint(row.MeasurementPoint);
      code->SetSymbolLogGroup(row.SymbolLogGroup);
      code->SetDefaultLong(row.Long);
      TSClass_DictionaryCodeDef* def = code->CodeDefs()->DefaultCodeDef();
      def->SetLong(row.Long);
      def->Graphic()->SetPVWord16(1, row.GraphicType);
      def->Graphic()->SetPVByte(5, row.TextSide);
      def->Sign()->SetPVByte(1, 10);
      // The sign number 101 is given to all codes, and the legend test reads it back to show that
      // the sign came from the dictionary.
      def->Sign()->SetPVWord16(2, 101);
    }
    // Both steps derive working data from what was entered above, so they come after the last code
    // and before the dictionary is handed over.
    d->GetDescription()->PrepareDelimiters();
    d->REFRESH_CodesRuntimes();
    registration_->AddLoadedDictionary(std::move(d));
  }

  // The well tables with the fixture's head and sample tables.
  static std::vector<TableSpec> WellTables() {
    // The positions matter to the tests: index 4 is the filter table, which some of them replace,
    // and the last entry is the sample table, which is extended through back().
    return {
        {u"WHEAD", 1, u"LOCHEAD", {{u"GWSTART", u"N"}, {u"GWEND", u"N"}}},
        {u"WBORE", 4, u"ASBBOHRL", {}},
        {u"WFILL", 5, u"ASBVERFL", {{u"VFTYP", u"C"}, {u"VFWIDE", u"N"}}},
        {u"WPIPE", 6, u"ASBRTOUR", {{u"ELWS", u"N"}, {u"ELTYP", u"C"}, {u"ELMAT", u"C"}}},
        {u"WFILT", 8, u"ASBFILTR", {}},
        {u"WSAMPLE", 9, u"LOCPRBS", {{u"KIND", u"C", u"PIPES"}}},
    };
  }

  // Each call builds new definitions and a new object and drops the earlier ones, so pointers to
  // tables or records from before the call must not be used after it. The type name is more than a
  // label: it selects, among other things, the groundwater rule.
  TSClass_StavixObject& Make(const char16_t* typeName, const std::vector<TableSpec>& tables) {
    otd_ = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>();
    TSClass_ObjectType* type = otd_->ObjectTypes()->AddObjectType(typeName, u"Well test", 0);
    for (const TableSpec& spec : tables) {
      auto* ts = static_cast<TSClass_TableStructure*>(
          otd_->TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
      if (spec.System[0] != 0) {
        // Takes over the fields of a system structure, so the test table has the same field
        // positions as a real one. The extra fields of the spec follow behind them, which keeps
        // fixed positions such as 2 for the inventory id valid.
        ts->FieldDefs()->AssignClass(SystemStructures()->GetSystemStructure(spec.System)->FieldDefs());
      } else {
        ts->FieldDefs()->AddField(u"LOCID", u"N", 4, 0);
        ts->FieldDefs()->AddField(u"RECID", u"N", 4, 0);
      }
      for (const FieldSpec& f : spec.Fields) {
        TSClass_FieldDef* fd = ts->FieldDefs()->AddField(f.Name, f.Type, f.Type[0] == u'N' ? 10 : 40,
                                                         f.Type[0] == u'N' ? 2 : 0);
        fd->SetField_Dic(f.Dictionary);
      }
      // Kind 6 holds the pipes and kind 29 the pipes of all well versions. Their code field needs
      // the PIPES dictionary, since without it no code could be recognised as a filter. The index
      // is used unchecked, so the system structure of such a table must have an ELCODE field.
      if (spec.Kind == 6 || spec.Kind == 29)
        ts->FieldDefs()->Field(ts->FieldDefs()->FindFieldIndex(u"ELCODE"))->SetField_Dic(u"PIPES");
      // Has to wait until the last field has been added, so that the numbering covers the extra
      // fields too.
      ts->FieldDefs()->RenumberFieldCnt();
      ts->Description()->SetTab_Desc(spec.Desc);
      ts->Description()->SetTab_Type(uint16_t(spec.Kind));
      if (spec.Kind == 1) ts->Description()->SetFlag(0, true);
      type->TableNames()->AddString(spec.Desc);
    }
    // Runs after all tables are described and before the object is loaded from these definitions.
    otd_->CheckObjectTypeStructures();
    object_ = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    object_->RUNTIME_InitialisationLoadFromProject(u"DB1", u"PRJ001", 1, *otd_, typeName, u"20240101", 0);
    return *object_;
  }
  TSClass_StavixObject& MakeWell() { return Make(u"WELLTEST", WellTables()); }

  // A record of the table with values by field name.
  TSClass_Record* Row(const char16_t* table, const std::vector<std::pair<const char16_t*, String>>& values) {
    // Appends a record and sets its values by name, so the tests do not depend on the field order
    // here. The record stays with its table; the returned pointer is for reading and changing it.
    TSClass_Record* r = object_->TABLES_TableNeeded(table)->AppendObjectRecord(false);
    for (const auto& [name, value] : values) r->SetValueByFieldName(name, value);
    return r;
  }
  void Section(const char16_t* top, const char16_t* bottom, const char16_t* dia) {
    Row(u"WBORE", {{u"BLBEG", top}, {u"BLEND", bottom}, {u"BLWIDE", dia}});
  }
  TSClass_Record* Pipe(const char16_t* string, const char16_t* code, const char16_t* top, const char16_t* bottom,
                       const char16_t* dia) {
    return Row(u"WPIPE", {{u"TOURID", string}, {u"ELCODE", code}, {u"ELBEG", top}, {u"ELEND", bottom},
                          {u"ELWIDE", dia}});
  }
  // Divides the pipe table into one table per string id. The pictures are computed from these
  // tables, so the call belongs after the last pipe and after changes to the pipes' ids.
  void SplitPipes() { object_->TTABS_CreateTempTableSet(6, 6, -1, object_->CategorieTables[0]); }

  // Gathers the output arguments of WELL_CalcPictures, so that a test can look at the few it
  // needs.
  struct Column {
    TSVO_BackFillPics Backfill;
    TSVO_WellPics Pipes, Specials;
    TSVO_WellDepthPics Depths;
    TSVO_WellTextPics Texts;
    double MinT = 0, MaxT = 0;
    // MaxDum is the width the column needs, Abst the distance between the axes of two neighbouring
    // strings and Beg the position of the first axis.
    int32_t MaxDum = 0, Abst = 0, Beg = 0;
    bool NeedKorr = false, HasVFDum = false, Result = false;
  };
  // Leaves the hide flags false by default, so all strings are drawn, and uses empty text settings
  // unless a test brings its own templates.
  Column Calculate(const TWellTextSettings& texts = TWellTextSettings(), const TSV_ASBHideRT& hide = {}) {
    Column c;
    c.Result = object_->WELL_CalcPictures(1, 1, 0, texts, false, false, hide, 1, c.Backfill, c.Pipes, c.Specials,
                                          c.Depths, c.Texts, c.MinT, c.MaxT, c.MaxDum, c.Abst, c.Beg, c.NeedKorr,
                                          c.HasVFDum);
    return c;
  }
};

// ------------------------------------------------------------------ pictures

TEST_F(Wells, BackfillFollowsTheBoreholeSectionsWithOneTextOrItsOwnWidth) {
  // The backfill runs from 2 to 10 across a change of the borehole at 5. Without a width of its
  // own it is cut there and takes 300 above and 200 below; with the width 80 the borehole does not
  // matter and one picture is enough.
  struct Case {
    const char* Name;
    const char16_t* Wide;
    std::vector<std::tuple<double, double, int32_t>> Pictures;
  } cases[] = {
      {"by sections", u"", {{2, 5, 300}, {5, 10, 200}}},
      {"own width", u"80", {{2, 10, 80}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new object for each case, as the records of the previous one would otherwise be counted
    // too.
    MakeWell();
    Section(u"0", u"5", u"300");
    Section(u"5", u"12", u"200");
    Row(u"WFILL", {{u"VFCODE", u"fik"}, {u"VFBEG", u"2"}, {u"VFEND", u"10"}, {u"VFWIDE", c.Wide}});
    TWellTextSettings texts;
    texts.Items[1].Template = u"$VFCODE$ $VFBEG$-$VFEND$";
    const Column col = Calculate(texts);
    ASSERT_EQ(col.Backfill.Count(), int(c.Pictures.size()));
    for (int i = 0; i < col.Backfill.Count(); ++i) {
      EXPECT_DOUBLE_EQ(col.Backfill[i].HG, std::get<0>(c.Pictures[size_t(i)]));
      EXPECT_DOUBLE_EQ(col.Backfill[i].LG, std::get<1>(c.Pictures[size_t(i)]));
      EXPECT_EQ(col.Backfill[i].Dum, std::get<2>(c.Pictures[size_t(i)]));
    }
    // one text for the whole unsplit record; the object's own record is unchanged
    ASSERT_EQ(col.Texts.Count(), 1);
    EXPECT_EQ(ToUtf8(col.Texts[0].Beschrift), "fik 2.00-10.00");
    // The cut into two pieces is made for drawing and must not reach the data that will be saved.
    EXPECT_EQ(object_->TABLES_FindTable(u"WFILL")->RecordCount(), 1);
    EXPECT_EQ(col.HasVFDum, true);
  }
}

// Without borehole sections the width has to be estimated from the strings, and the first string
// must still be joined to the surface.
TEST_F(Wells, PipeStringsWithoutDiametersSizeTheBoreholeAndABlankPictureStartsAtZero) {
  MakeWell();
  Pipe(u"1", u"vr", u"3", u"8", u"100");
  Pipe(u"2", u"vr", u"3", u"8", u"100");
  SplitPipes();
  const Column col = Calculate();
  EXPECT_EQ(col.MaxDum, 300);  // 2 x (100 + 50)
  EXPECT_DOUBLE_EQ(col.MinT, 0);
  EXPECT_DOUBLE_EQ(col.MaxT, 8);
  // One blank picture and one pipe for each of the two strings: the blank from 0 to 3 is made
  // once, for the first string, although the second starts at 3 as well.
  ASSERT_EQ(col.Pipes.Count(), 3);
  EXPECT_EQ(col.Pipes[0].Folge, 1);  // the blank picture from 0 to the first element
  EXPECT_DOUBLE_EQ(col.Pipes[0].HG, 0);
  EXPECT_DOUBLE_EQ(col.Pipes[0].LG, 3);
  EXPECT_EQ(col.Pipes[0].Dum, 0);
  EXPECT_EQ(col.Pipes[2].Folge, 2);
  // gap = (300 - 200) div 3 = 33: strings 133 apart, the first at 33 + 50
  EXPECT_EQ(col.Abst, 133);
  EXPECT_EQ(col.Beg, 83);
  EXPECT_FALSE(col.NeedKorr);
  EXPECT_TRUE(col.Result);
}

TEST_F(Wells, HiddenStringsAreMeasuredButNotDrawn) {
  MakeWell();
  Pipe(u"1", u"vr", u"0", u"4", u"120");
  Pipe(u"2", u"vr", u"0", u"6", u"80");
  SplitPipes();
  // The flags count from 0, so the first one stands for string 1.
  TSV_ASBHideRT hide{};
  hide[0] = true;
  const Column col = Calculate(TWellTextSettings(), hide);
  ASSERT_EQ(col.Pipes.Count(), 1);
  EXPECT_EQ(col.Pipes[0].Folge, 2);
  // Two strings with a largest diameter of 120 need 2 x (120 + 60) = 360. If the hidden one were
  // left out, the estimate would rest on 80 and the column would change its width with each string
  // shown or hidden.
  EXPECT_EQ(col.MaxDum, 2 * (120 + 60));  // the hidden string's diameter still counts

  // Hide flags exist for strings 1 to 9 only: a tenth string (split off
  // by its own id, as the usual split stops at 9) is drawn whatever they say.
  MakeWell();
  for (int string = 1; string <= 10; ++string) Pipe(IntToStr(string).c_str(), u"vr", u"0", u"4", u"50");
  object_->TTABS_CreateTempTables(6, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, object_->CategorieTables[0]);
  hide.fill(true);
  const Column ten = Calculate(TWellTextSettings(), hide);
  // With all flags set, strings 1 to 9 disappear and the tenth remains, so the drawing must test
  // the range of the string number before it reads a flag.
  ASSERT_EQ(ten.Pipes.Count(), 1);
  EXPECT_EQ(ten.Pipes[0].Folge, 10);
}

TEST_F(Wells, AFilterPipeNamesItsFilterAndTheLegendListsIt) {
  MakeWell();
  Section(u"0", u"10", u"250");
  Pipe(u"1", u"vr", u"0", u"5", u"100");
  Pipe(u"1", u"fir", u"5", u"7", u"100");
  // Creates the filter record that the next line names, and gives pipe and filter their common id.
  // It runs before SplitPipes, so that the string table already carries the id by which the text
  // finds the filter.
  ASSERT_TRUE(object_->WELL_CheckINVIDs(u"WPIPE", u"PRJ001"));
  object_->TABLES_FindTable(u"WFILT")->GetRecord(0)->SetValueByFieldName(u"INVNAME", u"F1");
  SplitPipes();
  TWellTextSettings texts;
  texts.Items[2].Template = u"$ELCODE$";
  texts.Items[4].Template = u"$INVNAME$";
  const Column col = Calculate(texts);
  std::vector<std::string> got;
  for (int i = 0; i < col.Texts.Count(); ++i) got.push_back(ToUtf8(col.Texts[i].Beschrift));
  // The name of the filter is added to the text of its pipe after a comma and does not become a
  // text of its own, so two pipes give two texts.
  EXPECT_EQ(got, (std::vector<std::string>{"vr", "fir, F1"}));
  // The diameter of the borehole at the pipe, from the section of 250, is kept with the picture
  // beside the pipe's own 100.
  EXPECT_EQ(col.Pipes[0].HGBLDum, 250);
  TSVO_WellPics legend;
  // The legend is made from filter pipes alone: the plain pipe from 0 to 5 is missing, and the
  // text is the long one of the dictionary, not the code.
  ASSERT_TRUE(object_->WELL_CalcFILPics(1, legend));
  ASSERT_EQ(legend.Count(), 1);
  EXPECT_DOUBLE_EQ(legend[0].HG, 5);
  EXPECT_DOUBLE_EQ(legend[0].LG, 7);
  EXPECT_EQ(ToUtf8(legend[0].LegendText), "Filter pipe");
  // The count is checked first, because without a main sign the first entry holds nothing to
  // compare.
  EXPECT_EQ(legend[0].FillSign.MainSignC > 0 ? legend[0].FillSign.MainSign[0].Sign : 0, 101);
}

// The static water level of a filter marks its pipe string, only in a
// filter table "IBSPDATA"; without the plain filter table the filter is
// found in the table of all versions.
TEST_F(Wells, AFilterWithAStaticLevelMarksItsString) {
  // The table name is compared without regard to case, and an empty level makes no mark. The last
  // case has the same field and level under another table name and stays unmarked, so the name is
  // part of the condition.
  struct Case {
    const char16_t* FilterTable;
    const char16_t* Level;
    bool Marked;
  } cases[] = {{u"IBSPDATA", u"11", true}, {u"ibspdata", u"11", true}, {u"IBSPDATA", u"", false},
               {u"WFILT", u"11", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.FilterTable) + " " + ToUtf8(c.Level));
    std::vector<TableSpec> tables = WellTables();
    tables[4] = {c.FilterTable, 8, u"ASBFILTR", {{u"SPDSTGW", u"N"}}};
    Make(u"WELLTEST", tables);
    Section(u"0", u"10", u"250");
    Section(u"10", u"20", u"180");
    Pipe(u"1", u"vr", u"0", u"5", u"100");
    Pipe(u"1", u"fir", u"5", u"12", u"100");
    // Gives the filter pipe its filter record, into which the level is then written; the level
    // belongs to the filter, not to the pipe.
    ASSERT_TRUE(object_->WELL_CheckINVIDs(u"WPIPE", u"PRJ001"));
    object_->TABLES_FindTable(c.FilterTable)->GetRecord(0)->SetValueByFieldName(u"SPDSTGW", c.Level);
    SplitPipes();
    const Column col = Calculate();
    // A mark is an entry among the pipe pictures, told from real pipes by draw type 4 together
    // with draw order 7.
    std::vector<std::tuple<int, double, double, int32_t>> marks;
    for (int i = 0; i < col.Pipes.Count(); ++i)
      if (col.Pipes[i].DrawType == 4 && col.Pipes[i].DrawOrder == 7)
        marks.push_back({col.Pipes[i].Folge, col.Pipes[i].HG, col.Pipes[i].LG, col.Pipes[i].HGBLDum});
    using M = std::vector<std::tuple<int, double, double, int32_t>>;
    // The mark has no height, so top and bottom are both 11. Its borehole width is 180, because 11
    // lies in the section from 10 to 20, although the filter pipe itself starts at 5 in the
    // section of 250.
    EXPECT_EQ(marks, c.Marked ? (M{{1, 11, 11, 180}}) : M{});
  }

  std::vector<TableSpec> versions = WellTables();
  versions[4] = {u"WVFILT", 31, u"ASBVFI", {}};
  Make(u"WELLTEST", versions);
  Row(u"WVFILT", {{u"INTV", u"1"}, {u"INVID", u"F-1"}, {u"INVZBEG", u"5"}});
  Row(u"WVFILT", {{u"INTV", u"2"}, {u"INVID", u"F-2"}, {u"INVZBEG", u"6"}});
  TSClass_Record* filter = nullptr;
  TSClass_TableStructure* structure = nullptr;
  // Record and structure are handed back together, as the caller cannot know which table the
  // filter came from. F-2 belongs to version 2 and is found without naming a version.
  ASSERT_TRUE(object_->WELL_FindFilterByInvID(u"F-2", filter, structure));
  EXPECT_EQ(filter->GetValue(u"INVZBEG"), u"6");
  EXPECT_EQ(structure->Description()->Tab_Desc(), u"WVFILT");
  EXPECT_FALSE(object_->WELL_FindFilterByInvID(u"F-3", filter, structure));
}

// Special elements: the code's draw type decides width and bottom, the
// text goes beside the element unless its setting says otherwise.
TEST_F(Wells, SpecialElementsFollowTheDrawTypeOfTheirCode) {
  AddDictionary(u"SPECIAL", {{u"cap", u"Cap", false, 4}, {u"red", u"Reducer", false, 5}, {u"pk", u"Packer", false, 18},
                             {u"lbl", u"Label", false, 0, 0, 1}});
  std::vector<TableSpec> tables = WellTables();
  tables.push_back({u"WSPEC", 7, u"ASBSEINB", {{u"ELWS", u"N"}}});
  Make(u"WELLTEST", tables);
  // Make assigns a dictionary to the code field of kinds 6 and 29 only, so the table of special
  // elements gets its own here. The change is made in the object's definitions, which the
  // calculation reads.
  object_->ObjectTypeDefinitions()->TableStructures()->TableStructureByDescriptor(u"WSPEC")->FieldDefs()->Field(2)
      ->SetField_Dic(u"SPECIAL");
  auto special = [&](const char16_t* code, const char16_t* top, const char16_t* bottom, const char16_t* dia,
                     const char16_t* wall) {
    Row(u"WSPEC", {{u"ELCODE", code}, {u"ELBEG", top}, {u"ELEND", bottom}, {u"ELWIDE", dia}, {u"ELWS", wall}});
  };
  special(u"cap", u"1", u"2", u"80", u"0");    // at its top only, no width, no marker
  special(u"red", u"2", u"3", u"100", u"5");   // as wide as the element below it
  special(u"pk", u"3", u"5", u"60", u"40");    // its own wall, though as thick as half its width
  special(u"lbl", u"6", u"7", u"50", u"0");    // its text on the other side
  special(u"xx", u"8", u"9", u"40", u"0");     // no code: no sign, wall as given
  // With Align 0 the code decides: texts stand beside the element, except for "lbl", whose text
  // side is 1. Align 1 puts all of them on the other side, where -1 stands in place of a diameter.
  // Align 2 keeps all of them beside the element, "lbl" included, which then shows its diameter of
  // 50.
  struct Case {
    uint8_t Align;
    std::vector<std::tuple<uint8_t, int32_t, bool>> Texts;  // alignment, diameter to align to, marker
  } cases[] = {
      {0, {{0, 0, false}, {0, 100, true}, {0, 60, true}, {1, -1, true}, {0, 40, true}}},
      {1, {{1, -1, false}, {1, -1, true}, {1, -1, true}, {1, -1, true}, {1, -1, true}}},
      {2, {{0, 0, false}, {0, 100, true}, {0, 60, true}, {0, 50, true}, {0, 40, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.Align));
    TWellTextSettings texts;
    texts.Items[3].Template = u"$ELCODE$";
    texts.Items[3].Align = c.Align;
    const Column col = Calculate(texts);
    using P = std::tuple<double, double, int32_t, double>;
    std::vector<P> pics;
    for (int i = 0; i < col.Specials.Count(); ++i) {
      EXPECT_EQ(col.Specials[i].Folge, 1);
      pics.push_back({col.Specials[i].HG, col.Specials[i].LG, col.Specials[i].Dum, col.Specials[i].Ws});
    }
    // The reducer takes 60 from the packer below it into its wall value. The cap ends at its top
    // and has no width. A wall of 0 becomes -10 for the known codes "cap" and "lbl", but stays 0
    // for "xx", which has no code to look up.
    EXPECT_EQ(pics, (std::vector<P>{{1, 1, 0, -10}, {2, 3, 100, 60}, {3, 5, 60, 40}, {6, 7, 50, -10}, {8, 9, 40, 0}}));
    // There are neither sections nor pipes here, so the widest special element, the reducer with
    // 100, sets the width of the column.
    EXPECT_EQ(col.MaxDum, 100);
    std::vector<std::tuple<uint8_t, int32_t, bool>> got;
    for (int i = 0; i < col.Texts.Count(); ++i)
      got.push_back({col.Texts[i].Align, col.Texts[i].FolgDum, col.Texts[i].DrawMurmel});
    EXPECT_EQ(got, c.Texts);
  }
}

TEST_F(Wells, ATextTooCloseToAnotherMovesTowardsItsBottom) {
  MakeWell();
  TSVO_WellTextPics texts;
  object_->WELL_InsertWellText(texts, 2, 4, 1, 1, 50, u"first", true);    // middle 3
  object_->WELL_InsertWellText(texts, 2.6, 4, 1, 1, 50, u"second", true);  // middle 3.3
  ASSERT_EQ(texts.Count(), 2);
  EXPECT_DOUBLE_EQ(texts[0].Teufe, 3);
  // The second text belongs at 3.3, too close to the first at 3. It moves halfway towards its
  // bottom, (3.3 + 4) / 2 = 3.65, and so still lies within its own range.
  EXPECT_DOUBLE_EQ(texts[1].Teufe, 3.65);
  // aligned to the borehole: the diameter of its section
  Section(u"0", u"10", u"220");
  object_->WELL_InsertWellText(texts, 6, 8, 0, -1, -1, u"third", true);
  // No diameter was given, only -1, so it is looked up in the sections: the range from 6 to 8 lies
  // in the one of 220.
  EXPECT_EQ(texts[2].FolgDum, 220);
}

TEST_F(Wells, DriverNumbersAndDefaultTemplates) {
  MakeWell();
  // the object works on its own copy of the definitions
  TSClass_TableStructures* own = object_->ObjectTypeDefinitions()->TableStructures();
  // The numbers are set after the object was made; setting them in the fixture's definitions would
  // not reach it.
  own->TableStructureByDescriptor(u"WHEAD")->Description()->SetTab_LanguageID(3);
  own->TableStructureByDescriptor(u"WSAMPLE")->Description()->SetTab_LanguageID(7);
  EXPECT_EQ(object_->TRC_GetMainDrvNumb(), 3);
  EXPECT_EQ(object_->TRC_GetPRBDrvNumb(), 7);
  // A table without a number of its own answers 0, while an unknown table answers with the number
  // of the main table, 3.
  EXPECT_EQ(object_->TRC_GetDrvNumb(u"WFILL"), 0);
  EXPECT_EQ(object_->TRC_GetDrvNumb(u"NOSUCH"), 3);
  TWellTextSettings t;
  for (TWellTableTextSetting& s : t.Items) object_->WELL_CreateDefaultTranslations(0, s);
  EXPECT_EQ(ToUtf8(t.Items[1].Template), "$VFTYP$");
  EXPECT_EQ(ToUtf8(t.Items[2].Template), "$ELTYP$$[ ]ELMAT$");
  EXPECT_EQ(ToUtf8(t.Items[3].Template), "$ELCODE$");
  // Filters have no default text, so their names appear in the pictures only if a template is set,
  // as in the filter test above.
  EXPECT_TRUE(t.Items[4].Template.empty());
  EXPECT_FALSE(t.Items[4].UseText());

  // an object-type variable of the setting's type replaces the default; a
  // driver other than 0 and the main one looks 256 types further per number
  TSClass_ObjectType* type = object_->ObjectTypeDefinitions()->ObjectTypes()->ObjectTypeByDescriptor(u"WELLTEST");
  ASSERT_NE(type, nullptr);
  type->ObjectTypeVars()->AddVar(u"WDTEXT", u"Well design text", 9, u"$ELCODE$ main");
  // The variable type for driver 2 is 9 + 2 x 256 = 521. For pipes the base is 9, for the borehole
  // 7.
  type->ObjectTypeVars()->AddVar(u"WDTEXT2", u"Well design text 2", 9 + 2 * 256, u"$ELCODE$ two");
  type->ObjectTypeVars()->AddVar(u"BLTEXT", u"Borehole text", 7, u"$BLWIDE$ main");
  // There is no borehole variable for driver 2, whose type would be 7 + 512 = 519, so that driver
  // falls back to the default text for the borehole while it has its own for the pipes.
  struct Case {
    uint8_t Driver;
    const char* WellDesign;
    // Empty means that the default is expected. It starts with a message text that depends on the
    // language and is therefore put together below.
    const char* Borehole;
  } cases[] = {{0, "$ELCODE$ main", "$BLWIDE$ main"},
               {3, "$ELCODE$ main", "$BLWIDE$ main"},
               {2, "$ELCODE$ two", ""},
               {5, "$ELTYP$$[ ]ELMAT$", ""}};
  for (const Case& c : cases) {
    TWellTextSettings v;
    object_->WELL_CreateDefaultTranslations(c.Driver, v.Items[2]);
    object_->WELL_CreateDefaultTranslations(c.Driver, v.Items[0]);
    EXPECT_EQ(ToUtf8(v.Items[2].Template), c.WellDesign) << int(c.Driver);
    const String borehole = c.Borehole[0] != 0 ? FromUtf8(c.Borehole) : GetMessage(2289) + u" $BLWIDE$mm";
    EXPECT_EQ(v.Items[0].Template, borehole) << int(c.Driver);
  }
}

// ------------------------------------------------------------------ maintenance

TEST_F(Wells, TheFilterCheckFollowsThePipes) {
  MakeWell();
  Pipe(u"1", u"fir", u"5", u"7", u"100");
  TSClass_Table* pipes = object_->TABLES_FindTable(u"WPIPE");
  // a filter pipe without INVID gets one and a filter record with its depths
  EXPECT_TRUE(object_->WELL_CheckINVIDs(u"WPIPE", u"PRJ001"));
  const String inv = pipes->GetRecord(0)->GetValue(2);
  // Six characters of the project, four digits of the location and six for the item make 16, the
  // same layout as the sample ids.
  ASSERT_EQ(inv.size(), 16u);
  TSClass_Table* filters = object_->TABLES_FindTable(u"WFILT");
  ASSERT_EQ(filters->RecordCount(), 1);
  EXPECT_EQ(filters->GetRecord(0)->GetValue(2), inv);
  EXPECT_EQ(ToUtf8(filters->GetRecord(0)->GetValue(3)), "5");
  // The second run must report no change; otherwise the object would count as modified each time
  // it is checked.
  EXPECT_FALSE(object_->WELL_CheckINVIDs(u"WPIPE", u"PRJ001"));  // nothing more to do
  // recoded to a plain pipe: INVID and filter record go
  pipes->GetRecord(0)->SetValue(4, u"vr");
  // The pipe is now coded "vr", which is no measurement point, so the id is withdrawn and the
  // filter record that hangs on it is deleted. Both sides have to go together, or an id would
  // point to nothing.
  EXPECT_TRUE(object_->WELL_CheckINVIDs(u"WPIPE", u"PRJ001"));
  EXPECT_TRUE(pipes->GetRecord(0)->GetValue(2).empty());
  EXPECT_EQ(filters->RecordCount(), 0);
  // a filter record whose pipe is gone is removed
  filters->AppendObjectRecord(false)->SetValue(2, u"PRJ0010001XX0099");
  EXPECT_TRUE(object_->WELL_CheckINVIDs(u"WPIPE", u"PRJ001"));
  EXPECT_EQ(filters->RecordCount(), 0);
  EXPECT_FALSE(object_->WELL_CheckINVIDs(u"WFILL", u"PRJ001"));  // not a pipe table
}

TEST_F(Wells, SectionsAddedByImports) {
  MakeWell();
  // The first argument selects the code and type text of the backfill. For 3 both are empty, yet a
  // record with the depths is still added, so an import does not lose the section.
  struct Case {
    uint8_t What;
    const char* Code;
    const char* Type;
  } cases[] = {{1, "ts", "Wassersperre"}, {2, "fik", "Kiesschüttung"}, {3, "", ""}};
  for (const Case& c : cases) object_->WELL_AddVerfullung(c.What, 1.234, 2);
  TSClass_Table* fill = object_->TABLES_FindTable(u"WFILL");
  ASSERT_EQ(fill->RecordCount(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(ToUtf8(fill->GetRecord(i)->GetValue(2)), cases[i].Code);
    EXPECT_EQ(ToUtf8(fill->GetRecord(i)->GetValue(u"VFTYP")), cases[i].Type);
    EXPECT_EQ(ToUtf8(fill->GetRecord(i)->GetValue(3)), "1.23");
  }
  object_->WELL_AddBohrloch(0, 12.5, 300);
  EXPECT_EQ(ToUtf8(object_->TABLES_FindTable(u"WBORE")->GetRecord(0)->GetValue(4)), "300");
  object_->WELL_AddFilter(2, 4, 6, 125, u"PVC");
  TSClass_Record* pipe = object_->TABLES_FindTable(u"WPIPE")->GetRecord(0);
  // The caller gives no code: WELL_AddFilter sets the filter code by itself, and the filter record
  // gets the same id as the pipe.
  EXPECT_EQ(ToUtf8(pipe->GetValue(4)), "fir");
  EXPECT_EQ(ToUtf8(pipe->GetValue(u"ELMAT")), "PVC");
  EXPECT_EQ(ToUtf8(pipe->GetValue(7)), "125");
  EXPECT_EQ(object_->TABLES_FindTable(u"WFILT")->GetRecord(0)->GetValue(2), pipe->GetValue(2));
}

// WELL_ChangeInvids is given the table kind, 6 for pipes or 8 for filters, the position of the id
// field, the pairs of old and new id and, for filters, the pairs of new id and record id.
TEST_F(Wells, ChangingInventoryIdsChecksTheWholeMapFirst) {
  MakeWell();
  Pipe(u"1", u"fir", u"1", u"2", u"100")->SetValue(2, u"OLD0000000000001");
  Pipe(u"1", u"fir", u"3", u"4", u"100")->SetValue(2, u"OLD0000000000002");
  // Makes one filter record for each of the two pipes, with the ids set by hand above.
  object_->WELL_CheckINVIDs(u"WPIPE", u"PRJ001");
  TSClass_Table* pipes = object_->TABLES_FindTable(u"WPIPE");
  TSClass_Table* filters = object_->TABLES_FindTable(u"WFILT");
  const std::vector<String> values = {u"OLD0000000000001=NEW0000000000001"};
  // the second filter's new (empty) id has no record id: no filter changes
  EXPECT_THROW(object_->WELL_ChangeInvids(8, 2, values, {u"NEW0000000000001=5"}, true), EConvertError);
  // A set is used, as the point is which ids are left and not the order of the filters. Had the
  // first filter been changed before the second one failed, its new id would show up here.
  std::set<String> filterIds;
  for (int i = 0; i < filters->RecordCount(); ++i) filterIds.insert(filters->GetRecord(i)->GetValue(2));
  EXPECT_EQ(filterIds, (std::set<String>{u"OLD0000000000001", u"OLD0000000000002"}));
  // a map lacking an id empties it
  object_->WELL_ChangeInvids(6, 2, values, {}, false);
  EXPECT_EQ(pipes->GetRecord(0)->GetValue(2), u"NEW0000000000001");
  EXPECT_TRUE(pipes->GetRecord(1)->GetValue(2).empty());
  // with every record id mapped the filters take them
  object_->WELL_ChangeInvids(8, 2, {u"OLD0000000000001=N1", u"OLD0000000000002=N2"}, {u"N1=11", u"N2=12"}, true);
  // The sum 11 + 12 = 23 shows that both record ids arrived, whatever the order of the two
  // filters.
  EXPECT_EQ(filters->GetRecord(0)->RecordID + filters->GetRecord(1)->RecordID, 23);
}

TEST_F(Wells, ACopyFromASEP3ObjectTurnsMaterialCodesIntoLongTexts) {
  // The type name makes this object the SEP3 source; its tables are the same as those of the
  // target.
  Make(u"ABDBSEP3", WellTables());
  Pipe(u"1", u"vr", u"0", u"5", u"100")->SetValueByFieldName(u"ELMAT", u"PVC");
  // MakeWell replaces both members, so the source and its definitions are moved into locals and
  // stay alive until the copy is done.
  StavixPtr<TSClass_StavixObject> source = std::move(object_);
  StavixPtr<TSClass_ObjectTypeDefinitions> sourceTypes = std::move(otd_);
  MakeWell();
  Pipe(u"1", u"vr", u"0", u"9", u"50");
  object_->WELL_AssignData(*source);
  TSClass_Table* pipes = object_->TABLES_FindTable(u"WPIPE");
  // The target's own pipe down to 9 is gone: assigning replaces the well data and does not add to
  // them.
  ASSERT_EQ(pipes->RecordCount(), 1);
  EXPECT_EQ(ToUtf8(pipes->GetRecord(0)->GetValue(u"ELMAT")), "Polyvinyl chloride");
  EXPECT_EQ(ToUtf8(pipes->GetRecord(0)->GetValue(6)), "5");
  // The string tables are filled although SplitPipes was not called, so the copy also rebuilds
  // them; old ones would still show the replaced pipe.
  ASSERT_NE(object_->CategorieTables[0], nullptr);
  EXPECT_EQ(object_->TTABS_GetDetailTab(6, 1)->RecordCount(), 1);
  // Locals are destroyed in reverse order, which would free the definitions before the object.
  // Releasing the object here keeps the definitions alive for as long as it exists.
  source.reset();
}

// A well design of one version: a plain pipe and a filter pipe with its
// filter; the base tables are made from the version tables.
TEST_F(Wells, AFilterAddedToAWellVersionIsSavedWithItsVersion) {
  // The object has version tables only: titles, pipes and filters, each with the version number in
  // INTV. There is no plain pipe or filter table, so the base tables have to be created at run
  // time.
  Make(u"WELLVERS", {{u"WHEAD", 1, u"LOCHEAD", {}},
                     {u"WVTIT", 26, u"ASBVTI", {}},
                     {u"WVRT", 29, u"ASBVRT", {}},
                     {u"WVFI", 31, u"ASBVFI", {}}});
  ASSERT_TRUE(object_->TABLES_HasWellVersions());
  Row(u"WVTIT", {{u"INTV", u"1"}, {u"INTVNAME", u"A"}});
  const String filterId = u"PRJ0010001GWM001";
  Row(u"WVRT", {{u"INTV", u"1"}, {u"TOURID", u"1"}, {u"ELCODE", u"vr"}, {u"ELBEG", u"0"}, {u"ELEND", u"5"}});
  Row(u"WVRT", {{u"INTV", u"1"}, {u"INVID", filterId}, {u"TOURID", u"1"}, {u"ELCODE", u"fir"}, {u"ELBEG", u"5"},
                {u"ELEND", u"7"}});
  Row(u"WVFI", {{u"INTV", u"1"}, {u"INVID", filterId}, {u"INVZBEG", u"5"}, {u"INVZEND", u"7"}});
  object_->TTABS_PrepareWELLVersion(1);
  // These names exist only after the version has been prepared; they hold the pipes and filters of
  // version 1 in the layout of the plain tables.
  TSClass_Table* pipes = object_->TABLES_FindTable(u"$%ABRT");
  TSClass_Table* filters = object_->TABLES_FindTable(u"$%ABFI");
  ASSERT_NE(pipes, nullptr);
  ASSERT_NE(filters, nullptr);
  ASSERT_EQ(filters->RecordCount(), 1);

  // a second filter pipe added to the string, merged into the base table:
  // its inventory id comes from the version table, not from the base
  TSClass_Table* string1 = object_->TTABS_GetDetailTab(6, 1);
  ASSERT_NE(string1, nullptr);
  ASSERT_EQ(string1->RecordCount(), 2);
  // The new pipe is put into the table of the string, as an editor of one string would do, and
  // carries only code, top and bottom.
  TSClass_Record* added = string1->AppendRecord();
  added->SetValue(4, u"fir");
  added->SetValue(5, u"7");
  added->SetValue(6, u"9");
  object_->TTABS_UpdateTempTables(6, object_->CategorieTables[0]);
  ASSERT_EQ(pipes->RecordCount(), 3);
  EXPECT_EQ(pipes->GetRecord(1)->GetValue(2), filterId);
  EXPECT_TRUE(pipes->GetRecord(2)->GetValue(2).empty());
  // The merge makes no filter record, as the new pipe has no id yet; both come when the data are
  // written back to the version.
  EXPECT_EQ(filters->RecordCount(), 1);

  // written back into the version: the filter version gets its record and is
  // saved, the base filters are reloaded and the pipe takes its new id
  object_->TTABS_UpdateDataFromTempVersion(1, 6);
  TSClass_Table* versionPipes = object_->TABLES_FindTable(u"WVRT");
  TSClass_Table* versionFilters = object_->TABLES_FindTable(u"WVFI");
  ASSERT_EQ(versionPipes->RecordCount(), 3);
  String newId;
  // The version number takes position 2 in the version table, so all later fields move up by one:
  // the id is at 3 and the top at 6, against 2 and 5 in the base table. The new pipe is recognised
  // by its top of 7.
  for (int i = 0; i < versionPipes->RecordCount(); ++i)
    if (versionPipes->GetRecord(i)->GetValue(6) == u"7") newId = versionPipes->GetRecord(i)->GetValue(3);
  ASSERT_EQ(newId.size(), 16u);
  EXPECT_NE(newId, filterId);
  // The id made for the version has to return to the base table. Otherwise the next write-back
  // would meet a filter pipe without an id again.
  EXPECT_EQ(pipes->GetRecord(2)->GetValue(2), newId);
  EXPECT_EQ(pipes->GetRecord(1)->GetValue(2), filterId);
  ASSERT_EQ(versionFilters->RecordCount(), 2);
  EXPECT_EQ(versionFilters->GetRecord(1)->GetValue(2), u"1");
  EXPECT_EQ(versionFilters->GetRecord(1)->GetValue(3), newId);
  EXPECT_TRUE(versionFilters->TableData()->WasUpdateC);
  EXPECT_TRUE(versionFilters->TableData()->RecordIDs.empty());
  // The reload fills the existing table and does not create another, so the pointer taken before
  // the write-back is still good.
  ASSERT_EQ(filters, object_->TABLES_FindTable(u"$%ABFI"));
  ASSERT_EQ(filters->RecordCount(), 2);
  EXPECT_EQ(filters->GetRecord(1)->GetValue(2), newId);
  // The depth comes from the new pipe, 7 to 9, which shows that the filter record was made for
  // this pipe and not copied from the first.
  EXPECT_EQ(ToUtf8(filters->GetRecord(1)->GetValue(3)), "7");
}

// ------------------------------------------------------------------ samples

TEST_F(Wells, SamplesByRangeAndTheirPictures) {
  MakeWell();
  struct S {
    const char16_t *Inv, *Top, *Bottom, *Kind;
  } samples[] = {{u"PRJ0010001PRB001", u"1", u"2", u"vr"},
                 {u"PRJ0010001PRB002", u"1", u"3", u"zz"},
                 {u"PRJ0010001PRB003", u"4", u"5", u"fir"},
                 {u"PRJ0010001PRB004", u"7", u"9", u"vr"}};
  for (const S& s : samples)
    Row(u"WSAMPLE", {{u"INVID", s.Inv}, {u"INVZBEG", s.Top}, {u"INVZEND", s.Bottom}, {u"KIND", s.Kind}});
  StavixPtr<TSClass_Table> list = object_->SAMPLES_CreateSampleList(2, 5);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->RecordCount(), 2);  // ending at 3 and at 5, not at 2
  EXPECT_EQ(list->GetRecord(0)->GetValue(2), u"PRJ0010001PRB002");
  EXPECT_EQ(list->GetRecord(1)->GetValue(2), u"PRJ0010001PRB003");
  // The lower limit is excluded, so the sample ending at 9 does not count. Without a match the
  // result is null and not an empty list, which callers have to check.
  EXPECT_EQ(object_->SAMPLES_CreateSampleList(9, 20), nullptr);

  TSVO_SamplePics pics;
  // The window runs from 2.5 to 8. The result 0 means success; a depth field that does not exist
  // gives -2, as the later call with NOFIELD shows.
  EXPECT_EQ(object_->SAMPLES_CalculatePictures(1, 1, 2.5, 8, 1, false, u"KIND", u"$INVZEND$", u"", u"", false, u"",
                                               pics, u"INVZBEG", u"INVZEND"),
            0);
  ASSERT_EQ(pics.Count(), 3);  // the sample 1-2 lies outside the window
  EXPECT_DOUBLE_EQ(pics[0].HG, 2.5);  // clipped
  EXPECT_DOUBLE_EQ(pics[0].LG, 3);
  EXPECT_EQ(pics[0].LineType, 1);  // its code is missing from the dictionary
  EXPECT_EQ(pics[0].FillSign.MainSignC, 0);
  EXPECT_EQ(ToUtf8(pics[1].LegendText), "Filter pipe");
  // The template names a field between dollar signs, and the number is written with two decimals,
  // so the stored 5 reads 5.00.
  EXPECT_EQ(ToUtf8(pics[1].TheText), "5.00");
  // The sample from 7 to 9 is cut at the lower edge of the window, just as the first one is cut at
  // the upper edge.
  EXPECT_DOUBLE_EQ(pics[2].LG, 8);
  EXPECT_EQ(object_->SAMPLES_CalculatePictures(1, 1, 0, 1, 1, false, u"KIND", u"", u"", u"", false, u"", pics,
                                               u"INVZBEG", u"NOFIELD"),
            -2);

  TSClass_Record* found = nullptr;
  TSClass_TableStructure* structure = nullptr;
  EXPECT_TRUE(object_->SAMPLES_FindSampleByInvID(u"PRJ0010001PRB003", found, structure));
  EXPECT_EQ(found->GetValue(u"KIND"), u"fir");
  EXPECT_EQ(ToUtf8(object_->SAMPLES_CreateDefaultTranslation()), "$INVZEND$");
}

// The samples of a layer end below the layer above and at or above its own
// base; the first layer starts at 0.
TEST_F(Wells, SamplesOfALayerAndTheSampleCondition) {
  std::vector<TableSpec> tables = WellTables();
  // Has to come before WLAYER is appended, as back() is the sample table only until then.
  tables.back().Fields.push_back({u"SMP_COND", u"N"});
  tables.push_back({u"WLAYER", 2, u"LOCDEPTH", {}});
  Make(u"SMPTEST", tables);
  Row(u"WLAYER", {{u"DEPTH", u"2"}});
  Row(u"WLAYER", {{u"DEPTH", u"5"}});
  // The last digit of the id repeats the bottom depth, so a sample is easy to tell by its id in
  // the checks below.
  for (const char16_t* bottom : {u"0", u"2", u"3", u"5"})
    Row(u"WSAMPLE", {{u"INVID", String(u"PRJ0010001PRB00") + bottom}, {u"INVZBEG", u"0"}, {u"INVZEND", bottom},
                     {u"SMP_COND", u"3"}});
  auto bottoms = [&](int layer) {
    std::vector<String> r;
    StavixPtr<TSClass_Table> list = object_->SAMPLES_CreateSampleList(u"WLAYER", layer, -1);
    // The list is null when nothing matches; the loop condition covers that and leaves the result
    // empty.
    for (int i = 0; list && i < list->RecordCount(); ++i) r.push_back(list->GetRecord(i)->GetValue(u"INVZEND"));
    return r;
  };
  // Layer 0 reaches from 0 to 2 and layer 1 from 2 to 5. The sample ending at 2 belongs to the
  // upper layer alone, because the top of a layer is excluded and its base included. The one
  // ending at 0 belongs to neither.
  EXPECT_EQ(bottoms(0), (std::vector<String>{u"2"}));
  EXPECT_EQ(bottoms(1), (std::vector<String>{u"3", u"5"}));
  EXPECT_EQ(object_->SAMPLES_CreateSampleList(u"WLAYER", 2, -1), nullptr);
  EXPECT_EQ(object_->SAMPLES_CreateSampleList(u"NOTABLE", 0, -1), nullptr);

  TSClass_Record* record = nullptr;
  int32_t field = -1, value = -1;
  // Hands back the record, the position of the condition field and its value, so a caller can
  // write a new value to the same place.
  ASSERT_TRUE(object_->SAMPLES_GetSampleCondition(u"PRJ0010001PRB003", record, field, value));
  EXPECT_EQ(record->GetValue(u"INVZEND"), u"3");
  EXPECT_EQ(field, record->TableStructure()->FieldDefs()->FindFieldIndex(u"SMP_COND"));
  EXPECT_EQ(value, 3);
  EXPECT_FALSE(object_->SAMPLES_GetSampleCondition(u"PRJ0010001PRB009", record, field, value));
}

TEST_F(Wells, SampleIdsAndTheG12Grid) {
  MakeWell();
  Row(u"WSAMPLE", {{u"INVZBEG", u"1"}, {u"INVZEND", u"2"}});
  object_->SAMPLES_CheckInvIds(u"WFILL");  // not a sample table
  EXPECT_TRUE(object_->TABLES_FindTable(u"WSAMPLE")->GetRecord(0)->GetValue(2).empty());
  object_->SAMPLES_CheckInvIds(u"WSAMPLE");
  EXPECT_EQ(object_->TABLES_FindTable(u"WSAMPLE")->GetRecord(0)->GetValue(2).size(), 16u);
  EXPECT_FALSE(object_->SAMPLES_EditG12Sample(u"G1SAMPLE"));
  Make(u"G1BORLOG", {{u"G1HEAD", 1, u"LOCHEAD", {}},
                     {u"G1SAMPLE", 9, u"LOCPRBS", {{u"COMMENTS", u"C"}, {u"INVLENGTH", u"N"}, {u"PENETR", u"N"}}}});
  EXPECT_TRUE(object_->SAMPLES_EditG12Sample(u"g1sample"));
  std::vector<int> fields;
  object_->TABLES_SetGridFldIndexes(u"G1SAMPLE", fields);
  // INVZBEG and INVZEND come first, at 3 and 4. Both measured fields then move ahead of name and
  // remarks, although they are stored behind them. The id at position 2 is not shown in the grid.
  EXPECT_EQ(fields, (std::vector<int>{3, 4, 7, 8, 5, 6}));  // INVLENGTH, PENETR, INVNAME, COMMENTS
}

// ------------------------------------------------------------------ groundwater

std::vector<std::tuple<double, int, std::string>> Levels(const TSVO_GWaterPics& pics) {
  // Reduces the pictures to depth, kind and text in their given order, so that a whole result can
  // be compared at once.
  std::vector<std::tuple<double, int, std::string>> r;
  for (int i = 0; i < pics.Count(); ++i) r.emplace_back(pics[i].LG, pics[i].GWType, ToUtf8(pics[i].Txt));
  return r;
}

TEST_F(Wells, GroundwaterByTheStandardOfTheObjectType) {
  using L = std::vector<std::tuple<double, int, std::string>>;
  // SEP3: date and time on the kind-2 picture only
  Make(u"ABDBSEP3", {{u"S3HEAD", 1, u"LOCHEAD", {}},
                     {u"S3GRUNDW", 16, u"LOCHEADN", {{u"GWF", u"N"}, {u"GWS", u"N"}, {u"GWDATUM", u"D"}, {u"GWZEIT", u"C"}}}});
  // The comma in "2,5" is accepted as a decimal sign by this rule. GWF gives a level of kind 2 and
  // GWS one of kind 3.
  Row(u"S3GRUNDW", {{u"GWF", u"2,5"}, {u"GWS", u"3.1"}, {u"GWDATUM", u"05.03.2024"}, {u"GWZEIT", u"10:30"}});
  TSVO_GWaterPics sep3;
  EXPECT_TRUE(object_->GWATER_CalculatePictures(u"", sep3, CWB_GWSet()));
  ASSERT_EQ(sep3.Count(), 2);
  EXPECT_DOUBLE_EQ(sep3[0].LG, 2.5);
  EXPECT_EQ(sep3[0].GWType, 2);
  // The time is searched for and not compared as a whole text, since the date stands in front of
  // it.
  EXPECT_NE(ToUtf8(sep3[0].Txt).find("10:30h"), std::string::npos);
  EXPECT_EQ(sep3[0].Txt[0], u'\r');
  EXPECT_EQ(sep3[1].GWType, 3);
  EXPECT_TRUE(sep3[1].Txt.empty());

  // OENORM: graphic word 7 with Z above A
  Make(u"OENBGLOC", {{u"ONHEAD", 1, u"LOCHEAD", {}},
                     {u"ONGRUNDW", 16, u"LOCHEADN", {{u"GWART", u"C", u"OEGW"}, {u"GWTIEFEA", u"N"}, {u"GWTIEFEZ", u"N"}}}});
  // The code W7 has the graphic type 7 in the OEGW dictionary. Z gives 3.2 with kind 3 and A gives
  // 4.0 with kind 7, so one record makes two pictures.
  Row(u"ONGRUNDW", {{u"GWART", u"W7"}, {u"GWTIEFEA", u"4.0"}, {u"GWTIEFEZ", u"3.2"}});
  Row(u"ONGRUNDW", {{u"GWART", u"XX"}, {u"GWTIEFEA", u"1.0"}});  // no code definition: nothing
  TSVO_GWaterPics oe;
  EXPECT_TRUE(object_->GWATER_CalculatePictures(u"", oe, CWB_GWSet()));
  EXPECT_EQ(Levels(oe), (L{{3.2, 3, ""}, {4.0, 7, ""}}));

  // G1: day two starts at the depth reached at the end of day one
  Make(u"G1BORLOG", {{u"G1HEAD", 1, u"LOCHEAD", {}},
                     {u"G1WATLEV", 16, u"LOCHEADN",
                      {{u"DRILLDATE", u"D"}, {u"WLSTART", u"C"}, {u"WLEND", u"C"}, {u"BHDEPTH", u"N"}}}});
  // The depth of a picture is the depth of the borehole at that time, while the water level is
  // kept as text in Txt2. Day one starts at 0 and ends at 6, so the start of day two is placed at
  // 6. The sign in ">2" is kept and the number formatted, giving ">2.00".
  Row(u"G1WATLEV", {{u"DRILLDATE", u"05.03.2024"}, {u"WLSTART", u"1.5"}, {u"WLEND", u">2"}, {u"BHDEPTH", u"6"}});
  Row(u"G1WATLEV", {{u"DRILLDATE", u"06.03.2024"}, {u"WLSTART", u"1.7"}, {u"WLEND", u""}, {u"BHDEPTH", u""}});
  TSVO_GWaterPics g1;
  EXPECT_TRUE(object_->GWATER_CalculatePictures(u"", g1, CWB_GWSet()));
  ASSERT_EQ(g1.Count(), 4);
  EXPECT_EQ(Levels(g1)[0], (std::tuple<double, int, std::string>{0, 8, "\r05/03"}));
  EXPECT_EQ(ToUtf8(g1[0].Txt2), "1.50");
  EXPECT_EQ(ToUtf8(g1[1].Txt2), ">2.00");
  EXPECT_EQ(g1[2].GWType, 9);
  EXPECT_EQ(Levels(g1)[3], (std::tuple<double, int, std::string>{6, 8, "\r06/03"}));
}

TEST_F(Wells, TheGeneralRuleReadsMarkedHeadFieldsAndCodedLayers) {
  const std::vector<TableSpec> tables = {
      {u"LGHEAD", 1, u"LOCHEAD", {{u"GWSTART", u"N"}, {u"GWEND", u"N"}, {u"GWNOTE", u"C"}}},
      {u"LGR2GRDW", 16, u"LOCHEADN", {{u"GW", u"N"}}},
      {u"LGLAYER", 2, u"LOCDEPTH", {{u"SOIL", u"C", u"GWLAYER"}}},
  };
  Make(u"LGRBSTV2", tables);
  TSClass_FieldDefs* head =
      object_->ObjectTypeDefinitions()->TableStructures()->TableStructureByDescriptor(u"LGHEAD")->FieldDefs();
  // Options 2, 3 and 4 of a head field mark it as a groundwater level of kind 1, 2 or 3, whatever
  // the field is called.
  head->Field(head->FindFieldIndex(u"GWSTART"))->SetOption(2, true);  // kind 1
  head->Field(head->FindFieldIndex(u"GWEND"))->SetOption(3, true);    // kind 2
  head->Field(head->FindFieldIndex(u"GWNOTE"))->SetOption(4, true);   // kind 3
  object_->GENDATA_SetFieldContent(u"GWSTART", u"5", true, false);
  object_->GENDATA_SetFieldContent(u"GWEND", u"4.5", true, false);
  // a marked value that is no stored number (a comma) gives no level
  object_->GENDATA_SetFieldContent(u"GWNOTE", u"2,5", true, false);
  Row(u"LGR2GRDW", {{u"GW", u"7"}});
  // The bracket holds the depth of the level: GW(2) is groundwater at 2, and its kind 5 is the
  // graphic type of the code GW.
  TSClass_Record* layer = Row(u"LGLAYER", {{u"DEPTH", u"10"}, {u"SOIL", u"GW(2),S"}});
  TSVO_GWaterPics pics;
  CWB_GWSet remove;
  // Asks for levels of kind 5 to be taken out of the layer's text once they have become pictures.
  // With an empty set the text stays as it is.
  remove.set(5);
  EXPECT_TRUE(object_->GWATER_CalculatePictures(u"LGLAYER", pics, remove));
  using L = std::vector<std::tuple<double, int, std::string>>;
  // Levels from the layer, the head fields and the groundwater table end up in one list sorted by
  // depth: 2 from the layer, 4.5 and 5 from the head, 7 from the table.
  EXPECT_EQ(Levels(pics), (L{{2, 5, ""}, {4.5, 2, ""}, {5, 1, ""}, {7, 1, ""}}));
  EXPECT_EQ(ToUtf8(pics[0].GWTypeText), "Groundwater");
  // the level left the layer's text with its cut character
  EXPECT_EQ(ToUtf8(layer->GetValue(u"SOIL")), "S");
  // Calculating pictures has changed data here, so the record must be marked, or the shortened
  // text would not be saved.
  EXPECT_EQ(layer->RecordState(), TRecordState::trst_update);

  // the highest level: kind 1 before kind 4, the shallowest of the kind
  double gw = -1;
  EXPECT_TRUE(object_->GWATER_GetHighestValue(u"LGLAYER", gw));
  // Kind 1 has the levels 5 and 7. The level of 4.5 is shallower but of kind 2, so it does not
  // win.
  EXPECT_DOUBLE_EQ(gw, 5);
  // a head field named as "$FIELD$"
  TSVO_GWaterPics field;
  EXPECT_TRUE(object_->GWATER_CalculatePictures(u"$GWEND$", field, CWB_GWSet()));
  // The named field is the only source now, and its level has kind 1, although the mark on the
  // field made it kind 2 in the general run.
  EXPECT_EQ(Levels(field), (L{{4.5, 1, ""}}));
}

TEST_F(Wells, TheHighestLevelPrefersKindOne) {
  Make(u"ABDBSEP3", {{u"S3HEAD", 1, u"LOCHEAD", {}}, {u"S3GRUNDW", 16, u"LOCHEADN", {{u"GW", u"N"}, {u"GWR", u"N"}}}});
  // The level of 2 is shallower but not of kind 1, so it loses to the 5 entered next and counts
  // only after that record is deleted.
  Row(u"S3GRUNDW", {{u"GWR", u"2"}});
  Row(u"S3GRUNDW", {{u"GW", u"5"}});
  double gw = 0;
  EXPECT_TRUE(object_->GWATER_GetHighestValue(u"", gw));
  EXPECT_DOUBLE_EQ(gw, 5);
  object_->TABLES_FindTable(u"S3GRUNDW")->DeleteRecord(1);
  EXPECT_TRUE(object_->GWATER_GetHighestValue(u"", gw));
  EXPECT_DOUBLE_EQ(gw, 2);
  object_->TABLES_FindTable(u"S3GRUNDW")->DeleteRecord(0);
  EXPECT_FALSE(object_->GWATER_GetHighestValue(u"", gw));
  // The value is set back to 0 when there is no level; the 2 from the call before does not remain.
  EXPECT_DOUBLE_EQ(gw, 0);
}

TEST_F(Wells, TheHighestLevelCountsPicturesOfARuleThatAnswersFalse) {
  // R1: the register table lacks its coded field, so the rule answers false,
  // yet the level table made a picture
  Make(u"R1BORLOG", {{u"R1HEAD", 1, u"LOCHEAD", {}},
                     {u"R1WATLEV", 16, u"LOCHEADN", {{u"DRILLDATE", u"C"}, {u"WLSTART", u"N"}}},
                     {u"R1WATREG", 16, u"LOCHEADN", {{u"WLSTART", u"N"}}}});
  Row(u"R1WATLEV", {{u"WLSTART", u"3.5"}});
  Row(u"R1WATREG", {{u"WLSTART", u"1"}});
  TSVO_GWaterPics pics;
  EXPECT_FALSE(object_->GWATER_CalculatePictures(u"", pics, CWB_GWSet()));
  EXPECT_EQ(pics.Count(), 1);
  double gw = 0;
  // The highest level is judged by the pictures that were made and not by the answer of the rule,
  // so the 3.5 of the level table is still found.
  EXPECT_TRUE(object_->GWATER_GetHighestValue(u"", gw));
  EXPECT_DOUBLE_EQ(gw, 3.5);
}

}  // namespace
}  // namespace stavix
