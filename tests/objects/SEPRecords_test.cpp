// SEP records: head lines through a filter, layer lines, samples and well
// lines, with SEP texts written by the tests.
#include <gtest/gtest.h>

#include <algorithm>

#include "ObjectStoreFixture.h"
#include "core/Ext_Str.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_Record.h"
#include "model/TS_SystemStructures.h"
#include "model/TS_Table.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"
#include "objects/TS_SEPRecords.h"
#include "objects/TS_StavixObject.h"

namespace stavix {
namespace {

// The head fields in this order give the filter positions (1-based).
// 1 LOCID, 2 RECID, 3 KOMMENTAR, 4 TK25, 5 ARFACH, 6 ARNUM, 7 BDATE,
// 8 ZCOORDE, 9 LONGNAME, 10 BDATE6.
TSVO_SEPFltr TestFilter() {
  TSVO_SEPFltr f;
  f.HeadDesc = u"SEPTEST";
  f.Entrys = {{1, 1, 0, 0, 3},  {2, 1, 4, 0, 4},   {2, 5, 2, 0, 5},  {2, 7, 4, 0, 6},
              {2, 15, 8, 0, 7}, {2, 40, 8, 2, 8},  {3, 15, 30, 0, 9}, {3, 50, 6, 0, 10}};
  return f;
}

// Fixture for export and import: it owns the definitions and the objects built on them, and gives
// each test its own state of the shared service table. A test replaces single services through
// SEPRecordServices() and needs no cleanup of its own.
class SEPRecordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    objtest::Prepare();
    // Copied before the test body runs, because SEPRecordServices() hands out one table that
    // outlives the test; a lambda left in it would act on later tests, and those capturing locals
    // by reference would dangle.
    services_ = SEPRecordServices();
  }
  void TearDown() override {
    SEPRecordServices() = services_;
    // The objects were initialised with *otd_, so they are released here, before the fixture's
    // members are destroyed.
    objects_.clear();
  }

  // Builds a table structure from the fields of a system structure followed by the given ones, so
  // the positions of the added fields start behind the system fields: KOMMENTAR is 3 behind
  // LOCHEAD, PETRO 3 behind LOCDEPTH, F6 is 6 behind LOCPRBS. Filters and GetValue calls in the
  // tests rely on these numbers, so inserting a field in the middle shifts them.
  TSClass_TableStructure* AddStructure(TSClass_ObjectType& type, const char16_t* desc, const char16_t* system,
                                       int kind, const std::vector<std::pair<const char16_t*, const char16_t*>>& fields) {
    auto* ts = static_cast<TSClass_TableStructure*>(
        otd_->TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
    ts->FieldDefs()->AssignClass(SystemStructures()->GetSystemStructure(system)->FieldDefs());
    // Type N gets width 10 with two decimals; other types, dates included, get width 60 without
    // decimals.
    for (const auto& [name, t] : fields)
      ts->FieldDefs()->AddField(name, t, String(t) == u"N" ? 10 : 60, String(t) == u"N" ? 2 : 0);
    // The added fields came in after the copied ones, so the field numbers are set anew before
    // anything addresses a field by position.
    ts->FieldDefs()->RenumberFieldCnt();
    ts->Description()->SetTab_Desc(desc);
    ts->Description()->SetTab_Type(uint16_t(kind));
    if (kind == 1) ts->Description()->SetFlag(0, true);
    if (kind == 2) ts->Description()->SetFlag(1, true);  // SEP compatible
    // The object type refers to its tables by name; a structure that is not listed here would not
    // belong to the type.
    type.TableNames()->AddString(desc);
    return ts;
  }

  // Builds the type SEPTEST. Leaving out the head or the layer table is how the tests reach result
  // codes 1 and 3. Further positions used below: XCOORD 11, YCOORD 12, SAVEX 13 and SAVEY 14 in
  // the head; CG3 12 and QUOTED 13 in the layers.
  void MakeDefinitions(bool withHead = true, bool withLayers = true) {
    otd_ = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>();
    TSClass_ObjectType* type = otd_->ObjectTypes()->AddObjectType(u"SEPTEST", u"SEP test", 0);
    if (withHead)
      AddStructure(*type, u"SEPHEAD", u"LOCHEAD", 1,
                   {{u"KOMMENTAR", u"C"}, {u"TK25", u"C"}, {u"ARFACH", u"C"}, {u"ARNUM", u"C"}, {u"BDATE", u"D"},
                    {u"ZCOORDE", u"N"}, {u"LONGNAME", u"C"}, {u"BDATE6", u"D"}, {u"XCOORD", u"C"},
                    {u"YCOORD", u"C"}, {u"SAVEX", u"C"}, {u"SAVEY", u"C"}});
    if (withLayers)
      AddStructure(*type, u"SEPLAYER", u"LOCDEPTH", 2,
                   {{u"PETRO", u"C"}, {u"COLOR", u"C"}, {u"GEN", u"C"}, {u"STRAT", u"C"}, {u"REMARK", u"C"},
                    {u"F6", u"C"}, {u"CG0", u"C"}, {u"CG1", u"C"}, {u"CG2", u"C"}, {u"CG3", u"C"},
                    {u"QUOTED", u"C"}});
    AddStructure(*type, u"SEPSAMPL", u"LOCPRBS", 9,
                 {{u"F6", u"C"}, {u"F7", u"C"}, {u"F8", u"C"}, {u"F9", u"C"}, {u"F10", u"C"}, {u"F11", u"C"}});
    // Runs last, when the type's table names and the structures they refer to are both complete.
    otd_->CheckObjectTypeStructures();
  }

  // Gives a fresh object with project key ABCDEF and number 12, from which the sample keys
  // ABCDEF0012PRB... follow. The default definitions are built only if none exist, so a test that
  // needs others calls MakeDefinitions first. The returned reference stays valid when more objects
  // are added, since the vector holds pointers.
  TSClass_StavixObject& NewObject() {
    if (!otd_) MakeDefinitions();
    objects_.push_back(TS_Stavix::CreateRoot<TSClass_StavixObject>());
    objects_.back()->RUNTIME_InitialisationLoadFromProject(u"DB1", u"ABCDEF", 12, *otd_, u"SEPTEST", u"20240101", 0);
    return *objects_.back();
  }

  // Layer texts as the layer-data area would build them: depth and the five
  // description fields.
  void UseLayerTextDouble() {
    // Returns one text per layer record, with empty fields kept as bare slashes: depth 1.20 and
    // PETRO "S,u" give "1.20/S,u////$". The slashes must stay, because the reader assigns the
    // parts by their order. A missing table gives an empty list.
    SEPRecordServices().LayerFullTextSEPExport = [](TSClass_StavixObject& o, const String& desc) {
      std::vector<String> texts;
      TSClass_Table* t = o.TABLES_FindTable(desc);
      for (int i = 0; t && i < t->RecordCount(); ++i) {
        const TSClass_Record* r = t->GetRecord(i);
        String s = r->GetValue(2);
        for (int f = 3; f <= 7; ++f) s += u"/" + r->GetValue(f);
        texts.push_back(s + u"$");
      }
      return texts;
    };
    // Picks the samples that begin inside the given layer. A layer record stores only its lower
    // depth, so the upper one is taken from the record before it, or is 0 for the first layer.
    SEPRecordServices().SampleList = [](TSClass_StavixObject& o, const String& desc, int layer) {
      std::vector<const TSClass_Record*> list;
      TSClass_Table* t = o.TABLES_FindTable(desc);
      TSClass_Table* s = o.TABLES_FindTableByType(9);
      const double top = layer == 0 ? 0 : t->GetRecord(layer - 1)->GetValueReal(2);
      const double base = t->GetRecord(layer)->GetValueReal(2);
      for (int i = 0; s && i < s->RecordCount(); ++i) {
        const double from = s->GetRecord(i)->GetValueReal(3);
        // The range includes its top and excludes its base, so a sample starting exactly on a
        // boundary is listed once, under the lower layer. With layers down to 1.20 and 4.00, a
        // sample from 2.5 belongs to the second.
        if (from >= top && from < base) list.push_back(s->GetRecord(i));
      }
      return list;
    };
  }

  // Builds a numbered line: key, three-digit number, text. With a ten-character key the text
  // starts at index 13, so Line(k, 1, ...) begins "3725GE0007001".
  static String Line(const String& key, int nr, const String& text) { return key + Ext_Str::IntToStrZeroPad(nr, 3) + text; }

  // The service table as it was before the test; TearDown writes it back.
  TSEPRecordServices services_;
  StavixPtr<TSClass_ObjectTypeDefinitions> otd_;
  // Keeps the objects alive until TearDown, since NewObject hands out plain references.
  std::vector<StavixPtr<TSClass_StavixObject>> objects_;
};

// Shows how the key is put together: TK25 "123" is replaced by "0000", ARFACH "X" by "HY", ARNUM
// "7" is padded to "0007" and an empty one becomes "0000". ARNUM "12345" is not cut, which makes
// that key eleven characters long.
TEST_F(SEPRecordsTest, HeadLinesCarryTheKeyFieldsDatesAndNumbersInTheirColumns) {
  struct Case {
    const char16_t *tk25, *arfach, *arnum, *key;
  };
  for (const Case& c : {Case{u"123", u"GE", u"7", u"0000GE0007"}, Case{u"3725", u"X", u"12345", u"3725HY12345"},
                        Case{u"3725", u"SE", u"", u"3725SE0000"}}) {
    TSClass_StavixObject& o = NewObject();
    o.GENDATA_SetFieldContent(u"KOMMENTAR", u"Demo borehole", true, false);
    o.GENDATA_SetFieldContent(u"TK25", c.tk25, true, false);
    o.GENDATA_SetFieldContent(u"ARFACH", c.arfach, true, false);
    o.GENDATA_SetFieldContent(u"ARNUM", c.arnum, true, false);
    o.GENDATA_SetFieldContent(u"BDATE", u"05.03.1998", true, false);
    o.GENDATA_SetFieldContent(u"BDATE6", u"05.03.1998", true, false);
    o.GENDATA_SetFieldContent(u"ZCOORDE", u"12,5", true, false);
    o.GENDATA_SetFieldContent(u"LONGNAME", u"B 1", true, false);
    // Gives the object a layer table without any layer, so the export returns 0 and the lines are
    // just the comment and two numbered head lines.
    o.TABLES_TableNeeded(String(u"SEPLAYER"));
    std::vector<String> lines;
    EXPECT_EQ(o.EXPORT_WriteSEPToStrings(lines, TestFilter()), 0);
    ASSERT_EQ(lines.size(), 3u);
    // The first line carries the comment alone, without key or number, so the numbering starts
    // with 001 on the second.
    EXPECT_EQ(ToUtf8(lines[0]), "Demo borehole");
    const String key = c.key;
    EXPECT_EQ(ToUtf8(lines[1].substr(0, key.size() + 3)), ToUtf8(key + u"001"));
    EXPECT_EQ(ToUtf8(lines[2].substr(0, key.size() + 3)), ToUtf8(key + u"002"));
    // The longer key of the second case does not fit the fixed columns, so the column checks apply
    // to ten-character keys only.
    if (key.size() != 10) continue;
    EXPECT_EQ(lines[1].size(), 80u);
    EXPECT_EQ(ToUtf8(lines[1].substr(14, 8)), "05031998");     // width 8
    // The value was entered as "12,5" with a decimal comma and is written with a point: "12.50"
    // has five characters, so three blanks fill the width of 8.
    EXPECT_EQ(ToUtf8(lines[1].substr(39, 8)), "   12.50");     // right-aligned, two decimals
    EXPECT_EQ(lines[1][30], u'U');                            // a further head line follows
    EXPECT_EQ(ToUtf8(lines[2].substr(49, 6)), "050398");      // width 6
    EXPECT_EQ(lines[2][30], u' ');
  }
}

// A head line is numbered by the filter line of the entry that begins it,
// also when the filter leaves a line out.
TEST_F(SEPRecordsTest, AHeadLineTakesTheNumberOfItsFilterLine) {
  TSClass_StavixObject& o = NewObject();
  o.GENDATA_SetFieldContent(u"LONGNAME", u"B 1", true, false);
  o.TABLES_TableNeeded(String(u"SEPLAYER"));
  TSVO_SEPFltr f = TestFilter();
  // The list on the right is built with copies of the old entries before the assignment replaces
  // them, so reading f.Entrys here is well defined.
  f.Entrys = {f.Entrys[0], f.Entrys[1], f.Entrys[2], f.Entrys[3], {2, 15, 8, 0, 7}, {4, 15, 30, 0, 9}};
  std::vector<String> lines;
  EXPECT_EQ(o.EXPORT_WriteSEPToStrings(lines, f), 0);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(ToUtf8(lines[1].substr(10, 3)), "001");
  EXPECT_EQ(ToUtf8(lines[2].substr(10, 3)), "003");
  EXPECT_EQ(ToUtf8(Ext_Str::Trim(lines[2].substr(14, 30))), "B 1");
}

// Result codes of the export: 2 when no filter is found, 3 when the layer table is lacking
// although the head lines are written, 1 when there is no head table and nothing is written.
TEST_F(SEPRecordsTest, ExportResults) {
  MakeDefinitions(true, false);
  TSClass_StavixObject& o = NewObject();
  std::vector<String> lines;
  EXPECT_EQ(o.EXPORT_WriteSEPToStrings(lines), 2);  // no filter for the type
  // The service returns a pointer that the export uses after the call, so the filter is kept in a
  // static variable and not in a local one. SameText ignores case, so the type SEPTEST matches
  // "septest".
  SEPRecordServices().FindFilter = [f = TestFilter()](const String& d) -> const TSVO_SEPFltr* {
    static TSVO_SEPFltr kept;
    kept = f;
    return SameText(d, u"septest") ? &kept : nullptr;
  };
  EXPECT_EQ(o.EXPORT_WriteSEPToStrings(lines), 3);  // no layer table: head lines all the same
  EXPECT_EQ(lines.size(), 3u);
  otd_.reset();
  // New definitions have to be in place before NewObject, which would otherwise build the complete
  // set.
  MakeDefinitions(false, true);
  std::vector<String> none;
  EXPECT_EQ(NewObject().EXPORT_WriteSEPToStrings(none), 1);
  EXPECT_TRUE(none.empty());
}

// Lengths on and just beyond the limit: 63 gives one piece, 64 gives 63 and 1, 127 gives 63, 63
// and 1. With the 13 characters of key and number a full layer line has 76.
TEST_F(SEPRecordsTest, LayerTextIsCutIntoLinesOfSixtyThreeCharacters) {
  for (size_t length : {63u, 64u, 127u}) {
    TSClass_StavixObject& o = NewObject();
    o.TABLES_TableNeeded(String(u"SEPLAYER"))->AppendObjectRecord(false)->SetValue(2, u"1.00");
    SEPRecordServices().LayerFullTextSEPExport = [length](TSClass_StavixObject&, const String&) {
      // The second, empty text must not add a line of its own.
      return std::vector<String>{String(length, u'x'), String()};
    };
    std::vector<String> lines;
    EXPECT_EQ(o.EXPORT_WriteSEPToStrings(lines, TestFilter()), 0);
    std::vector<size_t> pieces;
    // Index 3 is the first line after the comment and the two head lines. Layer lines are numbered
    // from 100, so index 3 carries 100 and index 4 carries 101.
    for (size_t i = 3; i < lines.size(); ++i) {
      EXPECT_EQ(ToUtf8(lines[i].substr(10, 3)), std::to_string(100 + i - 3));
      pieces.push_back(lines[i].size() - 13);
    }
    std::vector<size_t> expected;
    for (size_t left = length; left > 0; left -= std::min<size_t>(left, 63)) expected.push_back(std::min<size_t>(left, 63));
    EXPECT_EQ(pieces, expected) << length;
  }
}

TEST_F(SEPRecordsTest, EachEntryReadsAtMostOneLineOnAndShortLinesGiveNoValue) {
  TSClass_StavixObject& o = NewObject();
  TSVO_SEPFltr f;
  // The entries skip line 2: each entry naming a later line still reads
  // only the next one, so the later entries read from the wrong lines.
  f.Entrys = {{1, 1, 0, 0, 3}, {3, 1, 4, 0, 4}, {3, 5, 2, 0, 5}, {3, 20, 10, 0, 9}, {3, 7, 0, 0, 6}};
  const std::vector<String> sep = {u"comment", u"1234GE", u"line three", u"never read"};
  EXPECT_EQ(o.IMPORT_ReadSEP1(sep, f, 0, u"", u""), 0);
  EXPECT_EQ(ToUtf8(o.GENDATA_GetFieldContent(u"KOMMENTAR")), "comment");
  EXPECT_EQ(ToUtf8(o.GENDATA_GetFieldContent(u"TK25")), "1234");   // from the second line
  // Columns 5 and 6 of "line three" hold a blank and "t"; the blank is trimmed away.
  EXPECT_EQ(ToUtf8(o.GENDATA_GetFieldContent(u"ARFACH")), "t");    // from the third line
  EXPECT_EQ(o.GENDATA_GetFieldContent(u"LONGNAME"), u"");          // the line ends before column 29
  EXPECT_EQ(ToUtf8(o.GENDATA_GetFieldContent(u"ARNUM")), "hree");  // width 0: the rest of the line

  // A width-0 field always counts: empty at position 6 it becomes "0".
  TSClass_StavixObject& o2 = NewObject();
  TSVO_SEPFltr f2;
  f2.Entrys = {{1, 30, 0, 0, 6}, {1, 1, 40, 0, 3}};
  EXPECT_EQ(o2.IMPORT_ReadSEP1({u"short"}, f2, 0, u"", u""), 0);
  EXPECT_EQ(ToUtf8(o2.GENDATA_GetFieldContent(u"ARNUM")), "0");
  // A field with a width needs a line that reaches its last column: "short" has 5 characters, the
  // field asks for 40, so no value is set, not even a partial one.
  EXPECT_EQ(o2.GENDATA_GetFieldContent(u"KOMMENTAR"), u"");
  // Lines ending inside the head part.
  EXPECT_EQ(NewObject().IMPORT_ReadSEP1({u"comment"}, TestFilter(), 0, u"", u""), 2);
}

// Eight digits are day, month and full year. With six digits the century is added: 98 becomes
// 1998, 21 becomes 2021. Seven digits fit neither form and the text is kept as it was read.
TEST_F(SEPRecordsTest, DatesOfSixOrEightDigits) {
  struct Case {
    const char16_t *digits, *expected;
  };
  for (const Case& c : {Case{u"05031998", u"05.03.1998"}, Case{u"050398", u"05.03.1998"},
                        Case{u"050321", u"05.03.2021"}, Case{u"0503199", u"0503199"}}) {
    TSClass_StavixObject& o = NewObject();
    TSVO_SEPFltr f;
    f.Entrys = {{1, 1, 0, 0, 7}};
    EXPECT_EQ(o.IMPORT_ReadSEP1({c.digits}, f, 0, u"", u""), 0);
    EXPECT_EQ(ToUtf8(o.GENDATA_GetFieldContent(u"BDATE")), ToUtf8(c.expected));
  }
}

// The first digit of a Gauss-Krüger easting is the number of its strip, so 3500000 lies on the
// central meridian of strip 3. Meridian 0 leaves the coordinates alone; 3 moves them to strip 4
// and 1 to strip 2, while 7 ends in strip 3 again.
TEST_F(SEPRecordsTest, CoordinatesMoveIntoTheStripOfTheMeridian) {
  TSVO_SEPFltr f;
  f.Entrys = {{1, 1, 7, 0, 11}, {1, 9, 7, 0, 12}};  // easting, northing
  struct Case {
    int32_t meridian;
    char strip;  // the first digit of the easting after the transformation
  };
  for (const Case& c : {Case{0, '3'}, Case{3, '4'}, Case{1, '2'}, Case{7, '3'}}) {
    TSClass_StavixObject& o = NewObject();
    EXPECT_EQ(o.IMPORT_ReadSEP1({u"3500000 5800000"}, f, c.meridian, u"SAVEX", u"SAVEY"), 0);
    const std::string x = ToUtf8(o.GENDATA_GetFieldContent(u"XCOORD"));
    ASSERT_FALSE(x.empty());
    EXPECT_EQ(x[0], c.strip) << c.meridian << " " << x;
    // Without a transformation the northing must be exactly the same. In a neighbouring strip the
    // point lies three degrees off the central meridian, which changes the northing by a few
    // kilometres, hence the wide tolerance.
    EXPECT_NEAR(o.GENDATA_GetFieldContentReal(u"YCOORD"), 5800000, c.meridian == 0 ? 0 : 5000);
    // The coordinates as read go into the two named fields only when a meridian is given;
    // otherwise those fields stay empty.
    EXPECT_EQ(ToUtf8(o.GENDATA_GetFieldContent(u"SAVEX")), c.meridian == 0 ? "" : "3500000");
    EXPECT_EQ(ToUtf8(o.GENDATA_GetFieldContent(u"SAVEY")), c.meridian == 0 ? "" : "5800000");
  }
}

// The type LGRBSTV2 gets additional values on import: the name is repeated in ORIGNAME, VERTR and
// UEBERVON are set, and a record in LGR2SVST takes the author and the same "FR".
TEST_F(SEPRecordsTest, SecondGenerationObjectsTakeTheSurveyDateAndAVersionRecord) {
  otd_ = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>();
  TSClass_ObjectType* type = otd_->ObjectTypes()->AddObjectType(u"LGRBSTV2", u"SEP 2", 0);
  AddStructure(*type, u"LGR2HEAD", u"LOCHEAD", 1,
               {{u"LONGNAME", u"C"}, {u"AUTOR", u"C"}, {u"BZEITA_T", u"C"}, {u"BZEITA_M", u"C"}, {u"BZEITA_J", u"C"},
                {u"ORIGNAME", u"C"}, {u"VERTR", u"C"}, {u"UEBERVON", u"C"}});
  AddStructure(*type, u"LGR2SVDA", u"LOCDEPTH", 2,
               {{u"PETRO", u"C"}, {u"COLOR", u"C"}, {u"GEN", u"C"}, {u"STRAT", u"C"}, {u"REMARK", u"C"}});
  AddStructure(*type, u"LGR2SVST", u"LOCDEPTH", 2,
               {{u"F3", u"C"}, {u"F4", u"C"}, {u"F5", u"C"}, {u"F6", u"C"}, {u"F7", u"C"}, {u"F8", u"C"}});
  otd_->CheckObjectTypeStructures();
  // Made by hand because NewObject is tied to the type SEPTEST and the object number 12.
  objects_.push_back(TS_Stavix::CreateRoot<TSClass_StavixObject>());
  TSClass_StavixObject& o = *objects_.back();
  o.RUNTIME_InitialisationLoadFromProject(u"DB1", u"ABCDEF", 3, *otd_, u"LGRBSTV2", u"20240101", 0);
  TSVO_SEPFltr f;
  // Position 200 is no field of this head table. Its eight digits from column 12, "05031998", are
  // split into BZEITA_T, BZEITA_M and BZEITA_J. The author has width 0 and takes everything from
  // column 21.
  f.Entrys = {{1, 1, 10, 0, 3}, {1, 12, 8, 0, 200}, {1, 21, 0, 0, 4}};
  const String k = u"0000HY0003";
  EXPECT_EQ(o.IMPORT_ReadSEP1({u"Well 3     05031998 Miller", Line(k, 100, u"2.00/S$")}, f, 0, u"", u""), 0);
  EXPECT_EQ(ToUtf8(o.GENDATA_GetFieldContent(u"BZEITA_T")), "05");
  EXPECT_EQ(ToUtf8(o.GENDATA_GetFieldContent(u"BZEITA_M")), "03");
  EXPECT_EQ(ToUtf8(o.GENDATA_GetFieldContent(u"BZEITA_J")), "1998");
  EXPECT_EQ(ToUtf8(o.GENDATA_GetFieldContent(u"ORIGNAME")), "Well 3");
  EXPECT_EQ(ToUtf8(o.GENDATA_GetFieldContent(u"VERTR")), "2");
  EXPECT_EQ(ToUtf8(o.GENDATA_GetFieldContent(u"UEBERVON")), "FR");
  TSClass_Table* versions = o.TABLES_FindTable(u"LGR2SVST");
  ASSERT_NE(versions, nullptr);
  ASSERT_EQ(versions->RecordCount(), 1);
  EXPECT_EQ(ToUtf8(versions->GetRecord(0)->GetValue(2)), "0");
  EXPECT_EQ(ToUtf8(versions->GetRecord(0)->GetValue(3)), "Miller");
  EXPECT_EQ(ToUtf8(versions->GetRecord(0)->GetValue(5)), "FR");
  TSClass_Table* layers = o.TABLES_FindTable(u"LGR2SVDA");
  ASSERT_NE(layers, nullptr);
  ASSERT_EQ(layers->RecordCount(), 1);
  EXPECT_EQ(ToUtf8(layers->GetRecord(0)->GetValue(2)), "0");  // field 2 of LGR2SVDA, not the depth
}

// One layer may span several lines: texts are joined until the dollar. The line numbered 42 and
// the one too short for key and number are passed over without ending the layer. After five
// slash-separated fields come the samples, split by semicolons and then by commas. The doubled
// dollar at the end adds no third layer.
TEST_F(SEPRecordsTest, LayersRunUntilTheDollarAndSamplesAreRead) {
  TSClass_StavixObject& o = NewObject();
  const String k = u"3725GE0007";
  const std::vector<String> sep = {
      u"comment", Line(k, 1, u" 20240101"), Line(k, 2, u" long name"),
      Line(k, 100, u"2.50/S,u/brown/"), Line(k, 42, u"NOT A LAYER LINE"), u"short",
      Line(k, 101, u"fluvial/q/'soft'x rest,/2.50-3.00(K=1), core(wet), bag(a:b), 7;4.0(A);2,5-3(B)$"),
      Line(k, 102, u"4.00/G$$")};
  EXPECT_EQ(o.IMPORT_ReadSEP1(sep, TestFilter(), 0, u"", u""), 0);
  TSClass_Table* layers = o.TABLES_FindTable(u"SEPLAYER");
  ASSERT_NE(layers, nullptr);
  ASSERT_EQ(layers->RecordCount(), 2);
  const TSClass_Record* r = layers->GetRecord(0);
  EXPECT_EQ(ToUtf8(r->GetValue(2)), "2.50");
  EXPECT_EQ(ToUtf8(r->GetValue(3)), "S,u");
  EXPECT_EQ(ToUtf8(r->GetValue(4)), "brown");
  EXPECT_EQ(ToUtf8(r->GetValue(5)), "fluvial");
  EXPECT_EQ(ToUtf8(r->GetValue(6)), "q");
  EXPECT_EQ(ToUtf8(r->GetValue(7)), "rest");     // the rest of the fifth field
  EXPECT_EQ(ToUtf8(r->GetValue(13)), "'soft'x");  // quoted texts with the character after them
  EXPECT_EQ(ToUtf8(layers->GetRecord(1)->GetValue(2)), "4.00");

  TSClass_Table* samples = o.TABLES_FindTableByType(9);
  ASSERT_NE(samples, nullptr);
  ASSERT_EQ(samples->RecordCount(), 3);
  // Traced from "2.50-3.00(K=1), core(wet), bag(a:b), 7": the first part gives the range and "K"
  // without "=1"; the second puts "core" into field 7 and its bracket into 6; the third fills 8
  // and, split at the colon, 9 and 10; the fourth goes to 11.
  const TSClass_Record* s0 = samples->GetRecord(0);
  EXPECT_DOUBLE_EQ(s0->GetValueReal(3), 2.5);
  EXPECT_DOUBLE_EQ(s0->GetValueReal(4), 3.0);
  EXPECT_EQ(ToUtf8(s0->GetValue(5)), "K");
  EXPECT_EQ(ToUtf8(s0->GetValue(7)), "core");
  EXPECT_EQ(ToUtf8(s0->GetValue(6)), "wet");
  EXPECT_EQ(ToUtf8(s0->GetValue(8)), "bag");
  EXPECT_EQ(ToUtf8(s0->GetValue(9)), "a");
  EXPECT_EQ(ToUtf8(s0->GetValue(10)), "b");
  EXPECT_EQ(ToUtf8(s0->GetValue(11)), "7");
  // The reader makes the key itself from project, object number and the record's own RecordID, so
  // the expected text is built from that ID and not from the index.
  EXPECT_EQ(ToUtf8(s0->GetValue(2)), "ABCDEF0012PRB" + ToUtf8(Ext_Str::IntToStrZeroPad(s0->RecordID, 3)));
  const TSClass_Record* s1 = samples->GetRecord(1);
  // "4.0(A)" names a single depth, which is stored as both start and end.
  EXPECT_DOUBLE_EQ(s1->GetValueReal(3), 4.0);
  EXPECT_DOUBLE_EQ(s1->GetValueReal(4), 4.0);
  EXPECT_EQ(ToUtf8(s1->GetValue(5)), "A");
  // A comma inside a depth splits the sample: "2" is the whole first part,
  // the rest becomes the second part.
  const TSClass_Record* s2 = samples->GetRecord(2);
  EXPECT_DOUBLE_EQ(s2->GetValueReal(3), 2.0);
  EXPECT_DOUBLE_EQ(s2->GetValueReal(4), 2.0);
  EXPECT_EQ(s2->GetValue(5), u"");
  EXPECT_EQ(ToUtf8(s2->GetValue(7)), "5-3");
  EXPECT_EQ(ToUtf8(s2->GetValue(6)), "B");
}

// The import uses 1 for a missing head table and 3 for a missing layer table. The three lines in
// the second call cover the head part of the filter; with fewer the result would be 2.
TEST_F(SEPRecordsTest, ReadResultsWithoutHeadOrLayerTable) {
  MakeDefinitions(false, true);
  EXPECT_EQ(NewObject().IMPORT_ReadSEP1({u"x"}, TestFilter(), 0, u"", u""), 1);
  otd_.reset();
  MakeDefinitions(true, false);
  EXPECT_EQ(NewObject().IMPORT_ReadSEP1({u"a", u"b", u"c"}, TestFilter(), 0, u"", u""), 3);
}

TEST_F(SEPRecordsTest, WellLinesAddSectionsAndTheBoreholeEndsAtTheEndDepth) {
  std::vector<std::vector<double>> bore, filters, fills;
  SEPRecordServices().AddBohrloch = [&](TSClass_StavixObject&, double from, double to, int32_t dia) {
    bore.push_back({from, to, double(dia)});
  };
  SEPRecordServices().AddFilter = [&](TSClass_StavixObject&, int32_t kind, double from, double to, double dia,
                                      const String&) { filters.push_back({double(kind), from, to, dia}); };
  SEPRecordServices().AddVerfullung = [&](TSClass_StavixObject&, int32_t kind, double from, double to) {
    fills.push_back({double(kind), from, to});
  };
  TSVO_SEPFltr f;
  f.Entrys.push_back({1, 1, 10, 0, 8});  // ZCOORDE from line 1
  // An entry moves the reader on by one line at most, so each line up to 19 needs an entry of its
  // own. Position 0 stores nothing in the head; the entries are there to advance.
  for (uint8_t l = 2; l <= 19; ++l) f.Entrys.push_back({l, 1, 1, 0, 0});
  std::vector<String> sep(19, String(80, u' '));
  sep[0] = u"     25.00";
  // Takes line and column 1-based, as the filter does, and overwrites as many characters as the
  // text has, so the line keeps its 80 characters and the other columns stay in place.
  auto put = [&](int line, int col, const char16_t* text) { sep[size_t(line - 1)].replace(size_t(col - 1), String(text).size(), text); };
  put(14, 62, u"  146");
  put(15, 52, u"  1.0  5.0 115PVC");
  put(16, 15, u"  5.0");
  put(16, 21, u"  9.0");
  put(16, 27, u" 115");
  put(17, 15, u"x.0");  // not a number: no section
  put(17, 21, u"  9.0");
  put(17, 27, u" 115");
  put(18, 15, u"  0.0  2.0");
  put(18, 36, u"  2.0  4.0");
  sep[18] = u"short";  // line 19 is shorter than the field: no value, nothing read past its end
  EXPECT_EQ(NewObject().IMPORT_ReadSEP1(sep, f, 0, u"", u""), 0);
  ASSERT_EQ(bore.size(), 1u);
  EXPECT_EQ(bore[0], (std::vector<double>{0, 25, 146}));
  ASSERT_EQ(filters.size(), 2u);
  EXPECT_EQ(filters[0], (std::vector<double>{1, 1, 5, 115}));
  EXPECT_EQ(filters[1], (std::vector<double>{2, 5, 9, 115}));
  ASSERT_EQ(fills.size(), 2u);
  EXPECT_EQ(fills[0], (std::vector<double>{1, 0, 2}));
  EXPECT_EQ(fills[1], (std::vector<double>{1, 2, 4}));
}

TEST_F(SEPRecordsTest, ExportImportExportGivesIdenticalLines) {
  UseLayerTextDouble();
  TSClass_StavixObject& o = NewObject();
  o.GENDATA_SetFieldContent(u"KOMMENTAR", u"Demo borehole", true, false);
  o.GENDATA_SetFieldContent(u"TK25", u"3725", true, false);
  o.GENDATA_SetFieldContent(u"ARFACH", u"GE", true, false);
  o.GENDATA_SetFieldContent(u"ARNUM", u"0007", true, false);
  o.GENDATA_SetFieldContent(u"BDATE", u"05.03.1998", true, false);
  o.GENDATA_SetFieldContent(u"ZCOORDE", u"12.5", true, false);
  o.GENDATA_SetFieldContent(u"LONGNAME", u"Demo 1", true, false);
  TSClass_Table* layers = o.TABLES_TableNeeded(String(u"SEPLAYER"));
  for (auto [depth, petro] : {std::pair{u"1.20", u"S,u"}, std::pair{u"4.00", u"G,s,with a long description that runs past one line"}}) {
    TSClass_Record* r = layers->AppendObjectRecord(false);
    r->SetValue(2, depth);
    r->SetValue(3, petro);
  }
  // Starts at 2.5 and so falls into the second layer, from 1.20 to 4.00.
  TSClass_Record* s = o.TABLES_TableNeeded(9)->AppendObjectRecord(false);
  s->SetValue(3, u"2.5");
  s->SetValue(4, u"3");
  s->SetValue(5, u"K");
  std::vector<String> first;
  ASSERT_EQ(o.EXPORT_WriteSEPToStrings(first, TestFilter()), 0);
  TSClass_StavixObject& back = NewObject();
  ASSERT_EQ(back.IMPORT_ReadSEP1(first, TestFilter(), 0, u"", u""), 0);
  std::vector<String> second;
  ASSERT_EQ(back.EXPORT_WriteSEPToStrings(second, TestFilter()), 0);
  EXPECT_EQ(second, first);
  // Three lines are head lines. The text of the second layer, "4.00/G,s,...////$", has 61
  // characters and would still fit on one line, so more than five lines come about only when the
  // sample is written as well.
  EXPECT_GT(first.size(), 5u);
  for (const String& l : first) EXPECT_LE(l.size(), 80u);
}

// The object's own wiring (the layer texts of the location object and its
// sample lists, as AddSEPRecordHooks registers them) written out and read
// back through the SEP reader: the layers with their fields and the samples
// of each layer's depth range come back.
TEST_F(SEPRecordsTest, TheObjectsOwnLayerTextsAndSampleListsTravelThroughTheReader) {
  // Puts the real services in place of a double; TearDown removes them again with the rest.
  AddSEPRecordHooks();
  TSClass_StavixObject& o = NewObject();
  o.GENDATA_SetFieldContent(u"LONGNAME", u"Wired", true, false);
  TSClass_Table* layers = o.TABLES_TableNeeded(String(u"SEPLAYER"));
  const struct {
    const char16_t *Depth, *Petro, *Color;
  } kLayers[] = {{u"1.20", u"Sand", u"brown"}, {u"4.00", u"Clay", u"grey"}};
  for (const auto& l : kLayers) {
    TSClass_Record* r = layers->AppendObjectRecord(false);
    r->SetValue(2, l.Depth);
    r->SetValueByFieldName(u"PETRO", l.Petro);
    r->SetValueByFieldName(u"COLOR", l.Color);
  }
  const struct {
    // P1 lies in the first layer, down to 1.20; P2 and P3 start within the second. They come back
    // in the same order because the layers are read from top to bottom.
    const char16_t *From, *To, *Name;
  } kSamples[] = {{u"0.50", u"1.00", u"P1"}, {u"2.00", u"3.00", u"P2"}, {u"3.00", u"3.50", u"P3"}};
  TSClass_Table* samples = o.TABLES_TableNeeded(9);
  for (const auto& p : kSamples) {
    TSClass_Record* r = samples->AppendObjectRecord(false);
    // Builds the key in the form the reader gives to samples: project, object number, PRB and
    // record ID.
    r->SetValue(2, Ext_Str::BuildPaddedKey(u"ABCDEF", 12, u"PRB", r->RecordID));
    r->SetValue(3, p.From);
    r->SetValue(4, p.To);
    r->SetValue(5, p.Name);
  }
  std::vector<String> lines;
  ASSERT_EQ(o.EXPORT_WriteSEPToStrings(lines, TestFilter()), 0);
  String all;
  // Cuts off key and number and joins the texts, because a layer text is split every 63 characters
  // and a sample such as "0.50-1.00(P1)" could otherwise be torn apart between two lines. Lines of
  // 13 characters or fewer add nothing.
  for (const String& l : lines) all += l.size() > 13 ? l.substr(13) : String();
  EXPECT_NE(all.find(u"Sand"), String::npos) << ToUtf8(all);
  EXPECT_NE(all.find(u"0.50-1.00(P1)"), String::npos) << ToUtf8(all);

  TSClass_StavixObject& back = NewObject();
  ASSERT_EQ(back.IMPORT_ReadSEP1(lines, TestFilter(), 0, u"", u""), 0);
  const TSClass_Table* read = back.TABLES_FindTable(u"SEPLAYER");
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->RecordCount(), 2);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    // Depths of layers are compared as numbers, so their notation does not matter; the sample
    // depths below must come back as the same text.
    EXPECT_DOUBLE_EQ(read->GetRecord(i)->GetValueReal(2), Ext_Str::TextToFloat(kLayers[i].Depth));
    EXPECT_EQ(read->GetRecord(i)->GetValue(u"PETRO"), kLayers[i].Petro);
    EXPECT_EQ(read->GetRecord(i)->GetValue(u"COLOR"), kLayers[i].Color);
  }
  const TSClass_Table* readSamples = back.TABLES_FindTableByType(9);
  ASSERT_NE(readSamples, nullptr);
  ASSERT_EQ(readSamples->RecordCount(), 3);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(readSamples->GetRecord(i)->GetValue(3), kSamples[i].From);
    EXPECT_EQ(readSamples->GetRecord(i)->GetValue(4), kSamples[i].To);
    EXPECT_EQ(readSamples->GetRecord(i)->GetValue(5), kSamples[i].Name);
  }
}

}  // namespace
}  // namespace stavix

#include "LayerFixture.h"

namespace stavix {
namespace {

// Recoding through the fixture's soil dictionary: codes of code group 3
// (symbol codes) move to the tenth field after the depth, other codes stay.
class SEPRecodeTest : public laytest::LayerFixture {};

// LOCDEPTH supplies positions 1 and 2, so F1 to F11 are positions 3 to 13. The codes start in F1
// at 3, the moved ones are expected in F10 at 12, and F6 at 8 must be empty afterwards.
TEST_F(SEPRecodeTest, GroupCodesMoveAndTheSixthFieldIsCleared) {
  otd_ = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>();
  TSClass_ObjectType* type = otd_->ObjectTypes()->AddObjectType(u"RECODE", u"Recode", 0);
  auto* ts = static_cast<TSClass_TableStructure*>(
      otd_->TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
  ts->FieldDefs()->AssignClass(SystemStructures()->GetSystemStructure(u"LOCDEPTH")->FieldDefs());
  for (int i = 1; i <= 11; ++i) {
    TSClass_FieldDef* f = ts->FieldDefs()->AddField(u"F" + IntToStr(i), u"C", 60, 0);
    // Source and target of the move both need the dictionary; a field without one, like F2, keeps
    // its text.
    if (i == 1 || i == 10) f->SetField_Dic(u"LSOIL");
  }
  ts->FieldDefs()->RenumberFieldCnt();
  ts->Description()->SetTab_Desc(u"RCLAYER");
  ts->Description()->SetTab_Type(2);
  ts->Description()->SetFlag(1, true);
  type->TableNames()->AddString(u"RCLAYER");
  otd_->CheckObjectTypeStructures();
  object_ = TS_Stavix::CreateRoot<TSClass_StavixObject>();
  object_->RUNTIME_InitialisationLoadFromProject(u"DB1", u"PRJ001", 1, *otd_, u"RECODE", u"20240101", 0);
  TSClass_Table* t = object_->TABLES_TableNeeded(String(u"RCLAYER"));
  TSClass_Record* r = t->AppendObjectRecord(false);
  r->SetValue(2, u"1.00");
  r->SetValue(3, u"S,sy,u");
  // Of the three codes only "sy" is of group 3: it has to leave position 3 and turn up in 12,
  // while "S" stays.
  r->SetValue(4, u"plain text");  // no dictionary: kept
  r->SetValue(8, u"sixth");
  object_->IMPORT_RecodeSEPRecord(*r, *t->TableStructure());
  const std::string own = ToUtf8(r->GetValue(3)), moved = ToUtf8(r->GetValue(12));
  // Searches for the codes instead of comparing whole texts, so the test does not depend on how
  // the remaining codes are separated.
  EXPECT_NE(own.find('S'), std::string::npos) << own;
  EXPECT_EQ(own.find("sy"), std::string::npos) << own;
  EXPECT_NE(moved.find("sy"), std::string::npos) << moved;
  EXPECT_EQ(ToUtf8(r->GetValue(4)), "plain text");
  EXPECT_EQ(r->GetValue(8), u"");
  EXPECT_EQ(ToUtf8(r->GetValue(2)), "1.00");
}

}  // namespace
}  // namespace stavix
