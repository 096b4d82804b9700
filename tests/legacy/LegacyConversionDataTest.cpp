// The previous generation's data records loaded through the loaders of the
// current classes: object queries with their selections, location objects,
// the document trees of projects, and the exchange-format filters that the
// SEP export test of queries asks.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "LegacyConversionEnvironment.h"
#include "LegacyConversionFixtures.h"
#include "core/EStavixError.h"
#include "core/StavixStream.h"
#include "core/TS_StringList.h"
#include "legacy/LEG_DataConversion.h"
#include "legacy/LEG_RecordsMeasurements.h"
#include "legacy/LEG_RecordsObjectTypes.h"
#include "legacy/LEG_SystemFiles.h"
#include "measurements/TS_MeasurementDescription.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "model/TS_TableData.h"
#include "model/TS_TableStructure.h"
#include "objects/TS_StavixObject.h"
#include "projectstore/ADC_OBJ.h"
#include "projectstore/TS_ProjectParams.h"
#include "queries/TS_PreSelection.h"
#include "queries/TS_SQQueries.h"
#include "queries/TS_SQQuery.h"
#include "queries/TS_SQResult.h"
#include "queries/TS_SQSingleQuery.h"
#include "queries/TS_SQTables.h"
#include "queries/TS_SQVisuals.h"
#include "queries/TS_SQWhere.h"
#include "queries/TS_Selector.h"

namespace stavix {
namespace {

using legacytest::CheckedClassXml;
using legacytest::TRecordBytes;
using legacytest::TTempFolder;

// Each test gets a fixture object of its own, so dir_ is a new folder per test and is deleted with
// it. The registration in SetUp runs before each test, but the work behind it is done once per
// program.
class LegacyDataConversion : public ::testing::Test {
 protected:
  void SetUp() override { legacytest::PrepareLegacyConversion(); }
  TTempFolder dir_;
};

// Project parameters (record 2086).
TRecordBytes ProjectRecord(const std::string& id, const std::string& a, const std::string& c) {
  TRecordBytes b;
  // The second text is expected to leave no trace in the converted project. Of the other two, c
  // matters to the tests: with "C:\\data" the project's property 7 becomes that path.
  b.Id(2086).U8(0).Text(a).Text("dropped").Text(c).U8(0).U8(0);
  // The id field is six characters wide, which "PRJ001" fills exactly; a longer id would be cut by
  // ShortString and could fall together with another project.
  b.ShortString(id, 6).ShortString("Project " + id, 40).ShortString("", 40).U8('P').I32(9);
  return b.ShortString("Meyer", 20).Double(44000);
}

// A selection collection (record 2132) of one selection for W01.
TRecordBytes SelectionsRecord() {
  TRecordBytes b;
  b.Id(2132).Identity("Stavix30-Selection", 1, 0).U32(1);
  // The 2 given to Coll has to match the number of 2130 records that follow, because the items
  // carry no end mark. The second of them has no filter lines, so the group query test expects one
  // selector from two stored ones.
  b.Id(2131).Desc4("W01").Text("Neutral").I32(0).Coll(2);
  b.Id(2130).Desc4("W01").Text("pH range").I32(0).StrList({"PH >= 5", " AND ", "PH < 10"}).StrList({});
  b.Text("").Text("").Text("").Text("").Text("");
  b.Id(2130).Desc4("W01").Text("empty").I32(0).StrList({}).StrList({});
  b.Text("").Text("").Text("").Text("").Text("");
  return b;
}

// A stored object query (record 3606) of major 2.
TRecordBytes ObjectQueryRecord(uint8_t type, const std::string& name = "Deep boreholes") {
  TRecordBytes b;
  // The type byte decides the layout further down: only type 2 carries the project and object
  // lists. Type 2 loads as sqqet_group and type 0 as sqqet_sqlselect.
  b.Id(3606).Identity("Stavix30-LOCMESQUERY", 2, 0).Text(name).U8(0).U8(type).U8(1).Bool(true);
  b.Coll(2);
  b.Id(3605).Text("Part 1").Text("$U-LOCREG-_LOC_");
  // Conditions nest in two levels: the outer collection holds the OR groups, the inner one the AND
  // conditions of a group. Here that is one group with two conditions, so Where()->Count() is 1
  // and AndCount() is 2.
  b.Coll(1).Id(3603).Coll(2).Id(3602).Text("LOCREG.DEPTH").Text("> 10").Id(3602).Text("LOCREG.NAME").Text("LIKE 'B%'");
  // The last byte of each column is its sort: 1 for NAME comes out as descending, 2 for DEPTH as
  // not sorted.
  b.Coll(2).Id(3604).Text("LOCREG.NAME").Text("Name").U8(1).Id(3604).Text("LOCREG.DEPTH").Text("").U8(2);
  // The flag and text that close a part tell whether it is free SQL. False with an empty text
  // leaves Part 1 a joined query; Part 2 ends in true and "SELECT 1" and becomes a UserSQL query.
  b.Bool(false).Text("");
  b.Id(3605).Text("Part 2").Text("LOCREG").Coll(0).Coll(0).Bool(true).Text("SELECT 1");
  if (type == 2) {
    // PRJ001 is stored twice with different texts, so that the test can tell which of the two
    // records is kept. The count of 3 includes the repeated one.
    b.Coll(3).Append(ProjectRecord("PRJ001", "LocDataBase", "C:\\data")).Append(ProjectRecord("PRJ001", "x", ""));
    b.Append(ProjectRecord("PRJ002", "Demo", ""));
    // The two objects are identified differently: 3600 by project and number 7, 3601 by one
    // 16-character id, made of "PRJ001", "0007" and "PRB001".
    b.Coll(2).Id(3600).I16(0).I16(0).ShortString("PRJ001", 6).I16(7).Text("B7");
    b.Id(3601).I16(0).I16(0).ShortString("PRJ0010007PRB001", 16).Text("Sample 1");
  }
  // These fields follow in both layouts. A loader that looked for projects in a query of another
  // type would take this byte and the selections for the start of a collection.
  b.U8(2).Append(SelectionsRecord());
  return b;
}

// One record of type 2 covers every branch of ObjectQueryRecord, and the checks follow the stream
// order: head, parts, projects, objects, selections. A change to that builder therefore usually
// needs a change to the expected values here.
TEST_F(LegacyDataConversion, AGroupQueryConvertsWithItsPartsProjectsObjectsAndSelections) {
  const auto file = dir_.Path() / "QUERY.SQY";
  ObjectQueryRecord(2).WriteTo(file);
  StavixPtr<TSClass_SQQueryHeader> header = CreateSQQuery();
  // The factory returns the header type, so the cast gives access to the query's own methods. The
  // pointer q owns nothing; header has to stay alive as long as q is used.
  auto* q = dynamic_cast<TSClass_SQQuery*>(header.get());
  ASSERT_NE(q, nullptr);
  q->LoadStavixClassFromFile(file.string());
  EXPECT_EQ(q->QueryName(), u"Deep boreholes");
  EXPECT_EQ(q->GetQueryType(), TSQ_QueryType::sqsqt_LocTypes);
  EXPECT_EQ(q->GetQueryExecuteType(), TSQ_QueryExecuteType::sqqet_group);
  TSClass_SQSingleQueries* parts = q->Queries()->UnionQueries();
  ASSERT_EQ(parts->Count(), 2);
  auto* first = static_cast<TSClass_SQSingleQuery*>(parts->At(0));
  EXPECT_EQ(first->GetPVByte(2), uint8_t(TSQ_SingleQueryType::sqsqt_UserJoin));
  // Part 1 names its tables in a single text, "$U-LOCREG-_LOC_", from which two tables are
  // expected.
  ASSERT_EQ(first->Tables()->Count(), 2);
  EXPECT_TRUE(first->GetPVBoolean(8));
  ASSERT_EQ(first->Where()->Count(), 1);
  EXPECT_EQ(first->Where()->Or(0)->AndCount(), 2);
  ASSERT_EQ(first->Visuals()->Count(), 2);
  EXPECT_EQ(first->Visuals()->Visual(0)->GetPVByte(3), uint8_t(TSQ_VisualSort::sqvs_DescSort));
  EXPECT_EQ(first->Visuals()->Visual(1)->GetPVByte(3), uint8_t(TSQ_VisualSort::sqvs_NoSort));
  auto* second = static_cast<TSClass_SQSingleQuery*>(parts->At(1));
  EXPECT_EQ(second->GetPVByte(2), uint8_t(TSQ_SingleQueryType::sqsqt_UserSQL));
  EXPECT_EQ(q->Queries()->GetPVByte(2), uint8_t(TSQ_SingleQueriesSort::sqsqs_DescSort));
  // a project named twice is added once; C with a backslash names the database
  TSClass_ProjectList* projects = q->QueryResult()->GetProjects();
  ASSERT_EQ(projects->Count(), 2);
  // This is the value of the first PRJ001 record. The second one, with "x" and an empty C, must
  // not replace it.
  EXPECT_EQ(projects->Project(0)->GetPVString(7), u"C:\\data");
  EXPECT_EQ(projects->Project(0)->GetPVString(5), u"Meyer");
  EXPECT_EQ(q->QueryResult()->GetObjects()->Count(), 2);
  ASSERT_NE(q->QuerySelections(), nullptr);
  ASSERT_EQ(q->QuerySelections()->Count(), 1);
  // the selector with an empty filter gives none; without the data type W01
  // in the system's description the other one's condition is empty
  auto* selection = static_cast<TSClass_PreSelection*>(q->QuerySelections()->At(0));
  EXPECT_EQ(selection->GetPVString(2), u"Neutral");
  ASSERT_EQ(selection->Selectors()->Count(), 1);
  EXPECT_EQ(static_cast<TSClass_Selector*>(selection->Selectors()->At(0))->GetPVString(1), u"pH range");
  EXPECT_EQ(static_cast<TSClass_Selector*>(selection->Selectors()->At(0))->GetPVString(3), u"");
  // The helper saves the object as objquery.xml in the test's folder and runs xmllint on it. The
  // program has to be on the path: if it can't be started, the child process ends with 127 and the
  // check for 0 fails.
  CheckedClassXml(*q, dir_.Path(), "objquery");
}

// With type 0 the record holds no project or object lists, so the loader has to go straight from
// the parts to the closing byte and the selections. Empty lists in the result show that it did not
// take later bytes for projects.
TEST_F(LegacyDataConversion, AQueryThatIsNoGroupReadsNoProjects) {
  const auto file = dir_.Path() / "QUERY.SQY";
  ObjectQueryRecord(0).WriteTo(file);
  StavixPtr<TSClass_SQQueryHeader> header = CreateSQQuery();
  auto* q = dynamic_cast<TSClass_SQQuery*>(header.get());
  q->LoadStavixClassFromFile(file.string());
  EXPECT_EQ(q->GetQueryExecuteType(), TSQ_QueryExecuteType::sqqet_sqlselect);
  EXPECT_EQ(q->QueryResult()->GetProjects()->Count(), 0);
  EXPECT_EQ(q->QueryResult()->GetObjects()->Count(), 0);
}

TEST_F(LegacyDataConversion, ASelectionForAllDataTypesKeepsItsFirstSelectorOnly) {
  // The measurement description of a legacy system library supplies W01.
  TTempFolder syslib;
  {
    // A description with just one data type, W01, and one numeric field, PH, is enough: the
    // selector's condition can only be built when the type of the field it names is known.
    TRecordBytes inv;
    inv.Id(2104).Identity("Stavix20-INVDEF", 1, 3).Coll(0).Coll(1).Id(2102).Desc4("W01").Text("Water").I32(0);
    inv.Coll(1).Id(2101).Desc4("W01").Text("Values").I32(0).Desc9("W01").I16(1).Coll(1);
    inv.Id(2118).Text("PH").Text("").Text("").Text("").StrList({}).I32(1);
    inv.Id(2070).Text("PH").U8('N').U8(5).U8(2).U8(1).I32(0).Text("pH").Text("").Text("").Text("").Text("").Text("");
    // A type id of 0 stands for "no record" and fills the place of an optional one.
    inv.Id(0);
    inv.WriteTo(syslib.Path() / "INVDEF.SYS");
    TRecordBytes options;
    options.Id(2125).Identity("Stavix20-DTOPTIONS", 1, 3).Coll(0);
    options.WriteTo(syslib.Path() / "DTOPTION.SDO");
  }
  // From here on W01 is known outside this test's own objects too, which is why the description is
  // released at the end.
  LoadSystemMeasurementDescription(syslib.Folder());
  TRecordBytes b;
  // The 1 after the name marks a selection for all data types; SelectionsRecord stores 0 there.
  // Three selectors with the same filter differ only in their names, so the name alone shows which
  // one was kept.
  b.Id(2131).Desc4("W01").Text("All").I32(1).Coll(3);
  for (const char* name : {"first", "second", "third"}) {
    b.Id(2130).Desc4("W01").Text(name).I32(0).StrList({"PH >= 5", " AND ", "PH < 10"}).StrList({});
    b.Text("").Text("").Text("").Text("").Text("");
  }
  TMemoryStream s(legacytest::ToBytes(b));
  std::unique_ptr<TSObject> record;
  {
    // The inner block ends the reader before the record is used. The record belongs to the
    // unique_ptr outside and outlives it.
    TSReader reader(s, 0);
    record = reader.Get();
  }
  const auto* selection = dynamic_cast<const TIVO_DatSelection*>(record.get());
  ASSERT_NE(selection, nullptr);
  auto pre = TS_Stavix::CreateRoot<TSClass_PreSelection>();
  ConvertDatSelection(*selection, *pre);
  ASSERT_EQ(pre->Selectors()->Count(), 1);
  auto* sel = static_cast<TSClass_Selector*>(pre->Selectors()->At(0));
  EXPECT_EQ(sel->GetPVString(1), u"first");
  EXPECT_EQ(sel->GetPVString(2), u"");
  // With W01 loaded, the three lines "PH >= 5", " AND " and "PH < 10" become two bracketed
  // comparisons with the connector between them. The group query test stores the same lines and
  // expects an empty text, because W01 is unknown there.
  EXPECT_EQ(sel->GetPVString(3), u"($PH$>=5) AND ($PH$<10)");
  // The group query test relies on W01 being unknown, so the description must not stay loaded
  // after this test.
  FreeSystemMeasurementDescription();
}

// A location object of the previous generation (record 2000, major 0) whose
// definition has no main table structure (no table of type 1).
TRecordBytes LocationRecord(const std::string& name = "B42") {
  TRecordBytes b;
  // Project and number are stored apart and joined on conversion: "PRJ001" and 42 give an id that
  // starts with "PRJ0010042".
  b.Id(2000).Identity("Stavix20-LOCOBJ", 0, 1).U16(1).ShortString("PRJ001", 6).I16(42);
  b.Id(2073).Desc9("BOHR").Text("").I32(0);
  // the object type's definition
  b.Id(2081).Identity("Stavix20-LTPDEF", 1, 0);
  // The object type lists the names of its tables, and the next line defines them. BOHDATA has to
  // be spelt alike here, in its definition and in the stored data table.
  b.Coll(1).Id(2076).Desc9("BOHR").Text("Borehole").I32(0).SortedList({"BOHDATA"}).Coll(0);
  b.Coll(1).Id(2080).Desc9("BOHDATA").IdText("Data").I32(0).I32(40).U8(1).Desc4("BOH");
  // Two fields follow, and their order counts: the cells of a row refer to them by position, NAME
  // being 0 and DEPTH 1.
  b.Id(2071).U32(2);
  b.Id(2070).Text("NAME").U8('C').U8(20).U8(0).U8(1).I32(0).Text("Name").Text("").Text("").Text("").Text("").Text("");
  b.Id(2070).Text("DEPTH").U8('N').U8(8).U8(2).U8(1).I32(0).Text("Depth").Text("").Text("").Text("").Text("").Text("");
  // the tables: BOHDATA with one row, UNKNOWN skipped
  b.Coll(2);
  b.Id(2003).Desc9("BOHDATA").Text("Data").I32(0).I32(40).U8(1).Desc4("BOH");
  // One row of two cells, each with the field's position before its text, so "12.5" lands in
  // DEPTH.
  b.Coll(1).Id(2002).Coll(2).Id(2001).I16(0).Text(name).Id(2001).I16(1).Text("12.5");
  // The object type's definition has no table of this name, so the object ends up with one table
  // although two are stored.
  b.Id(2003).Desc9("UNKNOWN").Text("").I32(0).I32(5).U8(1).Desc4("").Coll(0);
  return b;
}

TEST_F(LegacyDataConversion, ALocationObjectConvertsWithItsObjectTypeAndTables) {
  const auto file = dir_.Path() / "B42.LOC";
  LocationRecord().WriteTo(file);
  auto o = TS_Stavix::CreateRoot<TSClass_StavixObject>();
  // The catch turns a conversion error into a failure that shows its message and every detail
  // line. FAIL also leaves the test, so the checks below never look at a half-loaded object.
  try {
    o->LoadStavixClassFromFile(file.string());
  } catch (const EStavixError& e) {
    FAIL() << legacytest::ErrorText(e);
  }
  EXPECT_EQ(o->Params()->ProjectID(), u"PRJ001");
  EXPECT_EQ(o->Params()->LocationID(), 42u);
  // The id has 16 characters: six for the project, the number padded to four digits (42 becomes
  // 0042), and a fixed rest.
  EXPECT_EQ(o->Params()->INVID(), u"PRJ0010042???000");
  EXPECT_EQ(o->Params()->ObjectTypeUnits(), TStavixObjectTypeUnits::tsotu_imperial);
  EXPECT_EQ(o->ObjectDescriptor(), u"BOHR");
  ASSERT_EQ(o->DataTables()->Count(), 1);
  TSClass_Table* t = o->DataTables()->Table(0);
  EXPECT_TRUE(t->TableStructure()->ObjectTypeStructureChecked);
  ASSERT_EQ(t->RecordCount(), 1);
  EXPECT_EQ(t->GetRecord(0)->GetValue(0), u"B42");
  EXPECT_EQ(t->GetRecord(0)->GetValue(1), u"12.5");
  CheckedClassXml(*o, dir_.Path(), "locobj");
}

// A document tree (record 2094, major 1) whose children are stored out of
// their sort order.
TRecordBytes DocumentTreeRecord(bool withRoot, const std::string& rootName = "Project") {
  TRecordBytes b;
  // The count has to agree with the entries written below: four with the root, only "Photos"
  // without it.
  b.Id(2094).Identity("Stavix-ADCSTRUC", 1, 0).Id(2093).U32(withRoot ? 4 : 1);
  if (withRoot) b.Id(2092).U32(1).U32(0).U32(1).U8(1).Text(rootName);
  // An entry consists of its id, its parent's id, its sort number, its kind and a text. "Photos"
  // is stored before "Reports" but sorts after it, so a tree left in stream order fails the test.
  b.Id(2092).U32(2).U32(1).U32(2).U8(1).Text("Photos");
  if (withRoot) {
    b.Id(2092).U32(3).U32(1).U32(1).U8(1).Text("Reports");
    // Kind 2 is a document, and its text is the document's number: "17" is read back as DocumentID
    // 17.
    b.Id(2092).U32(4).U32(2).U32(1).U8(2).Text("17");
  }
  return b.U8(0);
}

TEST_F(LegacyDataConversion, ADocumentTreeConvertsIntoTheStoresStructure) {
  TMemoryStream s(legacytest::ToBytes(DocumentTreeRecord(true)));
  StavixPtr<TSClass_DocumentStructure> tree = TSClass_DocumentStructure::LoadFromBytes(s);
  TSClass_DocumentStructureNode* root = tree->RootNode();
  EXPECT_EQ(root->NodeName(), u"Project");
  ASSERT_EQ(root->ChildCount(), 2);
  EXPECT_EQ(root->Child(0)->NodeName(), u"Reports");  // sort id 1 before 2
  EXPECT_EQ(root->Child(1)->NodeName(), u"Photos");
  ASSERT_EQ(root->Child(1)->ChildCount(), 1);
  EXPECT_TRUE(root->Child(1)->Child(0)->IsDocument());
  EXPECT_EQ(root->Child(1)->Child(0)->DocumentID(), 17);
  CheckedClassXml(*tree, dir_.Path(), "doctree");

  // Without an entry of id 1 the structure stays as it was.
  TMemoryStream none(legacytest::ToBytes(DocumentTreeRecord(false)));
  StavixPtr<TSClass_DocumentStructure> empty = TSClass_DocumentStructure::LoadFromBytes(none);
  // "Photos" names parent 1, which isn't stored, so it has no place to hang from and is left out.
  EXPECT_EQ(empty->RootNode()->ChildCount(), 0);
}

// Legacy texts are 8-bit in the system code page whatever mode a caller left
// pending (here Cyrillic); afterwards, converted or failed, the next reading
// is Unicode again.
TEST_F(LegacyDataConversion, TheLoadersReadLegacyTextsInTheSystemCodePageAndResetTheMode) {
  const std::string name = "Br\xE4u";
  struct Case {
    const char* what;
    TRecordBytes record;
    std::function<String(TMemoryStream&)> load;
  } cases[] = {
      {"query", ObjectQueryRecord(0, name),
       [](TMemoryStream& s) {
         StavixPtr<TSClass_SQQueryHeader> q = CreateSQQuery();
         q->LoadStavixClassFromStream(s);
         return dynamic_cast<TSClass_SQQuery&>(*q).QueryName();
       }},
      {"location object", LocationRecord(name),
       [](TMemoryStream& s) {
         auto o = TS_Stavix::CreateRoot<TSClass_StavixObject>();
         o->LoadStavixClassFromStream(s);
         return o->DataTables()->Table(0)->GetRecord(0)->GetValue(0);
       }},
      {"document tree", DocumentTreeRecord(true, name),
       [](TMemoryStream& s) { return TSClass_DocumentStructure::LoadFromBytes(s)->RootNode()->NodeName(); }},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      TextModeScope cyrillic(1);
      TMemoryStream s(legacytest::ToBytes(c.record));
      EXPECT_EQ(c.load(s), u"Br\u00E4u");
      // The scope object still exists at this point, so the mode of 3 was set by the loader and
      // not by the scope's end.
      EXPECT_EQ(PendingTextMode(), 3);
    }
    {
      TextModeScope cyrillic(1);
      const Bytes all = legacytest::ToBytes(c.record);
      // Three bytes less always cut into a field. The tree, for instance, ends with the length 2,
      // the characters "17" and a zero byte; what remains is a length whose text is gone.
      TMemoryStream cut(Bytes(all.begin(), all.end() - 3));
      EXPECT_THROW(c.load(cut), EStavixError);
      // The reset has to happen on the error path as well; otherwise one broken file would change
      // how the next one is read.
      EXPECT_EQ(PendingTextMode(), 3);
    }
  }
}

TEST_F(LegacyDataConversion, TheSEPExportOfALocationTypeQueryAsksTheImportFilters) {
  TRecordBytes b;
  b.Id(2006).Text("Stavix20-IXFLTS").U8(0).U8(1).U32(1);
  // The filter is stored as "bohr" and the query below asks for "BOHR", so the match must ignore
  // case.
  b.Id(2005).Desc9("bohr").Coll(1).Id(2004).U8(1).U8(1).U8(10).U8(0).U8(0);
  b.WriteTo(dir_.Path() / "IMEXFLTR.SYS");
  LoadLegacyImportFilters(dir_.Folder());
  StavixPtr<TSClass_SQQueryHeader> header = CreateSQQuery();
  auto* q = dynamic_cast<TSClass_SQQuery*>(header.get());
  q->SetQueryType(TSQ_QueryType::sqsqt_LocTypes);
  q->ObjectDescriptor = u"BOHR";
  EXPECT_TRUE(q->CanSEPExport());
  q->ObjectDescriptor = u"WELL";
  EXPECT_FALSE(q->CanSEPExport());
  // The filters are shared state, not part of the query. The same query that could export a moment
  // ago no longer can once they are released.
  FreeLegacyImportFilters();
  q->ObjectDescriptor = u"BOHR";
  EXPECT_FALSE(q->CanSEPExport());
  // A file that is missing ends the start with the file's name.
  TTempFolder empty;
  try {
    LoadLegacyImportFilters(empty.Folder());
    // FAIL returns from the test and throws nothing, so the catch below sees only what the loader
    // raises.
    FAIL() << "no file, but filters";
  } catch (const EStavixError& e) {
    EXPECT_NE(legacytest::ErrorText(e).find("IMEXFLTR.SYS"), std::string::npos);
  }
}

// Each record goes through one load per cut and one per raised word, all under the same file name:
// 200 bytes would mean 200 cuts and 197 raised words. The loads check no results, only that
// nothing but EStavixError comes out.
TEST_F(LegacyDataConversion, CutAndOvercountedRecordsRaiseTheSystemsErrorOnly) {
  using legacytest::LoadCutAndOvercountedVariants;
  const auto& folder = dir_.Path();
  // Type 2 is used because it adds the project and object collections, and with them more counts
  // that can be raised.
  LoadCutAndOvercountedVariants(ObjectQueryRecord(2), folder, "Q.SQY", [](const std::string& f) {
    StavixPtr<TSClass_SQQueryHeader> q = CreateSQQuery();
    q->LoadStavixClassFromFile(f);
  });
  LoadCutAndOvercountedVariants(LocationRecord(), folder, "B.LOC", [](const std::string& f) {
    TS_Stavix::CreateRoot<TSClass_StavixObject>()->LoadStavixClassFromFile(f);
  });
  LoadCutAndOvercountedVariants(DocumentTreeRecord(true), folder, "TREE", [](const std::string& f) {
    std::ifstream in(f, std::ios::binary);
    // The tree is loaded from a stream, so the file is read into memory first. The extra brackets
    // around the first iterator keep the line from being parsed as a function declaration.
    TMemoryStream s(Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    TSClass_DocumentStructure::LoadFromBytes(s);
  });
}

TEST_F(LegacyDataConversion, ADocumentTreeWithACycleOrADoubledIdPlacesEachEntryOnce) {
  TRecordBytes b;
  // The count covers all stored entries, including the one that repeats an id.
  b.Id(2094).Identity("Stavix-ADCSTRUC", 1, 0).Id(2093).U32(4);
  b.Id(2092).U32(1).U32(3).U32(1).U8(1).Text("Root");     // the root's parent is its own grandchild
  b.Id(2092).U32(2).U32(1).U32(1).U8(1).Text("A");
  b.Id(2092).U32(3).U32(2).U32(1).U8(1).Text("B");
  b.Id(2092).U32(3).U32(1).U32(2).U8(1).Text("B again");  // an id stored twice
  b.U8(0);
  TMemoryStream s(legacytest::ToBytes(b));
  StavixPtr<TSClass_DocumentStructure> tree = TSClass_DocumentStructure::LoadFromBytes(s);
  TSClass_DocumentStructureNode* root = tree->RootNode();
  EXPECT_EQ(root->NodeName(), u"Root");
  ASSERT_EQ(root->ChildCount(), 2);
  EXPECT_EQ(root->Child(0)->NodeName(), u"A");
  ASSERT_EQ(root->Child(0)->ChildCount(), 1);
  EXPECT_EQ(root->Child(0)->Child(0)->NodeName(), u"B");
  EXPECT_EQ(root->Child(0)->Child(0)->ChildCount(), 0);  // the cycle back to the root stops
  // Both entries of id 3 appear, each under its own parent: "B" below A, and "B again" below the
  // root because it names parent 1 with sort number 2. Neither takes entry 1 as a child, since the
  // root is already placed.
  EXPECT_EQ(root->Child(1)->NodeName(), u"B again");
}

}  // namespace
}  // namespace stavix
