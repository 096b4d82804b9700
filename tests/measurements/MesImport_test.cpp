// The measurement import: link and parameter-text cases as tables, then the
// import itself on a SQLite project with the short-model data type SDM
// (PH number, COLOUR text, TAKEN date) of inventory type PRB: new samples,
// updates, extensions, value conversion, the existing-sample queries of the
// SQL trace, the protocol as golden text and cancelling; the sample import
// into the sample table of a borehole of a project in the same database.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <tuple>

#include "MesTestDatabase.h"
#include "ProjectTestSupport.h"
#include "SDO_TestFixtures.h"
#include "core/Ext_Str.h"
#include "core/StavixStream.h"
#include "core/StavixMessages.h"
#include "core/TS_StringList.h"
#include "database/SDO_CORE_Trace.h"
#include "measurements/MEASUREMENTS_Records.h"
#include "measurements/MEASUREMENTS_Tables.h"
#include "measurements/MesImportClasses.h"
#include "measurements/TS_DatabaseMeasurementDescription.h"
#include "measurements/TS_MeasurementDescription.h"
#include "measurements/MeasurementDescriptionAccess.h"
#include "measurements/TS_CalcFormula.h"
#include "measurements/TS_MeasurementParameterGroups.h"
#include "measurements/TS_Plausibilities.h"
#include "measurements/TS_Plausibility.h"
#include "measurements/TS_MesImportLegacy.h"
#include "measurements/TS_SMesImport.h"
#include "measurements/TS_SMesImportDefs.h"
#include "model/TS_FieldDef.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_MesValueExtension.h"
#include "model/TS_Record.h"
#include "model/TS_SMesImportRecordInfo.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_SystemStructures.h"
#include "model/TS_Table.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"
#include "objects/TS_StavixObject.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/PJO_LocReg.h"
#include "projectstore/TS_DatabaseProject.h"

namespace stavix {
namespace {

namespace fs = std::filesystem;
using MDT = TSClass_MeasurementDataType;

// The INVIDs of the two measurement points: project PRJ001, location 0001 or 0002, inventory type
// PRB and number 001. Params links them to the source texts B1 and B 2. They differ in the
// location alone, so point 1 sorts before point 2 in the expected lists of Stored.
const char* const kPoint1 = "PRJ0010001PRB001";
const char* const kPoint2 = "PRJ0010002PRB001";

// Builds a system description in memory with one inventory type and four data types that differ in
// their option bits. SetUp copies the data types into the test database; the rule tests call it
// again for a description of their own, which they can change without touching the fixture's
// source.
StavixPtr<TSClass_MeasurementDescription> ImportTestSource() {
  auto d = TS_Stavix::CreateRoot<TSClass_MeasurementDescription>();
  d->DescriptionType = TMESDescriptionType::mesdest_System;
  TSClass_MeasurementInvType* prb = d->GetInvTypes()->AddInvType();
  prb->SetDescriptor(u"PRB");
  prb->SetDisplayNameCLDefault(u"Sample");
  auto add = [&](const char16_t* descriptor, uint32_t options,
                 std::vector<std::pair<const char16_t*, const char16_t*>> parameters) {
    MDT* dt = d->GetDataTypes()->AddDataType();
    dt->SetDescriptor(descriptor);
    dt->SetDisplayNameCLDefault(String(u"Type ") + descriptor);
    dt->SetOptions(options);
    TSClass_MeasurementParameterGroup* g = dt->MeasurementParameterGroups()->AddGroup();
    g->SetDescriptor(u"G01");
    g->SetDisplayNameCLDefault(u"Values");
    // Number fields get two decimals, the others none. This shows later in calculated values: a
    // formula result of 14 appears as 14.00. The group descriptor must match the G01 set above,
    // since it ties the field to its group.
    for (const auto& [name, type] : parameters)
      g->ParamDefs()->AddField(name, type, 20, String(type) == u"N" ? 2 : 0, name)->SetField_Grp(u"G01");
    // The inventory type lists its data types by descriptor, so a type added here is also known as
    // one of PRB.
    prb->DataTypes()->AddString(descriptor);
  };
  // NO3 has no link in the default parameter text; it is the target of the factor cases and of the
  // formulas.
  add(u"SDM", 0, {{u"PH", u"N"}, {u"COLOUR", u"C"}, {u"TAKEN", u"D"}, {u"NO3", u"N"}});
  // The options of the next three types each drive one path: ROT is refused as an import target,
  // NDT makes a search by date pointless, and TSD compares date and time instead of the date
  // alone.
  add(u"ROT", 1u << MDT::kReadOnly, {{u"PH", u"N"}});
  add(u"NDT", 1u << MDT::kWithoutDateTime, {{u"PH", u"N"}});
  add(u"TSD", 1u << MDT::kUseTimeStamp, {{u"PH", u"N"}});
  return d;
}

std::string WriteFile(const std::string& path, const std::string& text) {
  // Binary mode keeps the line ends as written on every platform. The stream is a temporary, so
  // the file is flushed and closed at the end of this statement, before a caller reads it. An
  // existing file of that name is replaced.
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// The protocol with its date-time stamps masked.
std::string Golden(const std::vector<String>& protocol) {
  std::string out;
  // Only a date followed by a time is masked. A sample date such as 01.02.2020 in a protocol line
  // has no time behind it and stays in the compared text.
  static const std::regex stamp("\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d");
  for (const String& l : protocol) out += std::regex_replace(ToUtf8(l), stamp, "<now>") + "\n";
  return out;
}

// Gives each test a SQLite database holding the four data types and a folder for its source files.
// The tests write a CSV with Csv, describe the import with Params, run it with Configure or Run
// and compare the database through Stored. Insert puts samples there beforehand without using the
// import.
class MesImport : public ::testing::Test {
 protected:
  void SetUp() override {
    prjtest::PrepareProjectStore();
    AddMeasurementDescriptionClasses();
    AddMesImportClasses();
    RegisterDatabaseMeasurementServices();
    std::string skip;
    db = test::OpenMeasurementTestDatabase("SQLite", "mes_import", file_, skip);
    // A failed ASSERT leaves this method only. A derived fixture that builds on db has to check
    // for the failure itself before it goes on.
    ASSERT_TRUE(db) << skip;
    source = ImportTestSource();
    // The import looks its data type up in the database, not in source, so the types must be
    // stored there before a test starts. SDM() relies on it as well, because it dereferences the
    // lookup's result.
    for (const char16_t* d : {u"SDM", u"ROT", u"NDT", u"TSD"})
      ASSERT_TRUE(MEASUREMENTS_ROOT_AddDataType(*db, *source->FindDataType(d), 0, nullptr, {u"PRB"}));
    // The folder's name comes from the database file's, which is known only after the database has
    // been opened.
    folder_ = file_ + ".files";
    fs::create_directories(folder_);
  }
  void TearDown() override {
    // A test that fails between StartSQLTrace and StopSQLTrace leaves early; stopping here keeps
    // its trace from running on into the next test.
    StopSQLTrace();
    // The database is closed before its file is removed, because some platforms refuse to delete
    // an open file.
    db.reset();
    fs::remove(file_);
    fs::remove_all(folder_);
  }

  // Looks the type up in the database's description on each call instead of keeping a reference,
  // and needs SDM to be stored there.
  const MDT& SDM() const { return *MEASUREMENTS_DatabaseINV(*db)->FindDataType(u"SDM"); }
  // The file name is fixed, so a second call within a test overwrites the first source. Tests that
  // need two sources at once use WriteFile with a name of their own.
  std::string Csv(const std::string& text) { return WriteFile(folder_ + "/source.csv", text); }

  // The parameter text of a CSV import of the file into SDM with the options.
  static String Params(const std::string& csv, const std::string& options,
                       const std::string& links = "PH=PH\nCOLOUR=COLOUR\nTAKEN=TAKEN\nSMPDATE=DATE\n") {
    // In the link sections the import's target stands on the left and the source's text or column
    // on the right. B 2 is quoted here while the CSV rows write it bare, so the quotes must be
    // removed for the link to match. The options come last and are appended as they are; each
    // option line, and the last line of links, has to bring its own line end.
    return FromUtf8("[Params]\nDatType=SDM\nImpType=CSV\nImpDatFile=" + csv +
                    "\n[DataSource]\nMesPointLink=POINT\n[MesPointLink]\n" + kPoint1 + "=B1\n" + kPoint2 +
                    "='B 2'\n[ParameterLink]\n" + links + "[ImportOptions]\n" + options);
  }
  // Configures the import from params and reads its source into table.
  void Configure(TSClass_SMesImport& import, const String& params, StavixPtr<TSClass_Table>& table) {
    std::vector<String> errors;
    // The parameter text of these tests names no database, so the open one is handed over. The
    // test of the database opener starts with a null pointer instead.
    TPJO_Database* target = db.get();
    import.InitializeFromParams(target, params, errors);
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : ToUtf8(errors[0]));
    table = TS_Stavix::CreateRoot<TSClass_Table>();
    MesImportReadSourceTable(import, *table);
  }
  // Returns the import configured but not yet built. Tests that trace SQL or install a system
  // description start from here, so that only BuildImportData runs under the trace or the hook.
  StavixPtr<TSClass_SMesImport> Configure(const String& params, StavixPtr<TSClass_Table>& table) {
    auto import = TS_Stavix::CreateRoot<TSClass_SMesImport>();
    Configure(*import, params, table);
    return import;
  }
  // Configures, reads the CSV, builds and executes; the source stays for the protocol.
  bool Run(TSClass_SMesImport& import, const String& params, StavixPtr<TSClass_Table>& table) {
    // The order is fixed: the parameters decide how the source is read, building fills ImportData
    // and the counters from the source table, and executing writes that data. The null structure
    // asks for measurements alone; the sample import passes a table structure instead. The result
    // is false when the import is cancelled.
    Configure(import, params, table);
    import.BuildImportData(*db, table.get(), nullptr);
    return import.ExecuteImportData(*table, nullptr);
  }
  // An error rule of the data type that marks a record not plausible where
  // the condition fails, and an active formula that overwrites NO3.
  static void AddRuleAndNO3Formula(MDT& type, const char16_t* name, const char16_t* condition,
                                   const char16_t* message, const char16_t* no3) {
    TSClass_Plausibility* rule = type.Plausibilities()->AddRule();
    rule->SetName(name);
    rule->SetFormula(condition);
    rule->SetMessageMacro(message);
    rule->SetPlausiType(TPlausiType::pt_Error);
    rule->SetPlausiEnabled(true);
    // The condition describes the good case. With a limit of 14 a pH of 7 passes, and a pH of 20
    // marks the record and produces the message.
    rule->SetPlausiMode(TPlausiMode::pm_Plausible);
    TSClass_CalcFormula* formula = type.CalcFormulas()->AddFormula(u"F1", no3, u"NO3");
    formula->SetActive(true);
    formula->SetOverwrite(true);
  }
  // Stores one sample directly, without the import, and returns its SMPID. The id is read from
  // column 2 after the insert action, which has filled it into the record; the caller can use it
  // in SQL of its own.
  int32_t Insert(const char* invID, const String& date, const String& ph, const String& colour) {
    auto t = TS_Stavix::CreateRoot<TSClass_Table>();
    // The complete field list is needed because the first columns are addressed by position: 0 is
    // the INVID, 1 the inventory type, 2 the sample id and 4 the date. The parameters are looked
    // up by name.
    SDM().FIELDDEFS_DATTYPE_GetDataTypeFieldDefs(*t->FieldDefs(), TDataTypeFieldListType::dtfltp_CompleteTable);
    TSClass_Record* r = t->AppendRecord();
    r->SetValue(0, FromUtf8(invID));
    r->SetValue(1, u"PRB");
    r->SetValue(4, date);
    r->SetValue(SDM().FIELDDEFS_DATTYPE_FindFieldIndex(u"PH"), ph);
    r->SetValue(SDM().FIELDDEFS_DATTYPE_FindFieldIndex(u"COLOUR"), colour);
    MEASUREMENTS_RecordAction(*db, SDM(), *r, 0, TExeCmdAction::tecmd_insert);
    return r->GetValueInt(2);
  }
  // "INVID|date|PH|COLOUR" of every stored SDM sample, in INVID and date order.
  std::vector<std::string> Stored() {
    auto t = TS_Stavix::CreateRoot<TSClass_Table>();
    // Only the two linked points are loaded, so a sample written under some other INVID would not
    // appear in the result. An empty value leaves nothing between its separators, as in the
    // trailing bar of a sample without colour.
    MEASUREMENTS_LoadDataType(*db, {FromUtf8(kPoint1), FromUtf8(kPoint2)}, SDM(), nullptr, nullptr, 0, 0, *t);
    std::vector<std::string> out;
    for (int i = 0; i < t->RecordCount(); ++i) {
      const TSClass_Record& r = *t->GetRecord(i);
      out.push_back(ToUtf8(r.GetValue(0) + u"|" + r.GetValue(4) + u"|" + r.GetValue(u"PH") + u"|" +
                           r.GetValue(u"COLOUR")));
    }
    return out;
  }

  std::string file_, folder_;
  std::unique_ptr<TPJO_Database> db;
  StavixPtr<TSClass_MeasurementDescription> source;
};

// ============================================================================ links and index

TEST_F(MesImport, ParameterLinesSplitFactorAndSourceColumn) {
  struct Case {
    const char* line;
    const char* field;
    const char* sourceColumn;
    const char* factor;
  };
  const Case cases[] = {
      {"NO3=0.001*NITRATE", "NO3", "NITRATE", "0.001"},
      {"NO3=X*NITRATE", "NO3", "NITRATE", "1"},  // a factor that is no number is dropped; numeric fields get 1
      {"NO3=NITRATE", "NO3", "NITRATE", "1"},
      {"COLOUR=2*FARBE", "COLOUR", "FARBE", ""},  // no factor for a text field
      {"UNKNOWN=3*COL", "UNKNOWN", "COL", "3"},    // an unknown field keeps what the line says
  };
  // One link object serves all the cases. That each case finds exactly one item also shows that
  // ImportLinks replaces the links of the call before instead of adding to them.
  auto link = TS_Stavix::CreateRoot<TSClass_SMesImportParameterLink>();
  for (const Case& c : cases) {
    link->ImportLinks(&SDM(), {FromUtf8(c.line)});
    ASSERT_EQ(link->LinkItems()->RecordCount(), 1) << c.line;
    // In a link item column 1 is the data type's field, column 2 the source column and column 4
    // the factor as text.
    const TSClass_Record& r = *link->LinkItems()->GetRecord(0);
    EXPECT_EQ(ToUtf8(r.GetValue(1)), c.field) << c.line;
    EXPECT_EQ(ToUtf8(r.GetValue(2)), c.sourceColumn) << c.line;
    EXPECT_EQ(ToUtf8(r.GetValue(4)), c.factor) << c.line;
  }
  link->ImportLinks(&SDM(), {u"NO3=0.001*NITRATE"});
  // The 7 is a marker for the output argument: a hit must replace it by the link's 0.001, and the
  // miss below must leave it alone. The lookup writes the column in small letters although the
  // link has capitals, so case must not matter.
  double factor = 7;
  EXPECT_EQ(link->GetDataTypeFieldName(u"nitrate", factor), u"NO3");
  EXPECT_DOUBLE_EQ(factor, 0.001);
  factor = 7;
  EXPECT_EQ(link->GetDataTypeFieldName(u"OTHER", factor), u"");
  EXPECT_DOUBLE_EQ(factor, 7);
}

TEST(MesImportLinks, MeasurementPointLinksAndColumnWidths) {
  AddMesImportClasses();
  auto link = TS_Stavix::CreateRoot<TSClass_SMesImportMesPointLink>();
  // Only the first line has both an INVID and a text. The line without an INVID and the one
  // without a text are dropped, and the returned INVID is that of the first link kept. The quotes
  // do not become part of the linked text.
  EXPECT_EQ(link->ImportLinks({u"PRJ0010001PRB001='B 12'", u"=X", u"PRJ0010002PRB001="}, true), u"PRJ0010001PRB001");
  ASSERT_EQ(link->LinkItems()->RecordCount(), 1);
  EXPECT_EQ(link->LinkItems()->GetRecord(0)->GetValue(1), u"B 12");
  EXPECT_EQ(link->GetINVID(u"b 12"), u"") << "without the dictionary of measurement points";
  // The lookup by text works on a dictionary that this call builds from the links present. Before
  // it GetINVID finds nothing; after it the text is found regardless of case and surrounding
  // blanks. A link added later is not in the dictionary until it is built again.
  link->PrepareAddedLinks(u"POINT");
  EXPECT_EQ(link->GetINVID(u" b 12 "), u"PRJ0010001PRB001");
  link->AddLink(u"PRJ0010009PRB001", u"B 9");  // a point the dictionary does not hold
  EXPECT_EQ(link->GetINVID(u"B 9"), u"");

  struct Case {
    size_t longest;
    const char* first;
    const char* second;
  };
  // Up to a length of 38 the first column is as wide as its longest text and the second takes the
  // rest of 75: 20 leaves 55, 37 leaves 38 and 38 leaves 37. From 39 on both columns get 37,
  // however long the text is.
  for (const Case& c : {Case{50, "37", "37"}, Case{20, "20", "55"}, Case{38, "38", "37"}, Case{39, "37", "37"},
                        Case{37, "37", "38"}}) {
    // The tab separates the INVID from the text, and the text's length is what counts: P is a
    // single character in every case.
    link->SetupMesPoints({u"P\t" + String(c.longest, u'x')});
    EXPECT_EQ(ToUtf8(link->LinkItems()->FieldDefs()->Field(0)->Field_Fmt()), c.first) << c.longest;
    EXPECT_EQ(ToUtf8(link->LinkItems()->FieldDefs()->Field(1)->Field_Fmt()), c.second) << c.longest;
  }
}

TEST(MesImportLinks, StringIndexFindsExactKeysAndNeighbours) {
  AddMesImportClasses();
  auto index = TS_Stavix::CreateRoot<TSClass_StringSearchIDs>();
  // The keys are added out of order on purpose, and b and B are different keys. The neighbours
  // follow the sorted order B, a, b, c, in which capitals come before small letters, and not the
  // order of adding.
  for (const auto& [key, id] : std::vector<std::pair<String, int>>{{u"b", 2}, {u"c", 3}, {u"a", 1}, {u"B", 9}})
    index->AddStringID(key, id);
  // Called once after the last key and before the first lookup; all the lookups below depend on
  // the order of the finished index.
  index->SetDefaults();
  EXPECT_EQ(index->FindStringID(u"a"), 1);
  EXPECT_EQ(index->FindStringID(u"B"), 9);
  EXPECT_EQ(index->FindStringID(u"d"), -1);
  EXPECT_EQ(index->FindPrevID(u"B"), -1) << "first item";
  EXPECT_EQ(index->FindNextID(u"c"), -1) << "last item";
  EXPECT_EQ(index->FindNextID(u"a"), 2);
  // A key that is not in the index has no neighbours, even where its place in the order would be
  // clear: x would follow c, yet the answer is -1 and not 3.
  EXPECT_EQ(index->FindPrevID(u"x"), -1);
}

TEST(MesImportLinks, StoredDefinitionsReadBackFromTheirStream) {
  AddMesImportClasses();
  CreateSystemStructures();
  // The settings are spread over the parts of the definition, so that a part missing from the
  // stream shows up as its own failure. AddRecords is left untouched and must come back with its
  // default, true.
  auto import = TS_Stavix::CreateRoot<TSClass_SMesImport>();
  import->MesPointLink()->AddLink(u"PRJ0010001PRB001", u"B1");
  import->MesPointLink()->SetLinkField(u"POINT");
  import->ParameterLink()->SetDataTypeDesc(u"SDM");
  import->ParameterLink()->AddLink(u"PH", u"SAEURE", u"0.5");
  import->Options()->Records()->SetUpdateType(TSMesImportRecordUpdateType::smirup_Extend);
  import->DataSource()->OptionsLDM()->GroupFields()->AddString(u"POINT");
  import->SetDestinationMesPoint(u"PRJ0010002PRB001");
  TStavixStream stream;
  import->SaveStavixClassToStream(stream);
  const Bytes& bytes = stream.Data();
  const std::string all(bytes.begin(), bytes.end());
  std::string wide;
  // The same identifier with a zero byte behind each letter, the form it has as 16-bit text in
  // little-endian order. The check accepts either form, since it is about the identifier's
  // presence and not its encoding.
  for (char c : std::string("STAVIX-MESIMPORTCFG")) wide += std::string{c, '\0'};
  EXPECT_TRUE(all.find("STAVIX-MESIMPORTCFG") != std::string::npos || all.find(wide) != std::string::npos)
      << "the stream names its identifier";
  // Writing left the position at the end of the data; without going back the load would find
  // nothing to read.
  stream.SetPosition(0);
  auto back = TS_Stavix::CreateRoot<TSClass_SMesImport>();
  back->LoadStavixClassFromStream(stream);
  EXPECT_EQ(back->DestinationMesPoint(), u"PRJ0010002PRB001");
  EXPECT_EQ(back->MesPointLink()->LinkField(), u"POINT");
  ASSERT_EQ(back->MesPointLink()->LinkItems()->RecordCount(), 1);
  EXPECT_EQ(back->MesPointLink()->LinkItems()->GetRecord(0)->GetValue(1), u"B1");
  // This lookup goes from the data type's field to the source column, the opposite direction of
  // GetDataTypeFieldName.
  EXPECT_EQ(back->ParameterLink()->GetDataSourceFieldName(u"PH"), u"SAEURE");
  EXPECT_EQ(back->Options()->Records()->UpdateType(), TSMesImportRecordUpdateType::smirup_Extend);
  EXPECT_TRUE(back->Options()->Records()->AddRecords());
  EXPECT_EQ(back->DataSource()->OptionsLDM()->GroupFieldList(), std::vector<String>{u"POINT"});
}

// ============================================================================ parameter text

TEST_F(MesImport, ParameterTextConfigurationCases) {
  // The separator is derived from the source file itself. Three files tell the cases apart: one
  // with semicolons, one with a comma header and no rows, and an empty one, which falls back to
  // the comma.
  const std::string semicolon = Csv("POINT;DATE;PH\nB1;01.02.2020;7\n");
  const std::string comma = WriteFile(folder_ + "/comma.csv", "POINT,DATE,PH\n");
  const std::string empty = WriteFile(folder_ + "/empty.csv", "");
  // A definition of the older kind, saved as XML and read through ImpCmdFile. Its settings
  // translate as the last case checks: ignoring records switches AddRecords off, completing
  // existing ones becomes Extend, and a search without date and time becomes a search by sample
  // name.
  auto old = TS_Stavix::CreateRoot<TSClass_MesImport>();
  old->MesImportOptions()->SetDoUpdate(true);
  old->MesImportOptions()->SetRecordHandlingIgnore(true);
  old->MesImportOptions()->SetRecordHandlingType(IV_upMode::IV_upExistComplete);
  old->MesImportOptions()->SetSearchDateTime(false);
  TSClass_MesImportParam* p = old->MesImportParams()->AddParam();
  p->SetSourceField(u"SAEURE");
  p->SetDestField(u"PH");
  p->SetFactor(0.5);
  old->MesImportInvids()->SetSourceField(u"STELLE");
  TSClass_MesImportInvid* point = old->MesImportInvids()->MesImportInvidList()->AddInvid();
  point->SetInvId(FromUtf8(kPoint1));
  point->SetValue(u"S1");
  const std::string cmdFile = folder_ + "/old.xml";
  old->SaveToClassXMLFile(cmdFile);

  // An empty error text means that the configuration must succeed. Where an error is expected the
  // separator stays empty, because the source is not accepted. A case without a check compares
  // only these two.
  struct Case {
    std::string name;
    std::string text;
    std::string error;      // the one error, or empty
    std::string separator;  // ParamsImportTable
    std::function<void(const TSClass_SMesImport&)> check;
  };
  const std::string head = "[Params]\nDatType=SDM\n";
  const std::vector<Case> cases = {
      {"semicolon", head + "ImpType=CSV\nImpDatFile=" + semicolon + "\n", "", ";", nullptr},
      {"comma", head + "ImpType=CSV\nImpDatFile=" + comma + "\n", "", ",", nullptr},
      {"empty file", head + "ImpType=CSV\nImpDatFile=" + empty + "\n", "", ",", nullptr},
      {"small letters", head + "ImpType=csv\nImpDatFile=" + semicolon + "\n", "The import type csv is not supported.",
       "", nullptr},
      {"missing file", head + "ImpType=CSV\nImpDatFile=" + folder_ + "/none.csv\n",
       "The file " + folder_ + "/none.csv does not exist.", "", nullptr},
      {"unknown data type", "[Params]\nDatType=XYZ\nImpType=CSV\n", "The data type 'XYZ' is unknown!", "", nullptr},
      {"read-only data type", "[Params]\nDatType=ROT\nImpType=CSV\n", "The datatype is read only.", "", nullptr},
      {"options", head + "ImpType=CSV\nImpDatFile=" + semicolon +
                      "\n[ImportOptions]\nAddRecords=yes\nUpdateRecords=TRUE\nSearchRecords=smpname\nUpdateType=extend\n"
                      "RoundNumbers=1\nAddMissingSmpDate=1\nMissingSmpDate=24.12.2019\nAddMissingSmpName=true\n"
                      "MissingSmpName=Auto\n",
       "", ";",
       [](const TSClass_SMesImport& i) {
         // Of the spellings in this text true, TRUE and 1 switch an option on, and yes does not.
         // The words of SearchRecords and UpdateType are matched without regard to case: smpname
         // and extend are both understood.
         const auto& r = *i.Options()->Records();
         const auto& v = *i.Options()->Validation();
         EXPECT_FALSE(r.AddRecords()) << "yes is no true value";
         EXPECT_TRUE(r.UpdateRecords());
         EXPECT_EQ(r.SearchBy(), TSMesImportRecordSearchBy::smirsb_SmpName);
         EXPECT_EQ(r.UpdateType(), TSMesImportRecordUpdateType::smirup_Extend);
         EXPECT_TRUE(v.RoundNumbers());
         EXPECT_TRUE(v.DetailProtocol()) << "missing means true";
         EXPECT_TRUE(v.UseAutoDate());
         EXPECT_EQ(ToUtf8(Ext_Str::DateToDMYStr(v.AutoDate())), "24.12.2019");
         EXPECT_TRUE(v.UseAutoName());
         EXPECT_EQ(v.AutoName(), u"Auto");
       }},
      {"unknown search keeps the date", head + "ImpType=CSV\nImpDatFile=" + semicolon +
                                            "\n[ImportOptions]\nSearchRecords=SMPX\nDetailProtocol=0\n",
       "", ";",
       [](const TSClass_SMesImport& i) {
         // An unknown word is no error: the search stays at its default, the sample date, and the
         // options after it are still read.
         EXPECT_EQ(i.Options()->Records()->SearchBy(), TSMesImportRecordSearchBy::smirsb_SmpDate);
         EXPECT_FALSE(i.Options()->Validation()->DetailProtocol());
         EXPECT_TRUE(i.Options()->Records()->AddRecords());
       }},
      {"CSV;COL reads the sections", head + "ImpType=CSV;COL\nImpDatFile=" + semicolon + "\nImpCmdFile=" + cmdFile +
                                         "\n[DataSource]\nMesPointLink=POINT\n[MesPointLink]\n" + kPoint1 +
                                         "=B1\n[ParameterLink]\nPH=2*PH\n",
       "", ";",
       [](const TSClass_SMesImport& i) {
         // The same older definition is named here as in the next case, but with CSV;COL the
         // sections of the text win: the link field is POINT and not STELLE, and PH comes from
         // column PH and not from SAEURE.
         EXPECT_EQ(i.MesPointLink()->LinkField(), u"POINT");
         EXPECT_EQ(i.ParameterLink()->GetDataSourceFieldName(u"PH"), u"PH");
       }},
      {"older definition", head + "ImpType=CSV\nImpDatFile=" + semicolon + "\nImpCmdFile=" + cmdFile + "\n", "", ";",
       [](const TSClass_SMesImport& i) {
         EXPECT_FALSE(i.Options()->Records()->AddRecords());
         EXPECT_TRUE(i.Options()->Records()->UpdateRecords());
         EXPECT_EQ(i.Options()->Records()->SearchBy(), TSMesImportRecordSearchBy::smirsb_SmpName);
         EXPECT_EQ(i.Options()->Records()->UpdateType(), TSMesImportRecordUpdateType::smirup_Extend);
         EXPECT_EQ(i.MesPointLink()->LinkField(), u"STELLE");
         // The point is found without a call of PrepareAddedLinks in the test, so taking over the
         // older definition must build the dictionary as well.
         EXPECT_EQ(i.MesPointLink()->GetINVID(u"S1"), FromUtf8(kPoint1));
         double factor = 0;
         EXPECT_EQ(i.ParameterLink()->GetDataTypeFieldName(u"SAEURE", factor), u"PH");
         EXPECT_DOUBLE_EQ(factor, 0.5);
       }},
  };
  for (const Case& c : cases) {
    // A new import per case keeps options, links and separator of one case from reaching the next.
    auto import = TS_Stavix::CreateRoot<TSClass_SMesImport>();
    std::vector<String> errors;
    TPJO_Database* target = db.get();
    import->InitializeFromParams(target, FromUtf8(c.text), errors);
    if (c.error.empty()) {
      EXPECT_TRUE(errors.empty()) << c.name << ": " << (errors.empty() ? "" : ToUtf8(errors[0]));
    } else {
      // Stops the test when there is not exactly one error, because the next line reads the first
      // element of the list.
      ASSERT_EQ(errors.size(), 1u) << c.name;
      EXPECT_EQ(ToUtf8(errors[0]), c.error) << c.name;
    }
    EXPECT_EQ(ToUtf8(import->ParamsImportTable()), c.separator) << c.name;
    if (c.check) c.check(*import);
  }
}

TEST_F(MesImport, AnUnopenedDatabaseReportsItsErrorWithoutThePassword) {
  // Stands in for the real login and puts the password into its error text on purpose. The import
  // must hand the message on with the password replaced by three asterisks, but keep the rest so
  // that the database can still be identified.
  TSClass_SMesImport::SetDatabaseOpener([](const String& name, const String&, const String& password) -> TPJO_Database* {
    throw EStavixError::CreateStr(u"Login to " + name + u" failed with " + password);
  });
  auto import = TS_Stavix::CreateRoot<TSClass_SMesImport>();
  std::vector<String> errors;
  TPJO_Database* target = nullptr;
  // The stage outlives a single import, so it is cleared first; otherwise a value left by an
  // earlier test could satisfy the check at the end.
  MesImportLastErrorStage() = 0;
  import->InitializeFromParams(target, u"[Params]\nDatabase=Nowhere\nUsername=u\nPassword=s3cret\nDatType=SDM\n",
                               errors);
  // The opener belongs to the class and not to this import. It is removed before the first check,
  // so a failing ASSERT cannot leave it in place for other tests.
  TSClass_SMesImport::SetDatabaseOpener(nullptr);
  EXPECT_EQ(target, nullptr);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(ToUtf8(errors[0]), "Login to Nowhere failed with ***");
  EXPECT_EQ(MesImportLastErrorStage().load(), kMesImportStageDatabase);
}

// ============================================================================ the import

TEST_F(MesImport, WithoutUpdateEveryLinkedRowIsNewAndValuesAreConverted) {
  Insert(kPoint1, u"01.02.2020", u"7", u"red");  // not looked for without UpdateRecords
  // the source writes its dates as DD/MM/YYYY
  const std::string csv = Csv(
      "POINT;DATE;PH;COLOUR;TAKEN\n"
      "B1;01/03/2020;<0.5;grey;03/04/2020\n"
      "B 2;02/02/2020;n.d.;;\n"
      "B3;03/02/2020;6;blue;\n"
      "B1;04/02/2020;;;\n"
      "B1;01/02/2020;7,25;clear;\n");
  // The steps of Run are written out because the date format has to be set between reading the
  // parameters and reading the source.
  auto import = TS_Stavix::CreateRoot<TSClass_SMesImport>();
  std::vector<String> errors;
  TPJO_Database* target = db.get();
  import->InitializeFromParams(
      target, Params(csv, "RoundNumbers=1\n", "PH=2*PH\nCOLOUR=COLOUR\nTAKEN=TAKEN\nSMPDATE=DATE\n"), errors);
  ASSERT_TRUE(errors.empty());
  import->DataSource()->SetDateFormat(u"DD/MM/YYYY");
  auto table = TS_Stavix::CreateRoot<TSClass_Table>();
  MesImportReadSourceTable(*import, *table);
  import->BuildImportData(*db, table.get(), nullptr);
  EXPECT_EQ(import->CountNewRecords, 3);
  EXPECT_EQ(import->CountNoImportRecords, 2) << "an unknown point and a row without values";
  EXPECT_EQ(import->CountUpdateRecords, 0);
  const TSClass_Table& data = *import->ImportData();
  // The source's 03/04/2020 is read as the third of April. A mix-up of day and month would give
  // 04.03.2020 here.
  EXPECT_EQ(data.GetRecord(0)->GetValue(u"TAKEN"), u"03.04.2020");
  ASSERT_TRUE(import->ExecuteImportData(*table, nullptr));
  // The sample inserted at the start and the imported one share point and date but remain two
  // samples, since nothing was searched for. A value below a detection limit is stored as the
  // negative limit: <0.5 with factor 2 becomes -1. The comma in 7,25 is read as a decimal sign.
  EXPECT_EQ(Stored(), (std::vector<std::string>{std::string(kPoint1) + "|01.02.2020|7|red",
                                                std::string(kPoint1) + "|01.02.2020|14.5|clear",
                                                std::string(kPoint1) + "|01.03.2020|-1|grey",
                                                std::string(kPoint2) + "|02.02.2020|-99|"}))
      << "<0.5 times 2 is -1, n.d. is -99, 7,25 times 2 is 14.5";
}

// A missing-value marker in the source stays that marker: the column's
// factor and rounding never turn it into a detection limit.
TEST_F(MesImport, MissingValueMarkersPassTheFactorUnchanged) {
  // With the factor 0.5 a plain number -99 would become -49.5, so the first two rows show that the
  // markers skip the calculation. The third is a real detection limit: 0.25 times 0.5 is 0.125,
  // stored as a negative limit and rounded to the field's two decimals, which gives -0.13.
  const std::string csv = Csv("POINT;DATE;PH\nB1;01.02.2020;-99\nB1;02.02.2020;-999\nB1;03.02.2020;<0.25\n");
  auto import = TS_Stavix::CreateRoot<TSClass_SMesImport>();
  StavixPtr<TSClass_Table> table;
  ASSERT_TRUE(Run(*import, Params(csv, "RoundNumbers=1\n", "PH=0.5*PH\nSMPDATE=DATE\n"), table));
  EXPECT_EQ(Stored(), (std::vector<std::string>{std::string(kPoint1) + "|01.02.2020|-99|",
                                                std::string(kPoint1) + "|02.02.2020|-999|",
                                                std::string(kPoint1) + "|03.02.2020|-0.13|"}));
}

TEST_F(MesImport, UpdatesFindExistingSamplesThroughBoundQueriesAndOneLoad) {
  // Point 1 has a sample without colour and point 2 a complete one. Under Extend the first can
  // still be filled while the second has nothing left to take.
  Insert(kPoint1, u"01.02.2020", u"7", String());
  Insert(kPoint2, u"01.02.2020", u"6", u"green");
  const std::string csv = Csv(
      "POINT;DATE;PH;COLOUR\n"
      "B1;01.02.2020;8;red\n"
      "B1;01.02.2020;8;red\n"
      "B 2;01.02.2020;9;blue\n"
      "B 2;09.09.2020;5;new\n");
  StavixPtr<TSClass_Table> table;
  // Configured apart from building, so that the trace holds the statements of BuildImportData
  // alone and the counts below are not disturbed by the setup.
  auto import = Configure(Params(csv, "UpdateRecords=1\nUpdateType=Extend\n"), table);
  StartSQLTrace();
  import->BuildImportData(*db, table.get(), nullptr);
  std::string trace;
  for (const String& l : *SQLTraceLines()) trace += ToUtf8(l) + "\n";
  StopSQLTrace();
  // the statements of the trace, each up to the next empty line
  std::vector<std::string> statements;
  // The class [^] matches any character including a line break, and the lazy repeat ends at the
  // first empty line; a greedy one would join several statements into one. White space is then
  // reduced to single blanks, so the searches below do not depend on how the SQL is wrapped.
  static const std::regex statement("SELECT [^]*?\n\n");
  for (std::sregex_iterator it(trace.begin(), trace.end(), statement), end; it != end; ++it)
    statements.push_back(std::regex_replace(it->str(), std::regex("\\s+"), " "));
  int registerQueries = 0, loads = 0;
  for (const std::string& s : statements) {
    // Lookups in the register are told apart from loads by their text. The named parameters prove
    // that the key is bound and not written into the statement.
    if (s.find("SELECT SMPID FROM STAVIX_MES_MESREG") != std::string::npos) {
      ++registerQueries;
      EXPECT_NE(s.find("WHERE INVID = :P16000 AND SMPDATE = :P16001 AND DAT_TYPE = :P16002"), std::string::npos)
          << "INVID, date and descriptor are bound: " << s;
    }
    if (s.find("FROM STAVIX_MES_SDMTAB01") != std::string::npos) ++loads;
  }
  // Four rows have three keys: both B1 rows share one, and the two B 2 rows differ in their dates.
  // The repeated row must reuse the answer of the first.
  EXPECT_EQ(registerQueries, 3) << "one query per distinct key";
  EXPECT_EQ(loads, 1) << "the found samples are loaded at once";

  // both rows of point 1 find the same sample; extend fills only the empty colour
  const TSClass_Table& data = *import->ImportData();
  ASSERT_EQ(data.RecordCount(), 4);
  // Column 2 is the sample id. Two rows for the same stored sample must carry the same id, and it
  // must not be empty, or both would count as new.
  EXPECT_EQ(data.GetRecord(0)->GetValue(2), data.GetRecord(1)->GetValue(2));
  EXPECT_FALSE(data.GetRecord(0)->GetValue(2).empty());
  const int ph = data.FieldDefs()->FindFieldIndex(u"PH");
  // BuildImportData attaches its findings to the record as class data: the record's state and, per
  // field index, what happens to the value.
  const auto* info = dynamic_cast<TSClass_SMesImportRecordInfo*>(data.GetRecord(0)->RecordClassData());
  ASSERT_TRUE(info);
  EXPECT_EQ(info->ValueInfos()->FindValueInfo(ph)->UpdateState(), TSMesImportValueUpdateState::smius_NoUpdate);
  // The source offers 8 while 7 is stored. Extend keeps the 7, and the rejected 8 remains
  // available as the old value.
  EXPECT_EQ(info->ValueInfos()->FindValueInfo(ph)->OldValue(), u"8");
  EXPECT_EQ(import->CountUpdateRecords, 2) << "point 1 twice (colour filled)";
  EXPECT_EQ(import->CountKeepRecords, 1) << "point 2's sample has all its values";
  EXPECT_EQ(import->CountNewRecords, 1);
  ASSERT_TRUE(import->ExecuteImportData(*table, nullptr));
  EXPECT_EQ(Stored(), (std::vector<std::string>{std::string(kPoint1) + "|01.02.2020|7|red",
                                                std::string(kPoint2) + "|01.02.2020|6|green",
                                                std::string(kPoint2) + "|09.09.2020|5|new"}));
}

TEST_F(MesImport, SearchByNameAndNoSearchWithoutDates) {
  // an existing sample named S1 of point 1 is found by its name and replaced
  const int32_t smpID = Insert(kPoint1, u"01.02.2020", u"7", u"red");
  // Insert has no argument for the sample name, so the name is written into the register directly,
  // addressed by the returned SMPID.
  db->ExecuteSQL(u"UPDATE " + db->SDO_GetPrefixTabName(u"MES_MESREG") + u" SET SMPNAME = 'S1' WHERE SMPID = " +
                 IntToStr(smpID));
  const std::string csv = Csv("POINT;NAME;PH\nB1;S1;9\nB1;S2;5\n");
  auto import = TS_Stavix::CreateRoot<TSClass_SMesImport>();
  StavixPtr<TSClass_Table> table;
  ASSERT_TRUE(Run(*import, Params(csv, "UpdateRecords=1\nSearchRecords=SmpName\nAddMissingSmpDate=1\n"
                                       "MissingSmpDate=09.09.2021\n",
                                  "PH=PH\nSMPNAME=NAME\n"),
                  table));
  EXPECT_EQ(import->CountUpdateRecords, 1);
  EXPECT_EQ(import->CountNewRecords, 1);
  // The found sample keeps its date 01.02.2020 although the source has none; the date for missing
  // dates goes to the new sample only. Its pH is replaced by 9, and the colour stays red because
  // the parameter text does not link COLOUR.
  EXPECT_EQ(Stored(), (std::vector<std::string>{std::string(kPoint1) + "|01.02.2020|9|red",
                                                std::string(kPoint1) + "|09.09.2021|5|"}))
      << "the new sample takes the date for missing dates";

  // a data type without date and time: searching by date looks for nothing
  const std::string csv2 = WriteFile(folder_ + "/ndt.csv", "POINT;DATE;PH\nB1;01.02.2020;4\n");
  auto second = TS_Stavix::CreateRoot<TSClass_SMesImport>();
  String params = Params(csv2, "UpdateRecords=1\n", "PH=PH\nSMPDATE=DATE\n");
  // Swaps the data type within the text; 11 is the length of DatType=SDM. The text must contain
  // it, as replace throws when the position is npos.
  params.replace(params.find(u"DatType=SDM"), 11, u"DatType=NDT");
  StartSQLTrace();
  StavixPtr<TSClass_Table> table2;
  ASSERT_TRUE(Run(*second, params, table2));
  std::string trace;
  for (const String& l : *SQLTraceLines()) trace += ToUtf8(l) + "\n";
  StopSQLTrace();
  // UpdateRecords is on, yet the register must not be queried: samples without dates cannot be
  // told apart by a date, and the row counts as new.
  EXPECT_EQ(trace.find("SELECT SMPID FROM"), std::string::npos);
  EXPECT_EQ(second->CountNewRecords, 1);
}

// A data type with time stamps finds its existing sample by date and time,
// whatever the source's spelling of the time.
TEST_F(MesImport, UpdatesOfTimeStampSamplesFindThemByDateAndTime) {
  const MDT& tsd = *MEASUREMENTS_DatabaseINV(*db)->FindDataType(u"TSD");
  auto t = TS_Stavix::CreateRoot<TSClass_Table>();
  tsd.FIELDDEFS_DATTYPE_GetDataTypeFieldDefs(*t->FieldDefs(), TDataTypeFieldListType::dtfltp_CompleteTable);
  TSClass_Record* r = t->AppendRecord();
  r->SetValue(0, FromUtf8(kPoint1));
  r->SetValue(1, u"PRB");
  // Stored with seconds, while the source below writes 12:30 without them. The search has to
  // compare points in time and not spellings.
  r->SetValue(4, u"01.02.2020 12:30:00");
  r->SetValue(tsd.FIELDDEFS_DATTYPE_FindFieldIndex(u"PH"), u"7");
  MEASUREMENTS_RecordAction(*db, tsd, *r, 0, TExeCmdAction::tecmd_insert);
  const std::string csv = Csv("POINT;DATE;PH\nB1;01.02.2020 12:30;8\nB1;01.02.2020 13:00:00;9\n");
  String params = Params(csv, "UpdateRecords=1\n", "PH=PH\nSMPDATE=DATE\n");
  params.replace(params.find(u"DatType=SDM"), 11, u"DatType=TSD");
  auto import = TS_Stavix::CreateRoot<TSClass_SMesImport>();
  StavixPtr<TSClass_Table> table;
  ASSERT_TRUE(Run(*import, params, table));
  // Both rows fall on the same day, but only the one at 12:30 has a stored counterpart. A search
  // by the day alone would have updated the sample twice and created none.
  EXPECT_EQ(import->CountUpdateRecords, 1);
  EXPECT_EQ(import->CountNewRecords, 1);
  auto stored = TS_Stavix::CreateRoot<TSClass_Table>();
  MEASUREMENTS_LoadDataType(*db, {FromUtf8(kPoint1)}, tsd, nullptr, nullptr, 0, 0, *stored);
  std::vector<std::string> rows;
  for (int i = 0; i < stored->RecordCount(); ++i)
    rows.push_back(ToUtf8(stored->GetRecord(i)->GetValue(4) + u"|" + stored->GetRecord(i)->GetValue(u"PH")));
  // Sorted here so that the comparison does not depend on the order in which the samples are
  // loaded. The stored time is written with milliseconds, hence the :000 at the end.
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, (std::vector<std::string>{"01.02.2020 12:30:00:000|8", "01.02.2020 13:00:00:000|9"}));
  // the same rows again change nothing
  auto repeated = TS_Stavix::CreateRoot<TSClass_SMesImport>();
  StavixPtr<TSClass_Table> repeatedTable;
  ASSERT_TRUE(Run(*repeated, params, repeatedTable));
  EXPECT_EQ(repeated->CountUpdateRecords, 0);
  EXPECT_EQ(repeated->CountKeepRecords, 2);

  // a row without a date takes the date for missing dates with its time, so
  // the next import of the row finds that sample again
  const std::string undated = WriteFile(folder_ + "/undated.csv", "POINT;DATE;PH\nB1;;5\n");
  String undatedParams = Params(undated, "UpdateRecords=1\n", "PH=PH\nSMPDATE=DATE\n");
  undatedParams.replace(undatedParams.find(u"DatType=SDM"), 11, u"DatType=TSD");
  // The first run must create the sample and the second must find it unchanged. If the time 10:15
  // were lost in writing or in searching, the second run would count another new record.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    auto again = TS_Stavix::CreateRoot<TSClass_SMesImport>();
    // Hides the fixture's member of the same name; within the loop source is the table read from
    // the CSV.
    StavixPtr<TSClass_Table> source;
    Configure(*again, undatedParams, source);
    // Set on the options after the parameters have been read and before building, which is when
    // the missing date is filled in.
    again->Options()->Validation()->SetUseAutoDate(true);
    again->Options()->Validation()->SetAutoDate(Ext_Str::DMYStrToDateTime(u"09.09.2021 10:15:00"));
    again->BuildImportData(*db, source.get(), nullptr);
    EXPECT_EQ(again->CountNewRecords, run == 0 ? 1 : 0);
    EXPECT_EQ(again->CountKeepRecords, run == 0 ? 0 : 1);
    ASSERT_TRUE(again->ExecuteImportData(*source, nullptr));
  }
  stored = TS_Stavix::CreateRoot<TSClass_Table>();
  MEASUREMENTS_LoadDataType(*db, {FromUtf8(kPoint1)}, tsd, nullptr, nullptr, 0, 0, *stored);
  // Two samples from the first import and one without a date of its own; neither the repeated
  // import nor the second run of the loop has added any.
  ASSERT_EQ(stored->RecordCount(), 3);
}

TEST_F(MesImport, ProtocolGoldenTextAndCancel) {
  Insert(kPoint1, u"01.02.2020", u"7", u"red");
  // One row per outcome: an existing sample whose pH changes, a new sample with a colour longer
  // than its field of 20 characters, and a point without a link.
  const std::string csv = Csv(
      "POINT;DATE;PH;COLOUR\n"
      "B1;01.02.2020;7.5;red\n"
      "B 2;01.03.2020;6;a very long colour name that cuts the protocol line\n"
      "B9;01.03.2020;6;x\n");
  auto import = TS_Stavix::CreateRoot<TSClass_SMesImport>();
  StavixPtr<TSClass_Table> table;
  ASSERT_TRUE(Run(*import, Params(csv, "UpdateRecords=1\n"), table));
  const std::string line(100, '-');
  // Compares the whole protocol, so wording, blank lines and counters are all fixed here. The line
  // of a record is cut after 50 characters with its number included: 8 for the number, 20 for
  // point, date and pH, and 22 of the colour, followed by three dots. An invalid value does not
  // stop its record, which is still counted as new.
  EXPECT_EQ(Golden(import->ImportProtocol),
            "Import measurement data: <now>\n\nSummary:\n\n"
            "New data records: 1\nData records updated: 1\nData records not updated: 0\n"
            "Data records not imported: 1\n\nRecords:\n\n"
            "000001: B1; 01.02.2020; 7.5; red\n"
            "The data record was taken into account (Updated data record)\n"
            "Parameters: New: 0; Updated: 1; Unchanged: 0; Invalid: 0\n" +
                line + "\n\n" +
                // cut at 50 characters; the colour is longer than its field: invalid
                "000002: B 2; 01.03.2020; 6; a very long colour nam...\n"
                "The data record was taken into account (New data record)\n"
                "Parameters: New: 2; Updated: 0; Unchanged: 0; Invalid: 1\n" +
                line + "\n\n" + "000003: B9; 01.03.2020; 6; x\n" + "The data record was not taken into account " +
                ToUtf8(GetMessage(8904)) + "\n" + line + "\n\nData import completed. <now>\n");

  // cancelled before the first write: nothing written, the cancel message last
  auto second = TS_Stavix::CreateRoot<TSClass_SMesImport>();
  // Asks for the cancel at the first question. Run still configures and builds as usual, and the
  // false comes from ExecuteImportData.
  second->CancelRequested = [] { return true; };
  const size_t before = Stored().size();
  const std::string csv2 = WriteFile(folder_ + "/more.csv", "POINT;DATE;PH\nB1;07.07.2021;1\n");
  StavixPtr<TSClass_Table> table2;
  EXPECT_FALSE(Run(*second, Params(csv2, ""), table2));
  EXPECT_EQ(Stored().size(), before);
  // Only the last line is compared, because the cancel message follows whatever the protocol holds
  // up to then.
  EXPECT_EQ(Golden({second->ImportProtocol.back()}), "Data import cancelled. <now>\n");
}

TEST_F(MesImport, RulesAndFormulasOfTheSystemDataTypeApply) {
  auto system = ImportTestSource();
  MDT& sdm = *system->FindDataType(u"SDM");
  AddRuleAndNO3Formula(sdm, u"range", u"$SDM:PH$ <= 14", u"pH out of range $SDM:PH$", u"$SDM:PH$*2");
  // The hook is global and its lambda refers to the local system description. It is set only
  // around BuildImportData and cleared before the checks, so that neither a failing ASSERT nor the
  // end of the test leaves it pointing at a description that is gone.
  MeasurementDescriptionHooks().SystemDescription = [&system]() -> IMeasurementDescription* { return system.get(); };
  // A pH of 7 meets the condition and gives NO3 = 7*2 = 14; a pH of 20 breaks it.
  const std::string csv = Csv("POINT;DATE;PH\nB1;01.02.2020;7\nB1;02.02.2020;20\n");
  StavixPtr<TSClass_Table> table;
  auto import = Configure(Params(csv, ""), table);
  import->BuildImportData(*db, table.get(), nullptr);
  MeasurementDescriptionHooks().SystemDescription = nullptr;
  const TSClass_Table& data = *import->ImportData();
  const int no3 = data.FieldDefs()->FindFieldIndex(u"NO3");
  const int valState = data.FieldDefs()->FindFieldIndex(u"MIMPRECVALSTATE");
  EXPECT_EQ(data.GetRecord(0)->GetValue(no3), u"14.00") << "written with the field's decimals";
  const auto* first = dynamic_cast<TSClass_SMesImportRecordInfo*>(data.GetRecord(0)->RecordClassData());
  ASSERT_TRUE(first && first->ValueInfos()->FindValueInfo(no3));
  // The source has no NO3 column, so the value can only come from the formula, and its state says
  // so.
  EXPECT_EQ(first->ValueInfos()->FindValueInfo(no3)->UpdateState(), TSMesImportValueUpdateState::smius_Calculate);
  const auto* second = dynamic_cast<TSClass_SMesImportRecordInfo*>(data.GetRecord(1)->RecordClassData());
  ASSERT_TRUE(second);
  EXPECT_EQ(second->RecordState(), TSMesImportRecordState::smirs_NotPlausible);
  // The placeholder in the message is replaced by the record's own value, which tells the user
  // which pH was refused.
  EXPECT_NE(second->PlausiMessage().find(u"pH out of range 20"), String::npos) << ToUtf8(second->PlausiMessage());
  EXPECT_EQ(data.GetRecord(1)->GetValue(valState), u"1");
  EXPECT_EQ(import->CountNewRecords, 1);
  // A record that breaks an error rule leaves the count of new records and joins those not
  // imported.
  EXPECT_EQ(import->CountNoImportRecords, 1);
}

// Rules and formulas that name another data type read that type's stored
// records of the imported record's point at the record's date, loaded once
// per point; a record without such data sees an empty value.
TEST_F(MesImport, RulesAndFormulasReadTheRelatedDataTypeOfTheSamePoint) {
  auto system = ImportTestSource();
  // The related type must exist on both sides: in the system description, where the rules and
  // formulas name it, and in the database, where its records are read.
  MDT* cat = system->GetDataTypes()->AddDataType();
  cat->SetDescriptor(u"CAT");
  cat->SetDisplayNameCLDefault(u"Type CAT");
  TSClass_MeasurementParameterGroup* group = cat->MeasurementParameterGroups()->AddGroup();
  group->SetDescriptor(u"G01");
  group->SetDisplayNameCLDefault(u"Values");
  group->ParamDefs()->AddField(u"CA", u"N", 20, 2, u"CA")->SetField_Grp(u"G01");
  system->GetInvTypes()->InvType(0)->DataTypes()->AddString(u"CAT");
  ASSERT_TRUE(MEASUREMENTS_ROOT_AddDataType(*db, *cat, 0, nullptr, {u"PRB"}));
  const MDT& stored = *MEASUREMENTS_DatabaseINV(*db)->FindDataType(u"CAT");
  // The counterpart of the fixture's Insert for CAT, with the same fixed positions for INVID,
  // inventory type and date.
  auto insert = [&](const char* invID, const char16_t* date, const char16_t* ca) {
    auto t = TS_Stavix::CreateRoot<TSClass_Table>();
    stored.FIELDDEFS_DATTYPE_GetDataTypeFieldDefs(*t->FieldDefs(), TDataTypeFieldListType::dtfltp_CompleteTable);
    TSClass_Record* r = t->AppendRecord();
    r->SetValue(0, FromUtf8(invID));
    r->SetValue(1, u"PRB");
    r->SetValue(4, date);
    r->SetValue(stored.FIELDDEFS_DATTYPE_FindFieldIndex(u"CA"), ca);
    MEASUREMENTS_RecordAction(*db, stored, *r, 0, TExeCmdAction::tecmd_insert);
  };
  insert(kPoint1, u"01.02.2020", u"5");
  insert(kPoint2, u"01.02.2020", u"50");

  MDT& sdm = *system->FindDataType(u"SDM");
  AddRuleAndNO3Formula(sdm, u"calcium", u"$CAT:CA$ < 20", u"calcium too high $CAT:CA$", u"$CAT:CA$*2");
  MeasurementDescriptionHooks().SystemDescription = [&system]() -> IMeasurementDescription* { return system.get(); };
  // Row 1 finds calcium 5, which passes and gives NO3 = 10. Row 2 belongs to point 2 and finds 50,
  // above the limit of 20. Row 3 is point 1 on a day without calcium. Row 4 repeats row 1's point
  // and day, so it needs no further read.
  const std::string csv = Csv("POINT;DATE;PH\nB1;01.02.2020;7\nB 2;01.02.2020;7\nB1;03.03.2020;7\nB1;01.02.2020;8\n");
  StavixPtr<TSClass_Table> table;
  auto import = Configure(Params(csv, ""), table);
  StartSQLTrace();
  import->BuildImportData(*db, table.get(), nullptr);
  std::string trace;
  for (const String& l : *SQLTraceLines()) trace += ToUtf8(l) + "\n";
  StopSQLTrace();
  MeasurementDescriptionHooks().SystemDescription = nullptr;

  const TSClass_Table& data = *import->ImportData();
  const int no3 = data.FieldDefs()->FindFieldIndex(u"NO3");
  // A record without attached information counts as one without data instead of being
  // dereferenced, so an unexpected case fails its comparison and does not crash the test.
  auto state = [&](int i) {
    const auto* info = dynamic_cast<TSClass_SMesImportRecordInfo*>(data.GetRecord(i)->RecordClassData());
    return info ? info->RecordState() : TSMesImportRecordState::smirs_WithoutData;
  };
  EXPECT_EQ(data.GetRecord(0)->GetValue(no3), u"10.00") << "twice the calcium of point 1 on that day";
  EXPECT_EQ(state(0), TSMesImportRecordState::smirs_NewImport);
  EXPECT_EQ(state(1), TSMesImportRecordState::smirs_NotPlausible) << "point 2 holds 50";
  const auto* second = dynamic_cast<TSClass_SMesImportRecordInfo*>(data.GetRecord(1)->RecordClassData());
  ASSERT_TRUE(second);
  EXPECT_NE(second->PlausiMessage().find(u"calcium too high 50"), String::npos) << ToUtf8(second->PlausiMessage());
  EXPECT_EQ(state(2), TSMesImportRecordState::smirs_NewImport) << "no calcium that day: the rule does not apply";
  EXPECT_NE(data.GetRecord(2)->GetValue(no3), u"10.00");
  EXPECT_EQ(data.GetRecord(3)->GetValue(no3), u"10.00");
  // the calcium of each point is read once
  int reads = 0;
  // Counts the places where the calcium table is read. Three of the four rows belong to point 1,
  // so a read per row would give 4 and a read per point gives 2.
  for (size_t at = trace.find("FROM STAVIX_MES_CATTAB01"); at != std::string::npos;
       at = trace.find("FROM STAVIX_MES_CATTAB01", at + 1))
    ++reads;
  EXPECT_EQ(reads, 2) << trace;
}

TEST_F(MesImport, OneValuePerRowWithCommentAndDateAttributes) {
  // Here a row holds a single value whose parameter is named in PARAM, with the comment and
  // laboratory date of that value beside it. The first two rows belong to one sample.
  const std::string csv = Csv(
      "POINT;DATE;PARAM;VALUE;NOTE;LABDATE\n"
      "B1;01.02.2020;PH;7;probe A;03.02.2020\n"
      "B1;01.02.2020;COLOUR;red;;no date\n"
      "B 2;05.02.2020;PH;6;probe B;\n");
  // Written out because Params has no place for the keys of this layout. GroupField1 is left out
  // between 0 and 2, and the group list must close the gap.
  const String params = FromUtf8(
      "[Params]\nDatType=SDM\nImpType=CSV\nImpDatFile=" + csv +
      "\n[DataSource]\nImportFormat=col\nGroupField0=POINT\nGroupField2=DATE\nParameterField=PARAM\n"
      "ValueField=VALUE\nMesPointLink=POINT\n[MesPointLink]\n" + kPoint1 + "=B1\n" + kPoint2 +
      "=B 2\n[ParameterLink]\nPH=PH\nCOLOUR=COLOUR\nSMPDATE=DATE\nMESCOMMENT=NOTE\nMESLABDATE=LABDATE\n");
  auto import = TS_Stavix::CreateRoot<TSClass_SMesImport>();
  std::vector<String> errors;
  TPJO_Database* target = db.get();
  import->InitializeFromParams(target, params, errors);
  ASSERT_TRUE(errors.empty());
  EXPECT_EQ(import->DataSource()->OptionsLDM()->GroupFieldList(), (std::vector<String>{u"POINT", u"DATE"}))
      << "empty group keys are skipped";
  auto table = TS_Stavix::CreateRoot<TSClass_Table>();
  MesImportReadSourceTable(*import, *table);
  import->BuildImportData(*db, table.get(), nullptr);
  // Three rows become two samples, since rows with the same POINT and DATE are joined into one
  // record.
  EXPECT_EQ(import->CountNewRecords, 2);
  const TSClass_Table& data = *import->ImportData();
  const int ph = data.FieldDefs()->FindFieldIndex(u"PH");
  const int colour = data.FieldDefs()->FindFieldIndex(u"COLOUR");
  // Comment and date are attached to the single value, here the pH of the first record, and not to
  // the record. The result is null for a value that has none.
  const TMEMClass_MesValueExtension* ext = data.GetRecord(0)->GetValueExtRead(ph);
  ASSERT_TRUE(ext);
  EXPECT_EQ(ext->MesComment(), u"probe A") << "the attribute line, not the carrier text";
  EXPECT_EQ(ToUtf8(ext->GetExtensionValue(mvx_MesDate)), "03.02.2020");
  EXPECT_EQ(data.GetRecord(0)->GetValueExtRead(colour), nullptr)
      << "no comment and no valid date leave no attributes";
  ASSERT_TRUE(import->ExecuteImportData(*table, nullptr));
  EXPECT_EQ(Stored(), (std::vector<std::string>{std::string(kPoint1) + "|01.02.2020|7|red",
                                                std::string(kPoint2) + "|05.02.2020|6|"}));
  auto t = TS_Stavix::CreateRoot<TSClass_Table>();
  // The attributes are loaded only on request; Stored passes 0 here and sees the plain values.
  MEASUREMENTS_LoadDataType(*db, {FromUtf8(kPoint1)}, SDM(), nullptr, nullptr, 0, TMESLoad::mlopt_LoadExtMesVal, *t);
  ASSERT_EQ(t->RecordCount(), 1);
  const TMEMClass_MesValueExtension* stored = t->GetRecord(0)->GetValueExtRead(t->FieldDefs()->FindFieldIndex(u"PH"));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->MesComment(), u"probe A");
}

TEST_F(MesImport, ImportDataCarriesPreviewStateFields) {
  // The first row has a text in a number field and the second is sound. With AddRecords off
  // neither may be imported, so both are counted as not imported.
  const std::string csv = Csv("POINT;DATE;PH\nB1;01.02.2020;abc\nB1;02.02.2020;1\n");
  StavixPtr<TSClass_Table> table;
  auto import = Configure(Params(csv, "AddRecords=0\n"), table);
  import->BuildImportData(*db, table.get(), nullptr);
  const TSClass_Table& data = *import->ImportData();
  const int state = data.FieldDefs()->FindFieldIndex(u"MIMPRECWRISTATE");
  ASSERT_GE(state, 0);
  // Until the import is executed the data carries extra state fields for a preview, and the sample
  // time goes by a name with a leading underscore. Executing removes the state field and leaves
  // SMPTIME under its plain name, as the checks after it show.
  EXPECT_GE(data.FieldDefs()->FindFieldIndex(u"_SMPTIME"), 0);
  EXPECT_EQ(data.GetRecord(0)->GetValue(state), u"4") << "AddRecords off: not imported";
  EXPECT_EQ(import->CountNoImportRecords, 2);
  // True means that the import ran to its end and not that something was written: the database
  // stays empty.
  ASSERT_TRUE(import->ExecuteImportData(*table, nullptr));
  EXPECT_LT(import->ImportData()->FieldDefs()->FindFieldIndex(u"MIMPRECWRISTATE"), 0);
  EXPECT_GE(import->ImportData()->FieldDefs()->FindFieldIndex(u"SMPTIME"), 0);
  EXPECT_TRUE(Stored().empty());
}

// ============================================================================ sample import

// Borehole 1 of project PRJ001 (object type SIBH) with the sample table
// SIPRB (INVID, INVZBEG, INVZEND, INVNAME; inventory type PRB) holding the
// sample PRJ0010001PRB001 "Clay" 2.00-3.00 m, saved in the test database;
// the import reaches the project through the inventory services.
class MesSampleImport : public MesImport {
 protected:
  void SetUp() override {
    MesImport::SetUp();
    // The base class may have failed before db was set, and everything below dereferences it.
    if (HasFatalFailure()) return;
    AddObjectsClasses();
    TSClass_ObjectTypeDefinitions& otd = *db->DatabaseOTD();
    TSClass_ObjectType* type = otd.ObjectTypes()->AddObjectType(u"SIBH", u"Borehole", 0);
    // Kind 1 is the header table with inventory type LOC and kind 9 the sample table with PRB.
    // Both take their fields from a system structure and are listed in the object type by their
    // descriptor.
    for (const auto& [desc, system, kind] : {std::tuple{u"SIHEAD", u"LOCHEAD", 1}, std::tuple{u"SIPRB", u"LOCPRBS", 9}}) {
      auto* ts = static_cast<TSClass_TableStructure*>(
          otd.TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
      ts->FieldDefs()->AssignClass(SystemStructures()->GetSystemStructure(system)->FieldDefs());
      ts->Description()->SetTab_Desc(desc);
      ts->Description()->SetTab_Type(uint16_t(kind));
      if (kind == 1) ts->Description()->SetFlag(0, true);
      ts->Description()->SetTab_InvestigationType(kind == 1 ? u"LOC" : u"PRB");
      // A pointer into the database's own definitions, valid only as long as db. Passing it to
      // BuildImportData and ExecuteImportData is what makes the import handle samples too.
      if (kind == 9) structure = ts;
      type->TableNames()->AddString(desc);
    }
    // The definitions are completed before the database creates the location tables for the object
    // type from them.
    otd.CheckObjectTypeStructures();
    db->TABLES_CheckObjectTypeLOCTables(u"SIBH");
    project = TS_Stavix::CreateRoot<TSClass_DatabaseProject>();
    project->ProjectParams()->SetPrjID(u"PRJ001");
    // The project holds a bare pointer to the fixture's database and does not own it, so it must
    // be released first.
    project->ProjectDatabase = db.get();
    TPJO_LocRegObjectData v;
    v.ProjectID = u"PRJ001";
    v.LocationID = 1;
    v.ObjectType = u"SIBH";
    // The INVID of the location itself, with LOC000 in place of a sample's type and number. The
    // sample import links its source rows to this id and finds or creates the PRB samples below
    // it.
    v.InvID = u"PRJ0010001LOC000";
    v.LongName = u"B1";
    v.CreateDate = u"20240101";
    project->LOCREG_InsertUpdate(TExeCmdAction::tecmd_insert, v);
    auto o = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    o->RUNTIME_InitialisationLoadFromProject(project->DatabaseName(), u"PRJ001", 1, otd, u"SIBH", u"20240101", 0);
    TSClass_Record* head = o->TABLES_TableNeeded(u"SIHEAD")->AppendObjectRecord(false);
    head->RecordID = 1;
    head->SetValue(2, v.InvID);
    TSClass_Record* sample = o->TABLES_TableNeeded(u"SIPRB")->AppendObjectRecord(false);
    sample->RecordID = 1;
    sample->SetValue(2, u"PRJ0010001PRB001");
    sample->SetValueByFieldName(u"INVZBEG", u"2.00");
    sample->SetValueByFieldName(u"INVZEND", u"3.00");
    sample->SetValueByFieldName(u"INVNAME", u"Clay");
    o->TABLES_SetAllUpdStatus();
    o->TABLES_CalculateUpdated();
    project->OBJECT_Save(*o, 0);
    // The services are global. The whole set is copied before one of them is replaced, so that
    // TearDown can put it back.
    saved_ = PJO_InventoryServices();
    PJO_InventoryServices().VirtualProjectNeeded = [this](TPJO_Database&, const String& projectID) {
      // Knows only PRJ001. An INVID of any other project gets no project, which the last test
      // uses.
      return projectID == u"PRJ001" ? project.get() : nullptr;
    };
  }
  void TearDown() override {
    // The order matters: first the services, whose lambda refers to this fixture, then the
    // project, which points to the database, and last the base class, which closes the database
    // and deletes its files.
    PJO_InventoryServices() = saved_;
    project.reset();
    MesImport::TearDown();
  }
  // "INVID|from|to|name" of the samples of borehole 1 as stored.
  std::vector<std::string> StoredSamples() {
    auto o = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    // Loads the borehole anew from the database, so the result shows what was saved and not what
    // an object in memory holds.
    project->OBJECT_LoadByID(*o, 1, TTableTypeSet(), TTableTypeSet());
    std::vector<std::string> out;
    const TSClass_Table* t = o->TABLES_FindTable(u"SIPRB");
    for (int i = 0; t && i < t->RecordCount(); ++i) {
      const TSClass_Record& r = *t->GetRecord(i);
      // The depths pass through a number and back, so that 2.00 and 2 read the same in the
      // expected texts.
      out.push_back(ToUtf8(r.GetValue(u"INVID") + u"|" + Ext_Str::FloatToDotStrGeneral(Ext_Str::TextToFloat(r.GetValue(u"INVZBEG"))) +
                           u"|" + Ext_Str::FloatToDotStrGeneral(Ext_Str::TextToFloat(r.GetValue(u"INVZEND"))) + u"|" +
                           r.GetValue(u"INVNAME")));
    }
    return out;
  }

  // A sample import of the CSV text (POINT;DATE;FROM;TO;NAME;PH) whose point
  // B1 or B9 is linked to the INVID pointLink names, built into ImportData;
  // the source table is kept in table.
  StavixPtr<TSClass_SMesImport> BuildSampleImport(const std::string& csvText, const std::string& pointLink) {
    // A # in front of a field name directs the column to the sample table instead of the
    // measurement row. The table is the fixture's member because ExecuteImportData needs it after
    // this method has returned.
    auto import = Configure(FromUtf8("[Params]\nDatType=SDM\nImpType=CSV\nImpDatFile=" + Csv(csvText) +
                                     "\n[DataSource]\nMesPointLink=POINT\n[MesPointLink]\n" + pointLink +
                                     "\n[ParameterLink]\nPH=PH\nSMPDATE=DATE\n#INVZBEG=FROM\n#INVZEND=TO\n#INVNAME=NAME\n"),
                            table);
    import->BuildImportData(*db, table.get(), structure);
    return import;
  }

  TSClass_TableStructure* structure = nullptr;
  StavixPtr<TSClass_DatabaseProject> project;
  StavixPtr<TSClass_Table> table;

 private:
  TPJO_InventoryServices saved_;
};

TEST_F(MesSampleImport, NewSamplesAreAppendedAndExistingOnesLeftOut) {
  StavixPtr<TSClass_SMesImport> import = BuildSampleImport(
      "POINT;DATE;FROM;TO;NAME;PH\n"
      "B1;01.02.2020;4;5;Sand;7.2\n"      // a new sample
      "B1;01.02.2020;2;3.0;CLAY;6.5\n"    // the existing sample, its name in other letters
      "B1;01.02.2020;6;7;;8\n"            // no sample name
      "B1;02.02.2020;4.0;5;sand;7.5\n",   // the first row's sample once it is written
      "PRJ0010001LOC000=B1");
  // The helper reports a wrong configuration without stopping; the test ends here instead of
  // reading data that was not built properly.
  ASSERT_FALSE(HasFailure());

  const TSClass_Table& data = *import->ImportData();
  const TSClass_FieldDefs& defs = *data.FieldDefs();
  ASSERT_EQ(data.RecordCount(), 4);
  EXPECT_EQ(defs.FindFieldIndex(u"INVIDMI"), 0) << "the measurement row's INVID is renamed";
  // The fields of the sample table follow the measurement fields, with a # before their names.
  // INVID is the exception: it has no # and there is no field #INVID, which is why the measurement
  // row's own INVID has to give way.
  for (const char16_t* field : {u"INVID", u"#INVZBEG", u"#INVZEND", u"#INVNAME"})
    EXPECT_GT(defs.FindFieldIndex(field), defs.FindFieldIndex(u"PH")) << ToUtf8(field);
  EXPECT_LT(defs.FindFieldIndex(u"#INVID"), 0);
  // Dereferences the attached information without a check; each of the four records must have it.
  auto state = [&](int i) { return dynamic_cast<TSClass_SMesImportRecordInfo*>(data.GetRecord(i)->RecordClassData())->RecordState(); };
  EXPECT_EQ(state(0), TSMesImportRecordState::smirs_NewImport);
  EXPECT_EQ(data.GetRecord(0)->GetValue(u"INVTYPE"), u"PRB");
  // Building assigns no number yet: a new sample still carries the location's INVID, and its own
  // is given when the import is executed.
  EXPECT_EQ(data.GetRecord(0)->GetValue(u"INVID"), u"PRJ0010001LOC000");
  EXPECT_EQ(state(1), TSMesImportRecordState::smirs_ExistingSampleData);
  // 2 and 3.0 match the stored 2.00 and 3.00 as numbers, and CLAY matches Clay without regard to
  // case.
  EXPECT_EQ(data.GetRecord(1)->GetValue(u"INVIDMI"), u"PRJ0010001PRB001") << "takes the existing sample's INVID";
  EXPECT_EQ(data.GetRecord(1)->GetValue(u"#INVNAME"), u"Clay") << "the stored sample's values";
  EXPECT_EQ(state(2), TSMesImportRecordState::smirs_WithoutSampleData);
  EXPECT_EQ(state(3), TSMesImportRecordState::smirs_NewImport);
  // Rows 1 and 4 are both new at this point, as building compares with the stored samples and
  // theirs is not written yet.
  EXPECT_EQ(import->CountNewRecords, 2);
  EXPECT_EQ(import->CountNoImportRecords, 2);

  ASSERT_TRUE(import->ExecuteImportData(*table, structure));
  ASSERT_FALSE(import->ImportProtocol.empty());
  // Searching backwards from position 0 can match only at the start, so this checks that the
  // protocol begins with the message.
  EXPECT_EQ(ToUtf8(import->ImportProtocol[0]).rfind(ToUtf8(GetMessage(6125)), 0), 0u)
      << ToUtf8(import->ImportProtocol[0]);
  // Two new rows, one new sample: 4 to 5 Sand and 4.0 to 5 sand are the same once the first is
  // written. It takes the next number after the existing 001.
  EXPECT_EQ(StoredSamples(), (std::vector<std::string>{"PRJ0010001PRB001|2|3|Clay", "PRJ0010001PRB002|4|5|Sand"}));
  auto rows = TS_Stavix::CreateRoot<TSClass_Table>();
  // The existing sample and the location are loaded too. Rows written under either of their ids
  // would raise the count above two.
  MEASUREMENTS_LoadDataType(*db, {u"PRJ0010001PRB001", u"PRJ0010001PRB002", u"PRJ0010001LOC000"}, SDM(), nullptr,
                            nullptr, 0, 0, *rows);
  ASSERT_EQ(rows->RecordCount(), 2) << "the measurement rows of the new sample only";
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(rows->GetRecord(i)->GetValue(0), u"PRJ0010001PRB002");
    EXPECT_EQ(rows->GetRecord(i)->GetValue(1), u"PRB");
  }
  // Compared as numbers, so the spelling of the stored decimals does not matter. The rows come in
  // the order of their dates.
  EXPECT_EQ(Ext_Str::TextToFloat(rows->GetRecord(0)->GetValue(u"PH")), 7.2);
  EXPECT_EQ(Ext_Str::TextToFloat(rows->GetRecord(1)->GetValue(u"PH")), 7.5);
}

// A row whose location the project does not hold cannot have a sample.
TEST_F(MesSampleImport, ALocationOutsideTheProjectIsAnErrorInTheSampleData) {
  // The link itself is valid, so the row gets past the point lookup. It names location 9 of
  // project PRJ009, for which the fixture's service returns no project.
  StavixPtr<TSClass_SMesImport> import =
      BuildSampleImport("POINT;DATE;FROM;TO;NAME;PH\nB9;01.02.2020;4;5;Sand;7.2\n", "PRJ0090009LOC000=B9");
  ASSERT_FALSE(HasFailure());
  ASSERT_EQ(import->ImportData()->RecordCount(), 1);
  EXPECT_EQ(dynamic_cast<TSClass_SMesImportRecordInfo*>(import->ImportData()->GetRecord(0)->RecordClassData())
                ->RecordState(),
            TSMesImportRecordState::smirs_ErrorInSampleData);
  // The faulty row does not make the import fail: it runs to its end and leaves the row out.
  ASSERT_TRUE(import->ExecuteImportData(*table, structure));
  EXPECT_TRUE(Stored().empty());
}

}  // namespace
}  // namespace stavix
