// The document archive of a project database: storing, reading, deleting
// and finding documents, folder trees, aliases, delivery of a document's file
// and copying documents into another database.
//
// The fixture is one project database with two projects (PRJ001 "Harbour",
// PRJ002 "Bypass"), three locations (PRJ001 locations 7 and 70, PRJ002
// location 1) and four documents: a stored PDF of the database, a linked PDF
// of project PRJ001, a zipped stored photo with a description at location 7
// and a stored text at location 70. The storing cases run on SQLite and on
// PostgreSQL.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "SDO_TestFixtures.h"
#include "core/EStavixError.h"
#include "core/ExtIniFile.h"
#include "core/StavixIOUtils.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_StringList.h"
#include "database/SDO_CORE_Trace.h"
#include "model/ModelClasses.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_Record.h"
#include "model/TS_SystemStructures.h"
#include "model/TS_Table.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/TS_ProjectParams.h"

namespace stavix {
namespace {

namespace fs = std::filesystem;
using ACT = TExeCmdAction;

// A holder key is the project id, the location number padded to four digits, and a suffix:
// location 7 of PRJ001 gives PRJ001 + 0007 + BRG000. The padding keeps location 7 apart from 70,
// since PRJ0010007 is no prefix of PRJ0010070.
const String kLoc7 = u"PRJ0010007BRG000";
// A second holder inside location 7. It shares the ten leading characters PRJ0010007 with kLoc7
// and differs in the suffix, so deleting by location number has to catch both.
const String kLoc7Point = u"PRJ0010007PRB001";
const String kLoc70 = u"PRJ0010070BRG000";
const String kLoc1 = u"PRJ0020001BRG000";

// Writing leaves the position at the end, so it is set back to 0 for a caller that reads from the
// current position. Empty text skips the write and gives a stream of size 0, which some tests use
// to stand for missing content.
TMemoryStream MakeStream(const std::string& text) {
  TMemoryStream s;
  if (!text.empty()) s.Write(text.data(), text.size());
  s.SetPosition(0);
  return s;
}

std::string Text(const TMemoryStream* s) {
  return s ? std::string(reinterpret_cast<const char*>(s->Memory()), size_t(s->Size())) : std::string("<none>");
}

// A file that cannot be opened reads as an empty string, so comparing with non-empty text also
// proves that the file exists. Binary mode keeps the bytes unchanged on platforms that translate
// line ends.
std::string ReadFile(const String& name) {
  std::ifstream in(ToUtf8(name), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The lines of an error joined, to look for a message in them.
std::string ErrorText(const std::exception& e) { return ToUtf8(GetErrorText(e, false)); }

// The connection helpers take a factory and hand back the base class. The factory creates a
// TPJO_Database, which is what makes the downcast at the end valid. A null result means that no
// PostgreSQL database could be opened; skip then carries the reason for the caller.
std::unique_ptr<TPJO_Database> MakeDatabase(const std::string& backend, const std::string& file, std::string& skip) {
  auto make = [](TSDO_DataBaseType t, const String& n) {
    return std::unique_ptr<TSDODatabase>(new TPJO_Database(t, n));
  };
  std::unique_ptr<TSDODatabase> made;
  if (backend == "SQLite") {
    // A file left by an earlier run would bring its rows and ids along. Removing a file that does
    // not exist is no error here.
    fs::remove(file);
    made = sdotest::OpenSQLite(file, make);
  } else {
    made = sdotest::OpenPostgres(skip, make);
    if (!made) return nullptr;
  }
  return std::unique_ptr<TPJO_Database>(static_cast<TPJO_Database*>(made.release()));
}

// A project database with the archive tables, the photo description type
// AD_FOTO and the location register of the fixture.
void PrepareDatabase(TPJO_Database& db) {
  // a server database is shared by the tests of a run: start from empty tables
  std::vector<String> tables;
  // The names are collected first and the tables dropped afterwards, so the listing is finished
  // before the schema changes. Names are matched on their first seven characters, and a name that
  // consists of the prefix alone is left in place.
  db.GetTableNames(tables, false);
  for (const String& t : tables)
    if (t.size() > 7 && SameText(StringView(t).substr(0, 7), u"STAVIX_")) db.DropTableInDB(t);
  db.TABLES_CheckSystemTables(true);
  db.DOCUMENTS_CheckOrCreateADCTables(TDDLAction::tddl_CheckOrCreate);

  TSClass_ObjectTypeDefinitions& otd = *db.DatabaseOTD();
  TSClass_ObjectType* t = otd.ObjectTypes()->AddObjectType(u"AD_FOTO", u"Photo", 0);
  t->TableNames()->AddString(u"FOTODESC");
  // The collection returns its element under a base type. The cast holds because the class info
  // passed in names the very class it is cast to.
  auto* ts = static_cast<TSClass_TableStructure*>(
      otd.TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
  // The common description fields are copied first and the photo's own fields appended after them.
  // The storing test reads the depths by position, as values 2 and 3 of the record, so inserting
  // or reordering fields here shifts what it reads.
  ts->FieldDefs()->AssignClass(SystemStructures()->GetSystemStructure(u"ADCDESC")->FieldDefs());
  ts->FieldDefs()->AddField(u"REMARK", u"C", 40, 0);
  ts->FieldDefs()->AddField(u"DEPTHTOP", u"N", 8, 2);
  ts->FieldDefs()->AddField(u"DEPTHBOT", u"N", 8, 2);
  ts->FieldDefs()->AddField(u"PIXTOP", u"N", 6, 0);
  ts->FieldDefs()->AddField(u"PIXBOTTOM", u"N", 6, 0);
  // Runs after the last AddField, so that the numbering covers the copied fields as well as the
  // appended ones.
  ts->FieldDefs()->RenumberFieldCnt();
  // The same name that was added to the table names of AD_FOTO above. It ties the object type to
  // this structure, and the tests find the rows in the table ADC_FOTODESC.
  ts->Description()->SetTab_Desc(u"FOTODESC");
  ts->Description()->SetTab_Type(33);

  // the two projects in the project manager
  db.PRJMAN_Prepare();
  // Both names are read back later: the child list of the database level must show PRJ001 as
  // "Harbour". A project that cannot be prepared raises its error text, so the setup fails here
  // and not in a later assertion.
  for (const auto& [id, name] : {std::pair<const char16_t*, const char16_t*>{u"PRJ001", u"Harbour"},
                                 std::pair<const char16_t*, const char16_t*>{u"PRJ002", u"Bypass"}}) {
    auto p = TS_Stavix::CreateRoot<TSClass_ProjectParams>();
    String error;
    if (!db.PRJMAN_PrepareProjectParams(*p, id, name, u"Ann", String(), {}, false, error))
      throw EStavixError::CreateStr(error);
    db.PRJMAN_HandleProjectParams(TExeCmdAction::tecmd_insert, *p);
  }

  TSClass_TableStructure* reg = db.DatabaseStructures()->TableStructureByDescriptor(u"LOCREG");
  auto rows = TS_Stavix::CreateRoot<TSClass_Table>();
  rows->TableStructure()->AssignClass(reg);
  // inv is a reference, which is sound here because it binds to the constants at the top of the
  // file. Location 7 has opt 1, which sets bit 0 of OPT_PARAM and makes it the read-only location
  // of the child list test; 70 has 0 and stays writable.
  struct Loc {
    const char16_t* prj;
    int loc;
    const String& inv;
    const char16_t* name;
    int opt;
  } locs[] = {{u"PRJ001", 7, kLoc7, u"Borehole seven", 1}, {u"PRJ001", 70, kLoc70, u"Borehole seventy", 0},
              {u"PRJ002", 1, kLoc1, u"Well one", 0}};
  for (const Loc& l : locs) {
    TSClass_Record* r = rows->AppendRecord();
    r->SetValueByFieldName(u"PRJ_ID", l.prj);
    r->SetValueByFieldName(u"LOCID", IntToStr(l.loc));
    r->SetValueByFieldName(u"LOCTYPE", u"G1TEST");
    r->SetValueByFieldName(u"INVID", l.inv);
    r->SetValueByFieldName(u"OPT_PARAM", IntToStr(l.opt));
    r->SetValueByFieldName(u"LONGNAME", l.name);
  }
  db.InsertTableData(db.SDO_GetPrefixTabName(u"LOC_LOCREG"), *rows, true);
}

// The alias is the placeholder as it appears in a stored file name, and the parameter is the
// folder it stands for: $DATA$ with /srv/data turns $DATA$/x.pdf into /srv/data/x.pdf.
TADCAliasName Alias(const String& alias, const String& folder) {
  TADCAliasName a;
  a.Alias = alias;
  a.Param = folder;
  return a;
}

int CountRows(TPJO_Database& db, const char16_t* table, const TSDO_SQLCondition& condition = TSDO_SQLCondition()) {
  const String name = table;
  // The archive tables share no common key column. Folder trees are keyed by holder, so they are
  // counted over PRJ_ID, aliases over ALIAS_ID, and the other tables over ADC_ID. A further table
  // without ADC_ID needs its own branch here.
  const String field = name == u"ADC_ADCSTRUC" ? u"PRJ_ID" : name == u"ADC_ADCALIAS" ? u"ALIAS_ID" : u"ADC_ID";
  return db.GetRecordCount(db.SDO_GetPrefixTabName(name), field, condition, TSDO_Distinct::tsdod_All);
}

// Leaves the document without content, file or id. The caller adds either content or a file name,
// and the id can be read from the object once DOCUMENTS_AddDocument has run.
std::unique_ptr<TADCObject> NewDocument(const String& prj, const String& inv, const String& type,
                                        const String& name) {
  auto d = std::make_unique<TADCObject>();
  d->ADC_PRJID = prj;
  d->ADC_INVID = inv;
  d->ADC_TYPE = type;
  d->ADC_NAME = name;
  // A date is a count of days with the time as its fraction, so .5 is noon. Dates read back from a
  // database are compared with a small tolerance, not for equality.
  d->ADC_DATETIME = 46000.5;  // 2025-12-09 12:00
  return d;
}

// Sets content and recorded size together, because adding a document fails when the two differ. A
// test that wants the mismatch overwrites ADC_SIZE afterwards. ZipData has to come after this
// call, as it packs the content set here.
void SetContent(TADCObject& d, const std::string& text) {
  d.ADC_DATA = std::make_unique<TMemoryStream>(MakeStream(text));
  d.ADC_SIZE = int32_t(text.size());
}

// Each test gets a new folder, database and set of documents, so it may delete or change them
// freely. The order in which the documents are added matters, because ids rise with it: the log is
// added last and holds the highest id.
class DocumentsTest : public ::testing::Test {
 protected:
  void SetUp() override { Setup("SQLite"); }
  // Separate from SetUp so that the parameterised fixture can run the same preparation on another
  // backend.
  void Setup(const std::string& backend) {
    EnsureMessageTablesLoaded();
    AddModelClasses();
    AddDocumentArchiveClasses();
    SetUserLanguageValue(TResourceLanguage::sstr_english);
    // PrepareDatabase copies the fields of the system structure ADCDESC, so the system structures
    // have to exist before it runs.
    CreateSystemStructures();
    // These definitions are global. Several tests install a low size limit or a disabled archive
    // and do not put the former ones back, so each setup starts again from the defaults.
    SetADCMainObjectTypeDefs(std::make_shared<TADCObjectTypeDefs>());
    // The process id and the test name keep test runs that go on at the same time out of each
    // other's folders.
    dir_ = sdotest::TempDir() + "/docs_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // The name of a parameterised test contains a slash, which would add a directory level.
    // Slashes behind the separator that follows the temp folder become underscores:
    // /tmp/docs_12_Name/SQLite turns into /tmp/docs_12_Name_SQLite. The separator itself sits
    // exactly at the compared position and is kept.
    for (char& c : dir_)
      if (c == '/' && &c > dir_.data() + sdotest::TempDir().size()) c = '_';
    fs::create_directories(dir_);
    std::string skip;
    db = MakeDatabase(backend, dir_ + "/project.db", skip);
    // The skip returns from this function and keeps the test body from running. TearDown still
    // runs, then with a null db, which reset() accepts.
    if (!db) GTEST_SKIP() << skip;
    PrepareDatabase(*db);
    linkedFile_ = FromUtf8(dir_ + "/plan.pdf");
    // The linked file really exists on disk with known content, so that delivery and saving can be
    // checked against it.
    std::ofstream(ToUtf8(linkedFile_), std::ios::binary) << "linked-plan-pdf";

    // DBDEF with DATABASE is the holder of the database level, for documents that belong to no
    // project. The second argument of DOCUMENTS_AddDocument is true for content stored in the
    // database and false for a mere link.
    auto manual = NewDocument(u"DBDEF", u"DATABASE", u"PDF", u"Manual");
    SetContent(*manual, "stored-manual-pdf");
    db->DOCUMENTS_AddDocument(*manual, true);
    manualID = manual->ADC_ID;

    // The holder PROJECT stands for the project itself, beside its locations. The document names a
    // file and has no content, so its recorded size stays 0.
    auto plan = NewDocument(u"PRJ001", u"PROJECT", u"PDF", u"Plan");
    plan->ADC_FILE = linkedFile_;
    db->DOCUMENTS_AddDocument(*plan, false);
    planID = plan->ADC_ID;

    // The description type and the depth range are set before the document is added, because
    // adding it also writes the description row with 1.5 and 4.0. The 3000 equal bytes pack to far
    // less, which makes the packed and the plain size easy to tell apart.
    auto photo = NewDocument(u"PRJ001", kLoc7, u"JPG", u"Photo");
    photo->ADC_DESC = u"AD_FOTO";
    SetContent(*photo, std::string(3000, 'j'));
    photo->ZipData();
    photo->ADC_DepthInfo = std::make_unique<TADC_DepthInfo>(TADC_DepthInfo{1.5, 4.0});
    db->DOCUMENTS_AddDocument(*photo, true);
    photoID = photo->ADC_ID;

    auto log = NewDocument(u"PRJ001", kLoc70, u"TXT", u"Log");
    SetContent(*log, "log-of-seventy");
    db->DOCUMENTS_AddDocument(*log, true);
    logID = log->ADC_ID;

    // folder trees of the two locations
    for (const String& inv : {kLoc7, kLoc70}) {
      TADCObjects list;
      list.PRJID = u"PRJ001";
      list.INVID = inv;
      // No tree is stored yet, so reading the holder builds one from its documents, and the insert
      // below stores it. These two locations therefore start with a stored tree, while PRJ002's
      // location has none, a difference that several tests rely on.
      db->DOCUMENTS_GetADCObjects(list);
      db->DOCUMENTS_HandleStructure(ACT::tecmd_insert, list);
    }
  }
  // The database is closed before its folder is removed, as the file would otherwise still be
  // open. The overload with an error code keeps a failed clean-up from throwing out of TearDown.
  void TearDown() override {
    db.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // The rows of a table (counted over its first column).
  int Rows(const char16_t* table, const TSDO_SQLCondition& condition = TSDO_SQLCondition()) {
    return CountRows(*db, table, condition);
  }
  // Counts rows directly, so it still works after a deletion, when asking for the document by its
  // id would raise an error.
  int RowsOfID(const char16_t* table, int32_t id) {
    return db->GetRecordCount(db->SDO_GetPrefixTabName(table), u"ADC_ID",
                              TSDO_SQLCondition::Compare(u"ADC_ID", u"=", int64_t(id)), TSDO_Distinct::tsdod_All);
  }
  // Reads the holder anew from the database on each call. Comparing such a list with one changed
  // in memory shows whether the change was stored.
  std::unique_ptr<TADCObjects> Holder(const String& prj, const String& inv) {
    auto list = std::make_unique<TADCObjects>();
    list->PRJID = prj;
    list->INVID = inv;
    db->DOCUMENTS_GetADCObjects(*list);
    return list;
  }

  std::string dir_;
  String linkedFile_;
  std::unique_ptr<TPJO_Database> db;
  int32_t manualID = 0, planID = 0, photoID = 0, logID = 0;
};

// ================================================================ storing (SQLite and PostgreSQL)

class DocumentsStore : public DocumentsTest, public ::testing::WithParamInterface<std::string> {
 protected:
  // Overrides the fixed SQLite setup, so each storing case runs once per backend.
  void SetUp() override { Setup(GetParam()); }
};

TEST_P(DocumentsStore, StoredLinkedAndZippedDocumentsReadBack) {
  // The linked plan counts in both tables: a link has a data row as well, only without content.
  EXPECT_EQ(Rows(u"ADC_ADCDATA"), 4);
  EXPECT_EQ(Rows(u"ADC_ADCLINK"), 4);
  EXPECT_TRUE(db->HasADCTabs);

  std::unique_ptr<TADCObject> manual = db->DOCUMENTS_GetADCObjectByID(manualID);
  ASSERT_NE(manual, nullptr);
  EXPECT_EQ(ToUtf8(manual->ADC_NAME), "Manual");
  EXPECT_TRUE(manual->StoredInDB());
  // The 17 bytes of "stored-manual-pdf", recorded as the size because this document is not packed.
  EXPECT_EQ(manual->ADC_SIZE, 17);
  EXPECT_NEAR(manual->ADC_DATETIME, 46000.5, 1e-6) << "date and time written and read";
  db->DOCUMENTS_ReadDocumentData(*manual, true);
  EXPECT_EQ(Text(manual->ADC_DATA.get()), "stored-manual-pdf");

  // the zipped photo: stored zipped, read back unzipped on request
  std::unique_ptr<TADCObject> photo = db->DOCUMENTS_GetADCObjectByID(photoID);
  ASSERT_NE(photo, nullptr);
  EXPECT_TRUE(photo->DataZipped());
  EXPECT_LT(photo->ADC_SIZE, 3000) << "the stored size is the zipped size";
  // The second argument chooses between packed and plain bytes. Read with false, the content is as
  // long as the recorded, packed size; read with true, it is the full 3000 bytes again.
  db->DOCUMENTS_ReadDocumentData(*photo, false);
  EXPECT_EQ(int64_t(photo->ADC_DATA->Size()), photo->ADC_SIZE);
  db->DOCUMENTS_ReadDocumentData(*photo, true);
  EXPECT_EQ(Text(photo->ADC_DATA.get()), std::string(3000, 'j'));
  // its description row carries the depth range
  db->DOCUMENTS_LoadDocumentDescription(*photo);
  ASSERT_NE(photo->ADC_DESCRecord(), nullptr);
  // Values 2 and 3 are DEPTHTOP and DEPTHBOT, by their position in the structure that
  // PrepareDatabase builds.
  EXPECT_DOUBLE_EQ(photo->ADC_DESCRecord()->GetValueReal(2), 1.5);
  EXPECT_DOUBLE_EQ(photo->ADC_DESCRecord()->GetValueReal(3), 4.0);

  // the linked plan keeps its path and no content
  std::unique_ptr<TADCObject> plan = db->DOCUMENTS_GetADCObjectByID(planID);
  EXPECT_EQ(plan->ADC_FILE, linkedFile_);
  EXPECT_EQ(plan->ADC_SIZE, 0);
  EXPECT_TRUE(plan->IsLinkToFile());

  // a holder list reads exactly its own documents
  auto loc7 = Holder(u"PRJ001", kLoc7);
  ASSERT_EQ(loc7->Count(), 1);
  EXPECT_EQ(loc7->At(0)->ADC_ID, photoID);
  EXPECT_FALSE(loc7->NewDocTree) << "the stored tree was read";
  EXPECT_EQ(loc7->DocumentStructure->CountADCObjects(), 1);
}

TEST_P(DocumentsStore, ValuesWithQuotesAreStoredAsGiven) {
  // Pasted unescaped into a statement, the quote would end the text value and the rest would be
  // read as SQL. Reading the name back unchanged shows that it travelled as a plain value.
  auto d = NewDocument(u"PRJ002", kLoc1, u"TXT", u"O'Brien's notes; DROP TABLE x --");
  SetContent(*d, "text");
  db->DOCUMENTS_AddDocument(*d, true);
  auto list = Holder(u"PRJ002", kLoc1);
  ASSERT_EQ(list->Count(), 1);
  EXPECT_EQ(ToUtf8(list->At(0)->ADC_NAME), "O'Brien's notes; DROP TABLE x --");
  // a holder key outside the key characters is refused before a tree is written
  TADCObjects bad;
  // The key itself contains quotes and a condition. The test asks for the specific error, so a
  // failure from the database for some other reason does not count as the refusal.
  bad.PRJID = u"PRJ002";
  bad.INVID = u"X') OR ('1'='1";
  try {
    db->DOCUMENTS_HandleStructure(ACT::tecmd_update, bad);
    // FAIL records the failure and returns from the test, so a call that raises nothing cannot
    // pass unnoticed. The other tests that expect an error code use the same form.
    FAIL() << "refused";
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.SDError(), kADCMsgInvalidHolder);
  }
}

TEST_P(DocumentsStore, ContentOfAnotherSizeRaises2872AndLeavesNoRow) {
  auto d = NewDocument(u"PRJ002", kLoc1, u"PDF", u"Broken");
  SetContent(*d, "twelve bytes");
  // Has to follow SetContent, which had just recorded the true size of 12.
  d->ADC_SIZE = 99;  // the size recorded differs from the content
  const int before = Rows(u"ADC_ADCDATA");
  try {
    db->DOCUMENTS_AddDocument(*d, true);
    FAIL() << "the size check must fail";
  } catch (const EStavixError& e) {
    // An error can hold several messages. The joined text must contain both the cause, message
    // 2872, and the outer one that says the document could not be saved.
    const std::string text = ErrorText(e);
    EXPECT_NE(text.find(ToUtf8(GetMessage(2872))), std::string::npos) << text;
    EXPECT_NE(text.find("could not be saved"), std::string::npos) << text;
  }
  EXPECT_EQ(Text(d->ADC_DATA.get()), "twelve bytes") << "the content stays in memory";
  EXPECT_EQ(Rows(u"ADC_ADCDATA"), before);
  // The failed object may already have been given an id, so both tables are searched for that id
  // as well as counted. A row in one of them would be a half-stored document.
  EXPECT_EQ(RowsOfID(u"ADC_ADCDATA", d->ADC_ID), 0);
  EXPECT_EQ(RowsOfID(u"ADC_ADCLINK", d->ADC_ID), 0);

  // the same check on an existing row keeps the content as well
  std::unique_ptr<TADCObject> manual = db->DOCUMENTS_GetADCObjectByID(manualID);
  // Here the row already exists and only its content is written: 26 bytes are held while 3 are
  // recorded. The write must fail and still leave the caller's content in memory, so that nothing
  // is lost.
  SetContent(*manual, "longer content than before");
  manual->ADC_SIZE = 3;
  EXPECT_THROW(db->DOCUMENTS_WriteDocumentData(*manual), EStavixError);
  EXPECT_EQ(Text(manual->ADC_DATA.get()), "longer content than before");
}

TEST_P(DocumentsStore, UpdateReplacesContentOrRefusesOverTheLimit) {
  std::unique_ptr<TADCObject> photo = db->DOCUMENTS_GetADCObjectByID(photoID);
  const TMemoryStream fresh = MakeStream(std::string(5000, 'k'));
  // The photo is a zipped document, so the new content is packed for the row, while the object in
  // memory keeps the plain 5000 bytes. The re-read document checks the stored side and the new
  // date.
  EXPECT_TRUE(db->DOCUMENTS_UpdateDocumentData(*photo, fresh, 46001.25));
  EXPECT_EQ(Text(photo->ADC_DATA.get()), std::string(5000, 'k')) << "a zipped document holds the plain content";
  std::unique_ptr<TADCObject> again = db->DOCUMENTS_GetADCObjectByID(photoID);
  EXPECT_TRUE(again->DataZipped());
  EXPECT_NEAR(again->ADC_DATETIME, 46001.25, 1e-6);
  db->DOCUMENTS_ReadDocumentData(*again, true);
  EXPECT_EQ(Text(again->ADC_DATA.get()), std::string(5000, 'k'));

  // over the limit of the type nothing is stored; the dialog answers "No"
  auto defs = std::make_shared<TADCObjectTypeDefs>();
  // The limit counts in units of 1024 bytes. The 2000 bytes below exceed the 1024 allowed, and the
  // log is not zipped, so its plain size is what counts.
  defs->MaxDBDocSize = 1;
  SetADCMainObjectTypeDefs(defs);
  std::unique_ptr<TADCObject> log = db->DOCUMENTS_GetADCObjectByID(logID);
  const TMemoryStream big = MakeStream(std::string(2000, 'x'));
  // The call returns true although nothing was stored, so the result alone does not prove a write.
  // The content is therefore read back and must still be the old text.
  EXPECT_TRUE(db->DOCUMENTS_UpdateDocumentData(*log, big, 46002));
  db->DOCUMENTS_ReadDocumentData(*log, true);
  EXPECT_EQ(Text(log->ADC_DATA.get()), "log-of-seventy");
}

// The limit of a type counts the packed size: a document that packs under it
// reads back whole, however large its content is.
TEST_P(DocumentsStore, APackedDocumentUnderTheLimitReadsBackWhole) {
  auto defs = std::make_shared<TADCObjectTypeDefs>();
  // A limit of 4 allows 4096 bytes. The 20000 equal bytes are far above it in plain form and fit
  // once packed, so the update must be accepted.
  defs->MaxDBDocSize = 4;
  SetADCMainObjectTypeDefs(defs);
  std::unique_ptr<TADCObject> photo = db->DOCUMENTS_GetADCObjectByID(photoID);
  ASSERT_TRUE(photo->DataZipped());
  const std::string content(20000, 'k');
  EXPECT_TRUE(db->DOCUMENTS_UpdateDocumentData(*photo, MakeStream(content), 46003));
  std::unique_ptr<TADCObject> again = db->DOCUMENTS_GetADCObjectByID(photoID);
  EXPECT_LE(again->ADC_SIZE, 4 * 1024);
  db->DOCUMENTS_ReadDocumentData(*again, true);
  EXPECT_EQ(Text(again->ADC_DATA.get()), content);
  // The second way to the content: read it packed and unpack it in memory. Neither way may apply
  // the limit to the unpacked size, or the 20000 bytes would be cut or refused.
  again->ADC_DATA.reset();
  db->DOCUMENTS_ReadDocumentData(*again, false);
  again->UnZip(true);
  EXPECT_EQ(Text(again->ADC_DATA.get()), content);
}

TEST_P(DocumentsStore, DeleteRemovesDescriptionLinkAndDataInThatOrder) {
  std::unique_ptr<TADCObject> photo = db->DOCUMENTS_GetADCObjectByID(photoID);
  photo->ADC_DESC = u"AD_FOTO";
  const TSDO_SQLCondition ofPhoto = TSDO_SQLCondition::Compare(u"ADC_ID", u"=", int64_t(photoID));
  ASSERT_EQ(Rows(u"ADC_FOTODESC", ofPhoto), 1);
  // Tracing starts right before the deletion and its text is taken right after it, so the searched
  // text holds the statements of this one call.
  StartSQLTrace();
  db->DOCUMENTS_DeleteDocument(*photo);
  const std::string trace = ToUtf8(SQLTraceText());
  StopSQLTrace();
  const size_t desc = trace.find("DELETE FROM STAVIX_ADC_FOTODESC");
  const size_t link = trace.find("DELETE FROM STAVIX_ADC_ADCLINK");
  const size_t data = trace.find("DELETE FROM STAVIX_ADC_ADCDATA");
  // The statements must be found before their positions are compared. A missing one gives npos,
  // the largest value of its type, and "link before data" would then hold even though no data row
  // was deleted.
  ASSERT_NE(desc, std::string::npos) << trace;
  ASSERT_NE(link, std::string::npos) << trace;
  ASSERT_NE(data, std::string::npos) << trace;
  EXPECT_LT(desc, link);
  EXPECT_LT(link, data);
  EXPECT_EQ(Rows(u"ADC_FOTODESC", ofPhoto), 0);
  EXPECT_EQ(RowsOfID(u"ADC_ADCLINK", photoID), 0);
  EXPECT_EQ(RowsOfID(u"ADC_ADCDATA", photoID), 0);
  EXPECT_EQ(Rows(u"ADC_ADCDATA"), 3);
}

TEST_P(DocumentsStore, DeletingLocationSevenLeavesLocationSeventy) {
  auto point = NewDocument(u"PRJ001", kLoc7Point, u"TXT", u"Sample sheet");
  SetContent(*point, "sample");
  db->DOCUMENTS_AddDocument(*point, true);
  // The two trees stored by the fixture. The new measurement point has a document but no tree of
  // its own.
  ASSERT_EQ(Rows(u"ADC_ADCSTRUC"), 2);

  // Location 7 covers the holders that begin with PRJ0010007, so it takes the photo and the sample
  // sheet. The log at PRJ0010070BRG000 keeps its data, link and tree.
  db->DOCUMENTS_DeleteADCObjects(u"PRJ001", 7);
  EXPECT_EQ(RowsOfID(u"ADC_ADCDATA", photoID), 0);
  EXPECT_EQ(RowsOfID(u"ADC_ADCDATA", point->ADC_ID), 0) << "the location's measurement points go with it";
  EXPECT_EQ(RowsOfID(u"ADC_ADCDATA", logID), 1);
  EXPECT_EQ(RowsOfID(u"ADC_ADCLINK", logID), 1);
  EXPECT_EQ(Rows(u"ADC_ADCSTRUC", TSDO_SQLCondition::Compare(u"INVID", u"=", kLoc70)), 1);
  EXPECT_EQ(Rows(u"ADC_ADCSTRUC"), 1);
  EXPECT_EQ(Holder(u"PRJ001", kLoc70)->Count(), 1);

  // a project id that would widen the pattern is refused; nothing is deleted
  EXPECT_THROW(db->DOCUMENTS_DeleteADCObjects(u"PRJ%01", 70), EStavixError);
  EXPECT_THROW(db->DOCUMENTS_DeleteADCObjects(u"PRJ_01", 70), EStavixError);
  EXPECT_EQ(RowsOfID(u"ADC_ADCDATA", logID), 1);

  // a whole project: its documents, not the other project's or the database's
  auto other = NewDocument(u"PRJ002", kLoc1, u"TXT", u"Other");
  SetContent(*other, "o");
  db->DOCUMENTS_AddDocument(*other, true);
  // A location of -1 stands for the whole project, which includes documents held by the project
  // itself, such as the plan. The documents of PRJ002 and of the database level stay.
  db->DOCUMENTS_DeleteADCObjects(u"PRJ001", -1);
  EXPECT_EQ(RowsOfID(u"ADC_ADCDATA", logID), 0);
  EXPECT_EQ(RowsOfID(u"ADC_ADCDATA", planID), 0);
  EXPECT_EQ(RowsOfID(u"ADC_ADCDATA", other->ADC_ID), 1);
  EXPECT_EQ(RowsOfID(u"ADC_ADCDATA", manualID), 1);
}

// The parameter becomes the suffix of the test name, so it may contain only characters that are
// valid there. Without a PostgreSQL database those cases are skipped, not failed.
INSTANTIATE_TEST_SUITE_P(Backends, DocumentsStore, ::testing::Values("SQLite", "PostgreSQL"),
                         [](const auto& info) { return info.param; });

// ================================================================ settings

TEST(DocumentSettings, TypeInfoFollowsTheTypeDefinitions) {
  EnsureMessageTablesLoaded();
  TADCObjectTypeDefs none;
  struct Case {
    const char16_t* type;
    bool canAdd, inDB, link, favoured;
  };
  // without per-type definitions every type may be added, "SHP" only linked
  for (const Case& c : {Case{u"PDF", true, true, true, false}, Case{u"shp", true, false, true, false},
                        Case{u"ecw", true, true, true, true}}) {
    const TADCAddObjectInfo i = none.GetTypeInfo(c.type);
    EXPECT_EQ(i.CanAdd, c.canAdd) << ToUtf8(c.type);
    EXPECT_EQ(i.CanStoreInDB, c.inDB) << ToUtf8(c.type);
    EXPECT_EQ(i.CanStoreLink, c.link) << ToUtf8(c.type);
    EXPECT_EQ(i.FavouredLink, c.favoured) << ToUtf8(c.type);
    EXPECT_EQ(i.MaxDBSize, 2048);
  }
  TMemIniFile ini;
  // [DocumentTypes] lists the types, and each has its settings in a section of its own name. TIF
  // may be neither stored nor linked, so it cannot be added at all and is also absent from the
  // file filter. PDF's own limit of 64 takes precedence over the general 2048.
  ini.SetStrings({u"[Documents]", u"MaxDBDocSize=abc", u"[DocumentLinks]", u"1=Project", u"[DocumentTypes]",
                  u"1=PDF", u"2=TIF", u"[PDF]", u"Compression=yes", u"MaxDBDocSize=64", u"[TIF]", u"StoreInDB=no",
                  u"LinkToFile=FALSE"});
  TADCObjectTypeDefs defs;
  defs.ReadFromConfigFile(ini);
  EXPECT_EQ(defs.MaxDBDocSize, 2048) << "a number that does not parse keeps the value";
  EXPECT_EQ(defs.ObjectNodes, ADCNodeBit(TADCObjectNode::adcn_Project));
  const TADCAddObjectInfo pdf = defs.GetTypeInfo(u"pdf");
  EXPECT_TRUE(pdf.CanAdd);
  EXPECT_EQ(pdf.ZipOption, 0) << "\"yes\" leaves compression unset";
  EXPECT_EQ(pdf.MaxDBSize, 64);
  EXPECT_FALSE(defs.GetTypeInfo(u"DOCX").CanAdd) << "a type without a definition";
  EXPECT_FALSE(defs.GetTypeInfo(u"TIF").CanAdd) << "a type that may be neither stored nor linked";
  EXPECT_EQ(ToUtf8(defs.GetDocumentTypeIncludeFilter()), "Documents (*.pdf)|*.pdf");

  // "*" stands for every type not listed; a disabled archive reads nothing further
  ini.SetStrings({u"[DocumentTypes]", u"1=PDF", u"2=*", u"[*]", u"StoreInDB=FALSE"});
  defs.ReadFromConfigFile(ini);
  ASSERT_NE(defs.GetTypeDef(u"pdf"), nullptr);
  EXPECT_EQ(ToUtf8(defs.GetTypeDef(u"pdf")->ADC_TYPE), "PDF");
  ASSERT_NE(defs.GetTypeDef(u"DOCX"), nullptr);
  EXPECT_EQ(ToUtf8(defs.GetTypeDef(u"DOCX")->ADC_TYPE), "*");
  EXPECT_FALSE(defs.GetTypeInfo(u"DOCX").CanStoreInDB);
  EXPECT_EQ(defs.GetDocumentTypeIncludeFilter(), GetMessage(1689));
  ini.SetStrings({u"[Documents]", u"Enabled=0", u"[DocumentTypes]", u"1=PDF"});
  defs.ReadFromConfigFile(ini);
  EXPECT_FALSE(defs.Enabled);
  EXPECT_TRUE(defs.Types.empty()) << "an earlier read keeps no types";
}

TEST_F(DocumentsTest, LevelsAndTheDatabaseSettings) {
  auto defs = std::make_shared<TADCObjectTypeDefs>();
  SetADCMainObjectTypeDefs(defs);
  EXPECT_TRUE(db->DOCUMENTS_AllowOnNode(int(TADCObjectNode::adcn_Location)));
  // 8 is not one of the known levels, and an unknown level must be answered with false.
  EXPECT_FALSE(db->DOCUMENTS_AllowOnNode(8));
  EXPECT_TRUE(db->DOCUMENTS_ShowDocumentsOnNode(int(TADCObjectNode::adcn_Project)))
      << "the database has a description type";
  auto off = std::make_shared<TADCObjectTypeDefs>();
  // Switching the archive off overrides the levels: the project level, where documents were shown
  // just before, no longer allows them.
  off->Enabled = false;
  SetADCMainObjectTypeDefs(off);
  EXPECT_FALSE(db->DOCUMENTS_CanUse());
  EXPECT_FALSE(db->DOCUMENTS_AllowOnNode(int(TADCObjectNode::adcn_Project)));
}

// ================================================================ trees, aliases, lists

TEST_F(DocumentsTest, FolderTreeIsStoredAndReadBack) {
  auto list = Holder(u"PRJ001", kLoc7);
  TSClass_DocumentStructure& tree = *list->DocumentStructure;
  // Creates both folders of the path and returns the innermost one, so the document placed in it
  // below ends up under Reports\2025.
  TSClass_DocumentStructureNode* folder = tree.AddPath(u"Reports\\2025", TADC_TreeEntryType::AdcTet_Location, nullptr);
  ASSERT_NE(folder, nullptr);
  TSClass_DocumentStructureNode* node = tree.FindDocument(photoID);
  ASSERT_NE(node, nullptr);
  // A node is moved by copying it to the new folder and then freeing the original. The order
  // matters, because the copy reads from the node that FreeI destroys.
  folder->ChildNodes()->AddClassCopyToCollection(*node);
  node->ParentNode()->ChildNodes()->FreeI(node);
  // An update and not an insert, since the fixture has already stored a tree for this holder.
  db->DOCUMENTS_HandleStructure(ACT::tecmd_update, *list);

  auto again = Holder(u"PRJ001", kLoc7);
  // A full path starts at the root folder \\Documents and ends with a backslash, so a file name
  // can be appended directly.
  EXPECT_EQ(ToUtf8(again->GetFullDocumentPath(photoID)), "\\\\Documents\\Reports\\2025\\");
  bool newer = false;
  int32_t existing = -1;
  EXPECT_TRUE(again->HasDocument(u"Reports\\2025\\", *again->At(0), true, newer, existing));
  EXPECT_EQ(existing, photoID);
  // a broken stored tree is replaced by one built from the documents
  TMemoryStream junk = MakeStream("not a tree");
  // Overwrites the stored tree directly in its blob, past the archive's own functions. The next
  // read must recognise that it is unusable and build a new tree from the holder's one document
  // instead of failing.
  db->SDO_PutBlobData(db->SDO_GetOwnerPrefixTabName(u"ADC_ADCSTRUC"), u"STRUCDEF",
                      u"(PRJ_ID = 'PRJ001') AND (INVID = '" + kLoc7 + u"')", TSDO_FieldType::ftBlob, junk);
  auto rebuilt = Holder(u"PRJ001", kLoc7);
  EXPECT_TRUE(rebuilt->NewDocTree);
  EXPECT_EQ(rebuilt->DocumentStructure->CountADCObjects(), 1);
}

TEST_F(DocumentsTest, AliasesMatchIgnoringCaseAndSurviveAReload) {
  TADCAliasNames aliases;
  aliases.Add(Alias(u"$DATA$", u"c:\\data"));
  // Tries to give the database folder's alias a value of its own. The checks below show that this
  // is not stored: one alias row remains, and after the reload the alias points to the folder of
  // the database file.
  aliases.Add(Alias(u"$%DBROOT$", u"/somewhere"));
  db->DOCUMENTS_AddADCAliasNames(aliases);
  // The match ignores case in both directions. Going back uses the spelling of the alias
  // definition, so C:\Data\x.pdf returns as c:\data\x.pdf and not in its original form.
  EXPECT_EQ(ToUtf8(db->DOCUMENTS_GetADCAliasFileName(u"C:\\Data\\x.pdf")), "$DATA$\\x.pdf");
  EXPECT_EQ(ToUtf8(db->DOCUMENTS_GetADCRealFileName(u"$DATA$\\x.pdf")), "c:\\data\\x.pdf");
  EXPECT_EQ(ToUtf8(db->DOCUMENTS_GetADCRealFileName(u"$data$\\x.pdf")), "c:\\data\\x.pdf");

  // Replaces the list in memory with the one read from the table, so the following checks see what
  // was really stored.
  db->DOCUMENTS_GetADCAliasNames();
  ASSERT_NE(db->ADCAliasNames, nullptr);
  EXPECT_TRUE(db->ADCAliasNames->HasAlias(u"$data$"));
  const TADCAliasName* root = db->ADCAliasNames->GetAlias(u"$%DBROOT$");
  ASSERT_NE(root, nullptr) << "a database file has the alias of its folder";
  EXPECT_EQ(ToUtf8(root->Param), dir_);
  EXPECT_EQ(Rows(u"ADC_ADCALIAS"), 1) << "the folder alias of the file is never stored";

  // a linked file below the database folder is stored with the alias and found again
  auto list = Holder(u"DBDEF", u"DATABASE");
  // The file lies in the database folder, so the stored name starts with the folder's alias
  // instead of the absolute path. The link is filed in the folder named by message 8161.
  std::unique_ptr<TADCObject> link = db->DOCUMENTS_InsertDocumentLink(*list, linkedFile_, u"AD_FOTO");
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(ToUtf8(link->ADC_FILE), "$%DBROOT$/plan.pdf");
  // Asked with the absolute path although the alias form is stored, so the check must treat the
  // two as the same file. The list is read anew because the link has to be found from the
  // database.
  EXPECT_EQ(db->DOCUMENTS_CheckAlreadyInsertedFile(*Holder(u"DBDEF", u"DATABASE"), linkedFile_), link->ADC_ID);
  EXPECT_NE(list->DocumentStructure->FindFolder(GetMessage(8161)), nullptr);
  // A missing file gives a null result, whereas an unknown description type, tested next, raises
  // an error.
  EXPECT_EQ(db->DOCUMENTS_InsertDocumentLink(*list, linkedFile_ + u".missing", u"AD_FOTO"), nullptr);
  try {
    db->DOCUMENTS_InsertLink(*list, u"https://example.org", true, u"NOTYPE");
    FAIL();
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.SDError(), 8522);
  }
}

// Closing a database forgets what its archive taught: the last document id and
// the folder aliases belong to that database, not to the next one opened.
TEST_F(DocumentsTest, ResetForgetsTheLastDocumentIdAndTheAliases) {
  TADCAliasNames aliases;
  aliases.Add(Alias(u"$DATA$", u"/srv/data"));
  db->DOCUMENTS_AddADCAliasNames(aliases);
  ASSERT_EQ(ToUtf8(db->DOCUMENTS_GetADCRealFileName(u"$DATA$/x.pdf")), "/srv/data/x.pdf");
  ASSERT_EQ(db->LastADCObjID, logID) << "the fixture's documents counted";

  db->ResetParams();
  EXPECT_EQ(db->LastADCObjID, 0);
  ASSERT_NE(db->ADCAliasNames, nullptr) << "re-created, empty";
  EXPECT_EQ(db->ADCAliasNames->Count(), 0);
  // Without the alias neither direction has anything to replace, so a name comes back exactly as
  // it was given.
  EXPECT_EQ(ToUtf8(db->DOCUMENTS_GetADCRealFileName(u"$DATA$/x.pdf")), "$DATA$/x.pdf") << "the alias is gone";
  EXPECT_EQ(ToUtf8(db->DOCUMENTS_GetADCAliasFileName(u"/srv/data/x.pdf")), "/srv/data/x.pdf");
}

TEST_F(DocumentsTest, WebLinksAndLinkedFileNames) {
  TADCAliasNames aliases;
  aliases.Add(Alias(u"$DATA$", u"/srv/data"));
  db->DOCUMENTS_AddADCAliasNames(aliases);
  auto list = Holder(u"DBDEF", u"DATABASE");
  std::unique_ptr<TADCObject> web = db->DOCUMENTS_InsertLink(*list, u"https://example.org/a?b=1", true, u"AD_FOTO");
  EXPECT_EQ(ToUtf8(web->ADC_TYPE), "URL");
  auto scan = NewDocument(u"PRJ002", kLoc1, u"TIF", u"Scan");
  // The file name is given in alias form and no such file exists. Adding a link stores the name
  // without needing the file.
  scan->ADC_FILE = u"$DATA$/scan.tif";
  db->DOCUMENTS_AddDocument(*scan, false);

  auto reread = Holder(u"DBDEF", u"DATABASE");
  // The address matches although its scheme is written in capitals. An address that is not among
  // the documents gives -1.
  EXPECT_EQ(db->DOCUMENTS_CheckAlreadyInsertedURL(*reread, u"HTTPS://example.org/a?b=1"), web->ADC_ID);
  EXPECT_EQ(db->DOCUMENTS_CheckAlreadyInsertedURL(*reread, u"https://example.org/other"), -1);

  std::vector<String> names;
  // With true the names come as stored, alias included; with false the aliases are replaced by
  // their folders. Sorting makes the comparison independent of the order in which the rows are
  // read.
  db->DOCUMENTS_GetLinkedADCFileNames(names, true);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<String>{u"$DATA$/scan.tif", linkedFile_})) << "web links are no files";
  names.clear();
  db->DOCUMENTS_GetLinkedADCFileNames(names, false);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<String>{u"/srv/data/scan.tif", linkedFile_}));

  std::vector<int32_t> already;
  std::vector<String> fresh;
  auto project = Holder(u"PRJ001", u"PROJECT");
  // Splits the given files in two: those already linked by this holder are reported by document
  // id, the others by name. The new file need not exist for this check.
  db->DOCUMENTS_CheckAlreadyInserted(*project, {u"/new.pdf", linkedFile_}, already, fresh);
  EXPECT_EQ(already, std::vector<int32_t>{planID});
  EXPECT_EQ(fresh, std::vector<String>{u"/new.pdf"});
}

// Documents found by id: an unknown id raises 2132 and is left out of a list.
TEST_F(DocumentsTest, DocumentsAreFoundByTheirIds) {
  std::unique_ptr<TADCObject> photo = db->DOCUMENTS_GetADCObjectByID(photoID);
  ASSERT_NE(photo, nullptr);
  EXPECT_EQ(ToUtf8(photo->ADC_NAME), "Photo");
  EXPECT_EQ(ToUtf8(photo->ADC_DESC), "AD_FOTO");
  EXPECT_TRUE(photo->ADC_PRJID.empty() && photo->ADC_INVID.empty()) << "found by id: no holder";
  const int32_t unknown = logID + 100;
  try {
    db->DOCUMENTS_GetADCObjectByID(unknown);
    ADD_FAILURE() << "an unknown id must raise";
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.SDError(), 2132);
  }
  TADCObjects list;
  list.PRJID = u"PRJ001";
  list.INVID = kLoc7;
  // The result follows the order of the requested ids. The list's holder does not filter it: the
  // log of location 70 and the manual of the database level are both returned in a list set to
  // location 7.
  db->DOCUMENTS_ReadADCObjectsByIDList({logID, unknown, manualID}, list);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.At(0)->ADC_ID, logID);
  EXPECT_EQ(list.At(1)->ADC_ID, manualID);
  EXPECT_EQ(ToUtf8(list.At(1)->ADC_TYPE), "PDF");
  EXPECT_EQ(list.At(1)->ADC_SIZE, 17);
  TADCLinkColl links;
  const TSDO_SQLCondition ofProject = TSDO_SQLCondition::Compare(u"PRJ_ID", u"=", u"PRJ001");
  // The plan, the photo and the log. The links found here are then used to fetch the matching data
  // rows into the table, one row for each link.
  EXPECT_EQ(db->DOCUMENTS_GetADCObjectIDsWithLinkInfo(ofProject, links), 3);
  StavixPtr<TSClass_Table> rows = db->CreateTableFromDatabaseStr(u"ADCDATA");
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(db->DOCUMENTS_GetADCDatasByLinkList(links, *rows, 4), 3);
  ASSERT_EQ(rows->RecordCount(), 3);
  EXPECT_EQ(ToUtf8(rows->GetRecord(2)->GetValue(4)), "Log");
}

TEST_F(DocumentsTest, ChildListsNameHoldersAndMarkReadOnlyLocations) {
  std::vector<TADCLinkInfo> children;
  // Lists the holders below the project that have documents. The plan is held by the project
  // itself and is therefore not an entry.
  db->DOCUMENTS_GetChildADCList(TADC_TreeEntryType::AdcTet_Project, u"PRJ001", children, false, -1);
  ASSERT_EQ(children.size(), 2u);
  EXPECT_EQ(children[0].LI_INVID, kLoc7);
  EXPECT_EQ(ToUtf8(children[0].LI_NAME), "Borehole seven");
  EXPECT_TRUE(children[0].LI_READONLY) << "bit 0 of OPT_PARAM";
  EXPECT_EQ(ToUtf8(children[1].LI_NAME), "Borehole seventy");
  EXPECT_FALSE(children[1].LI_READONLY);

  std::vector<String> ids;
  // At database level the children are project ids. PRJ002 has no documents yet and is missing,
  // and the database's own holder DBDEF is not listed either.
  db->DOCUMENTS_GetChildADCLinks(TADC_TreeEntryType::AdcTet_Database, String(), ids, -1);
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, std::vector<String>{u"PRJ001"});
  // at database level the projects with documents, named from the project list
  db->DOCUMENTS_GetChildADCList(TADC_TreeEntryType::AdcTet_Database, String(), children, false, -1);
  ASSERT_EQ(children.size(), 1u);
  EXPECT_EQ(ToUtf8(children[0].LI_INVID), "PROJECT");
  EXPECT_EQ(ToUtf8(children[0].LI_NAME), "Harbour");
  db->DOCUMENTS_GetCompleteADCList(TADC_TreeEntryType::AdcTet_Database, String(), children, false, -1);
  ASSERT_EQ(children.size(), 2u) << "every project, with or without documents";
}

TEST_F(DocumentsTest, CompleteListsHoldEveryLocationOfAProject) {
  std::vector<TADCLinkInfo> all;
  db->DOCUMENTS_GetCompleteADCList(TADC_TreeEntryType::AdcTet_Project, u"PRJ002", all, false, -1);
  ASSERT_EQ(all.size(), 1u) << "listed without documents of its own";
  EXPECT_EQ(all[0].LI_INVID, kLoc1);
  EXPECT_EQ(ToUtf8(all[0].LI_NAME), "Well one");
  // Location 70 is not read-only by its own parameter, so its flag must come from the read-only
  // parent passed as true.
  db->DOCUMENTS_GetCompleteADCList(TADC_TreeEntryType::AdcTet_Project, u"PRJ001", all, true, -1);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_TRUE(all[1].LI_READONLY) << "a read-only parent";
}

TEST_F(DocumentsTest, ArchiveCheckOfAnOpenedDatabase) {
  EXPECT_TRUE(db->HasADCTabs);
  // a database whose archive tables are missing opens without documents
  std::string skip;
  // This database gets its system tables but no archive tables. A lookup by id then returns null,
  // unlike in a database with an archive, where an unknown id raises error 2132.
  auto other = MakeDatabase("SQLite", dir_ + "/other.db", skip);
  other->TABLES_CheckSystemTables(true);
  other->DOCUMENTS_Check(false);
  EXPECT_FALSE(other->HasADCTabs);
  EXPECT_EQ(other->DOCUMENTS_GetADCObjectByID(1), nullptr) << "no structure, no document";
  other->DOCUMENTS_Check(true);
  EXPECT_FALSE(other->HasADCTabs) << "an empty database is not checked";
  other->DOCUMENTS_CheckOrCreateADCTables(TDDLAction::tddl_CheckOrCreate);
  // A second database object on the same file knows nothing of what the first one created, so
  // finding the archive depends on the check reading it from the file.
  auto reopened = std::make_unique<TPJO_Database>(TSDO_DataBaseType::FDC_DataBase, u"DB1");
  reopened->SDO_OpenConnection(u"DriverID=SQLite;Database=" + FromUtf8(dir_ + "/other.db"), String(), true);
  reopened->DOCUMENTS_Check(false);
  EXPECT_TRUE(reopened->HasADCTabs);
  EXPECT_NE(reopened->DatabaseStructures()->TableStructureByDescriptor(u"ADCSTRUC"), nullptr);
}

TEST_F(DocumentsTest, PhotosJoinTheTreeAndMoveWithTheirNodes) {
  auto loc70 = Holder(u"PRJ001", kLoc70);
  // The folder exists in memory only at this point. Adding the photo files it there and stores the
  // tree with it, so no separate call to DOCUMENTS_HandleStructure is needed.
  TSClass_DocumentStructureNode* folder =
      loc70->DocumentStructure->AddPath(u"Field", TADC_TreeEntryType::AdcTet_Location, nullptr);
  const TMemoryStream jpeg = MakeStream("jpeg-bytes");
  TADCObject* photo = db->DOCUMENTS_AddPhoto(*loc70, folder, jpeg, u"Core box");
  ASSERT_NE(photo, nullptr);
  EXPECT_EQ(ToUtf8(loc70->GetFullDocumentPath(photo->ADC_ID)), "\\\\Documents\\Field\\");
  auto stored = Holder(u"PRJ001", kLoc70);
  EXPECT_EQ(stored->Count(), 2);
  EXPECT_EQ(ToUtf8(stored->GetFullDocumentPath(photo->ADC_ID)), "\\\\Documents\\Field\\") << "tree stored";

  auto target = Holder(u"PRJ002", kLoc1);
  std::vector<TSClass_DocumentStructureNode*> nodes;
  // Takes only the document nodes under the folder, which leaves the log at the root out of the
  // move.
  loc70->DocumentStructure->GetChildNodes(folder, {TADC_TreeEntryType::AdcTet_Document}, nodes);
  ASSERT_EQ(nodes.size(), 1u);
  // Changes both lists in memory as well as the stored links. The two holders are read again
  // afterwards, so a move made in only one of the two places would be noticed.
  db->DOCUMENTS_ChangeADCLinks(nodes, *loc70, *target);
  EXPECT_EQ(target->Count(), 1);
  EXPECT_EQ(loc70->Count(), 1);
  EXPECT_EQ(Holder(u"PRJ002", kLoc1)->Count(), 1);
  EXPECT_EQ(Holder(u"PRJ001", kLoc70)->Count(), 1);
}

TEST_F(DocumentsTest, SaveAsWritesStoredAndLinkedContent) {
  std::unique_ptr<TADCObject> manual = db->DOCUMENTS_GetADCObjectByID(manualID);
  const String out = FromUtf8(dir_ + "/saved.pdf");
  db->DOCUMENTS_SaveAs(*manual, out);
  EXPECT_EQ(ReadFile(out), "stored-manual-pdf");
  // Dates count in days, so the tolerance is two seconds: file systems and databases may round
  // times differently.
  EXPECT_NEAR(GetFileDate(out), 46000.5, 1.0 / 86400 * 2) << "the file takes the document's date";
  std::unique_ptr<TADCObject> plan = db->DOCUMENTS_GetADCObjectByID(planID);
  const String copy = FromUtf8(dir_ + "/copy.pdf");
  db->DOCUMENTS_SaveAs(*plan, copy);
  EXPECT_EQ(ReadFile(copy), "linked-plan-pdf");
  // Changes the object in memory only. The source of a linked document must exist when it is saved
  // elsewhere, otherwise the call raises an error.
  plan->ADC_FILE += u".gone";
  EXPECT_THROW(db->DOCUMENTS_SaveAs(*plan, copy), EStavixError);
}

TEST_F(DocumentsTest, NewTreesSortFoldersBeforeDocumentsByName) {
  // Added in reverse order, so that a tree that merely follows the order of insertion would fail
  // the check.
  for (const char16_t* name : {u"beta", u"Alpha"}) {
    auto d = NewDocument(u"PRJ002", kLoc1, u"TXT", name);
    SetContent(*d, "x");
    db->DOCUMENTS_AddDocument(*d, true);
  }
  auto linked = NewDocument(u"PRJ002", kLoc1, u"PDF", u"Zeta");
  // The folders of a linked file become folders of a new tree, which places Zeta under
  // archive\scans. The root therefore has three children although there are three documents: the
  // folder archive, Alpha and beta.
  linked->ADC_FILE = u"/archive/scans/zeta.pdf";
  db->DOCUMENTS_AddDocument(*linked, false);
  auto list = Holder(u"PRJ002", kLoc1);
  ASSERT_TRUE(list->NewDocTree);
  TSClass_DocumentStructureNode* root = list->DocumentStructure->RootNode();
  ASSERT_EQ(root->ChildCount(), 3);
  EXPECT_TRUE(root->Child(0)->IsFolder()) << "the linked file's folder";
  EXPECT_EQ(ToUtf8(list->GetFullDocumentPath(linked->ADC_ID)), "\\\\Documents\\archive\\scans\\");
  EXPECT_EQ(ToUtf8(list->FindADCObjectByID(root->Child(1)->DocumentID())->ADC_NAME), "Alpha");
  EXPECT_EQ(ToUtf8(list->FindADCObjectByID(root->Child(2)->DocumentID())->ADC_NAME), "beta");
}

// ================================================================ delivery

TEST_F(DocumentsTest, ShowDocumentWritesTheDocumentSection) {
  struct Case {
    const char* what;
    String object, document;
    std::string name, type, deleteTemp, content;
    bool temporaryName;
  };
  // The first case asks from a location of PRJ002 and finds a document of the database level, so
  // the search goes beyond the object's own holder. Names match in other case too: "PHOTO"
  // delivers "Photo". The linked plan is expected under the name "plan", not under its stored name
  // "Plan".
  const Case cases[] = {
      {"stored PDF at database level, asked from an object", kLoc1, u"Manual", "Manual", "PDF", "1",
       "stored-manual-pdf", true},
      {"same by id", String(), IntToStr(manualID), "Manual", "PDF", "1", "stored-manual-pdf", true},
      {"linked PDF of the project", kLoc7, u"plan", "plan", "PDF", "0", "linked-plan-pdf", false},
      {"zipped photo of the location", kLoc7, u"PHOTO", "Photo", "JPG", "1", std::string(3000, 'j'), true},
  };
  for (const Case& c : cases) {
    String params;
    db->DOCUMENTS_ShowDocument(c.object, c.document, params, true);
    std::vector<String> lines;
    size_t start = 0;
    // Splits the answer at its line breaks and takes the rest as the last line. A break after the
    // last entry would give a sixth, empty line and fail the count below.
    for (size_t p; (p = params.find(u"\r\n", start)) != String::npos; start = p + 2)
      lines.push_back(params.substr(start, p - start));
    lines.push_back(params.substr(start));
    ASSERT_EQ(lines.size(), 5u) << c.what;
    EXPECT_EQ(ToUtf8(lines[0]), "[DOCUMENT]") << c.what;
    ASSERT_EQ(ToUtf8(lines[1].substr(0, 9)), "FileName=") << c.what;
    const String file = lines[1].substr(9);
    EXPECT_EQ(ToUtf8(lines[2]), "DeleteTempFile=" + c.deleteTemp) << c.what;
    EXPECT_EQ(ToUtf8(lines[3]), "DocumentType=" + c.type) << c.what;
    EXPECT_EQ(ToUtf8(lines[4]), "Name=" + c.name) << c.what;
    EXPECT_EQ(ReadFile(file), c.content) << c.what;
    // Stored content is delivered as a temporary copy, marked for deletion and removed here by the
    // test itself. A linked document is delivered as the original file, so DeleteTempFile must be
    // 0, or the receiver would delete the user's file.
    if (c.temporaryName) {
      const std::string tail = " (Stavix-System Document)." + c.type;
      EXPECT_EQ(ToUtf8(ExtractFileName(file)).substr(0, 3), "STV") << c.what;
      EXPECT_EQ(ToUtf8(file).substr(ToUtf8(file).size() - tail.size()), tail) << c.what;
      TryDeleteFile(file);
    } else {
      EXPECT_EQ(file, linkedFile_) << c.what;
    }
  }
}

TEST_F(DocumentsTest, ShowDocumentFindsOnlyArchiveEntries) {
  // a number that is no document id is searched as a name
  auto numbered = NewDocument(u"DBDEF", u"DATABASE", u"TXT", u"424242");
  SetContent(*numbered, "numbered");
  db->DOCUMENTS_AddDocument(*numbered, true);
  String params;
  // The number is no document id in this database, so the search goes on by name and finds the
  // document that is called 424242.
  db->DOCUMENTS_ShowDocument(String(), u"424242", params, true);
  EXPECT_NE(ToUtf8(params).find("Name=424242"), std::string::npos);

  // a document link is followed to the document it names
  auto link = NewDocument(u"PRJ001", kLoc70, u"ADCL", u"Handbook");
  // The part before the bar names the document to deliver, so the answer has the type PDF of the
  // manual. The name in the answer keeps the whole text of the link.
  link->ADC_FILE = u"Manual | chapter 2";
  db->DOCUMENTS_AddDocument(*link, false);
  db->DOCUMENTS_ShowDocument(kLoc70, u"Handbook", params, true);
  EXPECT_NE(ToUtf8(params).find("DocumentType=PDF"), std::string::npos) << ToUtf8(params);
  EXPECT_NE(ToUtf8(params).find("Name=Manual | chapter 2"), std::string::npos) << ToUtf8(params);

  // names that are paths, unknown names and other holders' documents are not found
  for (const String& request : {String(u"../../etc/passwd"), linkedFile_, String(u"Log"), String(u"999999")}) {
    try {
      db->DOCUMENTS_ShowDocument(kLoc7, request, params, true);
      FAIL() << ToUtf8(request);
    } catch (const EStavixError& e) {
      EXPECT_EQ(e.SDError(), 1370) << ToUtf8(request);
      // params still held the answer of an earlier request. It must be emptied on failure, so that
      // a caller cannot mistake the old file for the new result.
      EXPECT_TRUE(params.empty());
    }
  }
}

TEST_F(DocumentsTest, DeliveredFileTakesASafeExtension) {
  // The type becomes part of a file name. Of "p/../Df" only the letters pDf remain, so the type
  // cannot lead out of the temp folder. When no character is left, as for "..", the extension is
  // "dat", and a long type is cut to the maximum length.
  auto odd = NewDocument(u"DBDEF", u"DATABASE", u"p/../Df", u"Odd");
  SetContent(*odd, "odd");
  db->DOCUMENTS_AddDocument(*odd, true);
  String file;
  EXPECT_TRUE(db->DOCUMENTS_ADCPrepareOLE(*odd, false, file));
  EXPECT_EQ(ToUtf8(ExtractFilePath(file)), ToUtf8(GetTempPath()));
  EXPECT_EQ(ToUtf8(FileExtNoDot(file)), "pDf");
  EXPECT_EQ(ReadFile(file), "odd");
  TryDeleteFile(file);
  EXPECT_EQ(ToUtf8(adcutil::SafeExtension(u"..")), "dat");
  EXPECT_EQ(adcutil::SafeExtension(u"ABCDEFGHIJKL").size(), kADCMaxExtensionLength);

  // a linked file that is gone
  auto gone = NewDocument(u"DBDEF", u"DATABASE", u"PDF", u"Gone");
  // Prepared straight from memory without being added to the database: the missing file alone must
  // raise the error.
  gone->ADC_FILE = linkedFile_ + u".gone";
  try {
    db->DOCUMENTS_ADCPrepareOLE(*gone, false, file);
    FAIL();
  } catch (const EStavixError& e) {
    EXPECT_NE(ErrorText(e).find("Unable to open file"), std::string::npos);
  }
}

TEST_F(DocumentsTest, PreparationGivesInformationObjects) {
  std::unique_ptr<TADCObject> photo = db->DOCUMENTS_GetADCObjectByID(photoID);
  // Without options a JPG gives an information object in place of a picture, but its content is
  // still loaded and unpacked.
  db->DOCUMENTS_ADCPrepare(*photo, 0);
  auto* info = dynamic_cast<TADCInfo*>(photo->ADC_PRDATA.get());
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->ADC_MsgID, 2861);
  EXPECT_EQ(Text(photo->ADC_DATA.get()), std::string(3000, 'j')) << "content loaded unzipped";

  auto empty = NewDocument(u"DBDEF", u"DATABASE", u"PNG", u"Empty");
  SetContent(*empty, "");
  // Inserts the row directly, past DOCUMENTS_AddDocument, to get a document without content. By
  // default its failed load ends in an information object that carries the error text; with the
  // raise option the same failure is thrown.
  db->DOCUMENTS_HandleDocumentData(ACT::tecmd_insert, *empty, true);  // a row whose content is missing
  db->DOCUMENTS_ADCPrepare(*empty, 0);
  info = dynamic_cast<TADCInfo*>(empty->ADC_PRDATA.get());
  ASSERT_NE(info, nullptr);
  EXPECT_NE(ToUtf8(info->ADC_Info).find("could not be loaded"), std::string::npos) << ToUtf8(info->ADC_Info);
  // Drops the first result, so that the second call prepares the document from the beginning.
  empty->UnPrepareData();
  EXPECT_THROW(db->DOCUMENTS_ADCPrepare(*empty, ADCPrepareBit(TADC_PrepareOption::AdcPo_RaiseException)),
               EStavixError);
}

// The maps area's hooks stand in for it: a map is loaded and prepared by
// PrepareEGISMap, its document links rewritten by ChangeEGISMapLinks.
class DocumentsWithMapHooks : public DocumentsTest {
 protected:
  void SetUp() override {
    // The hooks are global and the tests replace them with lambdas that refer to their own local
    // variables. They are saved before the setup and restored in TearDown, so no later test calls
    // into a finished one.
    saved_ = PJO_DocumentDisplayServices();
    DocumentsTest::SetUp();
  }
  void TearDown() override {
    PJO_DocumentDisplayServices() = saved_;
    DocumentsTest::TearDown();
  }
  TPJO_DocumentDisplayServices saved_;
};

TEST_F(DocumentsWithMapHooks, MapDocumentsArePreparedByTheMapsArea) {
  auto stored = NewDocument(u"DBDEF", u"DATABASE", u"SGM", u"Site map");
  SetContent(*stored, "map-content");
  stored->ZipData();
  db->DOCUMENTS_AddDocument(*stored, true);
  const TADC_PrepareOptions display = ADCPrepareBit(TADC_PrepareOption::AdcPo_GraphicDisplay);

  // without the maps area an information object stands for the map, and only for display
  std::unique_ptr<TADCObject> doc = db->DOCUMENTS_GetADCObjectByID(stored->ADC_ID);
  db->DOCUMENTS_ADCPrepare(*doc, 0);
  EXPECT_EQ(doc->ADC_PRDATA, nullptr);
  db->DOCUMENTS_ADCPrepare(*doc, display);
  auto* info = dynamic_cast<TADCInfo*>(doc->ADC_PRDATA.get());
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->ADC_MsgID, 2861);
  EXPECT_NE(ToUtf8(info->ADC_Info).find("Map"), std::string::npos) << "the type's name: " << ToUtf8(info->ADC_Info);

  // with it the map it made is the prepared data; it sees the unpacked content and the view
  std::string seen;
  const TS_ClassInfo* mapClass = GetStavixClass(kADCClassIdEGISMap);
  ASSERT_NE(mapClass, nullptr);
  PJO_DocumentDisplayServices().PrepareEGISMap = [&](TADCObject& d) -> std::unique_ptr<TADCPreparedData> {
    seen = Text(d.ADC_DATA.get());
    EXPECT_EQ(d.ADC_DB, db.get());
    EXPECT_NE(d.ADC_EGISMapInfo, nullptr) << "created by the picture before the preparation";
    return std::make_unique<TADCPreparedObject>(TS_Stavix::CreateRoot(*mapClass));
  };
  // A fresh object, since the former one already carries prepared data. Its map info is created
  // before the preparation, as the hook expects to find it.
  doc = db->DOCUMENTS_GetADCObjectByID(stored->ADC_ID);
  doc->EGIS_CreateMapInfo(nullptr);
  db->DOCUMENTS_ADCPrepare(*doc, 0);
  EXPECT_TRUE(seen.empty()) << "a map is prepared only for display";
  EXPECT_EQ(doc->ADC_PRDATA, nullptr);
  db->DOCUMENTS_ADCPrepare(*doc, display);
  EXPECT_EQ(seen, "map-content");
  EXPECT_TRUE(doc->IsPreparedEGISMap());
  EXPECT_FALSE(doc->ADC_ForeignPRDATA);

  // a layer that could not be created: the errors read from the map to the cause
  PJO_DocumentDisplayServices().PrepareEGISMap = [](TADCObject&) -> std::unique_ptr<TADCPreparedData> {
    throw EStavixError::CreateRes(4957);
  };
  // Without the raise option the hook's error turns into an information object with message 2859.
  // After UnPrepareData the same document is prepared with the option, and the error must reach
  // the caller with the same text.
  doc = db->DOCUMENTS_GetADCObjectByID(stored->ADC_ID);
  db->DOCUMENTS_ADCPrepare(*doc, display);
  info = dynamic_cast<TADCInfo*>(doc->ADC_PRDATA.get());
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->ADC_MsgID, 2859);
  EXPECT_NE(ToUtf8(info->ADC_Info).find("could not be created"), std::string::npos);
  doc->UnPrepareData();
  try {
    db->DOCUMENTS_ADCPrepare(*doc, TADC_PrepareOptions(display | ADCPrepareBit(TADC_PrepareOption::AdcPo_RaiseException)));
    FAIL();
  } catch (const EStavixError& e) {
    EXPECT_NE(ErrorText(e).find("could not be created"), std::string::npos);
  }
}

TEST_F(DocumentsTest, PortalMapRefusesTwoMapsOfOneName) {
  String result;
  // No map of this name exists yet, so the first call fails for that reason. With two maps of the
  // name it must raise 10143 and not pick one of them.
  EXPECT_THROW(db->DOCUMENTS_ProducePortalMap(u"Site", String(), result, String(), String()), EStavixError);
  for (int i = 0; i < 2; ++i) {
    auto map = NewDocument(u"DBDEF", u"DATABASE", u"SGM", u"Site");
    SetContent(*map, "map");
    db->DOCUMENTS_AddDocument(*map, true);
  }
  try {
    db->DOCUMENTS_ProducePortalMap(u"Site", String(), result, String(), String());
    FAIL();
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.SDError(), 10143);
  }
}

// The web map of a map is made by the maps area from the map's content and
// its web-map template, the document "<map>.smt" of type SMT, each handed
// over as a file that is removed again afterwards; the answer lists the
// files made, one a line. A map without a template has no web map.
TEST_F(DocumentsWithMapHooks, PortalMapIsMadeFromTheMapAndItsTemplate) {
  auto map = NewDocument(u"DBDEF", u"DATABASE", u"SGM", u"Site");
  SetContent(*map, "map-content");
  map->ZipData();
  db->DOCUMENTS_AddDocument(*map, true);
  // a document of the map's own name and another type is no template
  auto other = NewDocument(u"DBDEF", u"DATABASE", u"SMT", u"Site");
  SetContent(*other, "not-the-template");
  db->DOCUMENTS_AddDocument(*other, true);
  std::vector<std::string> seen;
  String mapFile, templateFile;
  PJO_DocumentDisplayServices().ProduceWebMap = [&](TPJO_Database& on, const String& m, const String& t,
                                                    const String& folder, const String& service,
                                                    const String& site) -> std::vector<String> {
    EXPECT_EQ(&on, db.get());
    mapFile = m, templateFile = t;
    // The files are read inside the hook because they are removed once the call has finished;
    // afterwards only their names are left to check.
    seen = {ReadFile(m), ReadFile(t), ToUtf8(folder), ToUtf8(service), ToUtf8(site)};
    return {u"/tmp/a.html", u"/tmp/a.js", u"/tmp/a.json"};
  };
  String result;
  try {
    db->DOCUMENTS_ProducePortalMap(u"Site", u"/tmp", result, u"Demo", u"http://host");
    FAIL() << "a map without template";
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.SDError(), 1370);
    EXPECT_NE(ErrorText(e).find("'Site.smt'"), std::string::npos) << ErrorText(e);
  }
  // The hook must not have been called: a missing template is noticed before the maps area is
  // asked for anything.
  EXPECT_TRUE(seen.empty());

  auto tmpl = NewDocument(u"DBDEF", u"DATABASE", u"SMT", u"Site.smt");
  SetContent(*tmpl, "template-content");
  db->DOCUMENTS_AddDocument(*tmpl, true);
  db->DOCUMENTS_ProducePortalMap(u"Site", u"/tmp", result, u"Demo", u"http://host");
  EXPECT_EQ(result, u"/tmp/a.html\r\n/tmp/a.js\r\n/tmp/a.json");
  // Both files hold plain content, although the map is stored zipped. Of the last two arguments,
  // "Demo" arrives as the hook's site and the address as its service.
  EXPECT_EQ(seen, (std::vector<std::string>{"map-content", "template-content", "/tmp", "http://host", "Demo"}));
  EXPECT_FALSE(FileExists(mapFile));
  EXPECT_FALSE(FileExists(templateFile));

  // an unknown map
  EXPECT_THROW(db->DOCUMENTS_ProducePortalMap(u"Other", u"/tmp", result, u"Demo", u"http://host"), EStavixError);
}

TEST_F(DocumentsTest, BoreholeImagesNeedADepthRange) {
  auto flat = NewDocument(u"PRJ001", kLoc7, u"JPG", u"Flat");
  flat->ADC_DESC = u"AD_FOTO";
  SetContent(*flat, "flat");
  // Top and bottom are equal, so the range is empty and the picture covers no part of the
  // borehole. Together with the undescribed picture it must be dropped from the list, which leaves
  // only the photo from 1.5 to 4.0.
  flat->ADC_DepthInfo = std::make_unique<TADC_DepthInfo>(TADC_DepthInfo{2.0, 2.0});
  db->DOCUMENTS_AddDocument(*flat, true);
  auto plain = NewDocument(u"PRJ001", kLoc7, u"JPG", u"No description");
  SetContent(*plain, "plain");
  db->DOCUMENTS_AddDocument(*plain, true);

  auto list = Holder(u"PRJ001", kLoc7);
  ASSERT_EQ(list->Count(), 3);
  db->DOCUMENTS_LoadBoreholeImageDescriptions(*list);
  ASSERT_EQ(list->Count(), 1);
  EXPECT_EQ(list->At(0)->ADC_ID, photoID);
  ASSERT_NE(list->At(0)->ADC_PicLogInfo, nullptr);
  EXPECT_DOUBLE_EQ(list->At(0)->ADC_PicLogInfo->DepthTop, 1.5);
  EXPECT_DOUBLE_EQ(list->At(0)->ADC_PicLogInfo->DepthBottom, 4.0);
}

// ================================================================ copying

class DocumentsCopy : public DocumentsTest {
 protected:
  void SetUp() override {
    DocumentsTest::SetUp();
    std::string skip;
    dest = MakeDatabase("SQLite", dir_ + "/destination.db", skip);
    dest->TABLES_CheckSystemTables(true);
    dest->DOCUMENTS_CheckOrCreateADCTables(TDDLAction::tddl_CheckOrCreate);
    // the destination holds a document already, so copied ids change
    for (const char16_t* name : {u"Own 1", u"Own 2", u"Own 3"}) {
      auto own = NewDocument(u"DBDEF", u"DATABASE", u"TXT", name);
      SetContent(*own, "own");
      dest->DOCUMENTS_AddDocument(*own, true);
    }
  }
  int DestRows(const char16_t* table) { return CountRows(*dest, table); }
  std::unique_ptr<TPJO_Database> dest;
};

TEST_F(DocumentsCopy, LocationDocumentsMoveToTheDestinationHolderWithNewIds) {
  const String source = u"PRJ001", target = u"PRJ009";
  // Copies location 7 of PRJ001 to location 3 of PRJ009, so the holder key changes from
  // PRJ0010007BRG000 to PRJ0090003BRG000. The destination has neither the project nor the
  // description type AD_FOTO beforehand.
  db->DOCUMENTS_CopyADCs(*dest, &source, 0, 3, 7, &target);
  TADCObjects list;
  list.PRJID = u"PRJ009";
  list.INVID = u"PRJ0090003BRG000";
  dest->DOCUMENTS_GetADCObjects(list);
  ASSERT_EQ(list.Count(), 1);
  TADCObject& copy = *list.At(0);
  EXPECT_EQ(copy.ADC_ID, 4) << "numbered after the destination's own documents";
  EXPECT_NE(copy.ADC_ID, photoID);
  EXPECT_EQ(ToUtf8(copy.ADC_NAME), "Photo");
  EXPECT_FALSE(list.NewDocTree) << "the tree came along";
  EXPECT_NE(list.DocumentStructure->FindDocument(copy.ADC_ID), nullptr) << "the tree refers to the new id";
  dest->DOCUMENTS_ReadDocumentData(copy, true);
  EXPECT_EQ(Text(copy.ADC_DATA.get()), std::string(3000, 'j'));
  EXPECT_TRUE(dest->DatabaseOTD()->FindObjectType(u"AD_FOTO", false)) << "the description type came along";

  // synchronising alone leaves the destination as it is
  const int before = DestRows(u"ADC_ADCDATA");
  db->DOCUMENTS_CopyADCs(*dest, &source, CopyDocumentBit(TCopyDocumentOption::copydo_snchronize), 3, 7, &target);
  EXPECT_EQ(DestRows(u"ADC_ADCDATA"), before);
}

TEST_F(DocumentsCopy, AFailedCopyLeavesTheDestinationUnchanged) {
  // a second document of location 7 whose stored content is missing
  auto broken = NewDocument(u"PRJ001", kLoc7, u"TXT", u"Broken");
  SetContent(*broken, "");
  // The id is set by hand because the two calls below write the data row and the link directly and
  // assign none. Being higher than the photo's, it makes the copy fail after something has already
  // been written, which is what the rollback needs to prove itself.
  broken->ADC_ID = photoID + 100;  // copied after the photo
  db->DOCUMENTS_HandleDocumentData(ACT::tecmd_insert, *broken, true);
  db->DOCUMENTS_HandleADCLink(ACT::tecmd_insert, *broken);
  // All three tables are counted, since a partial rollback could leave a link or a tree without
  // its document.
  const int data = DestRows(u"ADC_ADCDATA"), links = DestRows(u"ADC_ADCLINK"), trees = DestRows(u"ADC_ADCSTRUC");
  const String source = u"PRJ001", target = u"PRJ009";
  EXPECT_THROW(db->DOCUMENTS_CopyADCs(*dest, &source, 0, 3, 7, &target), EStavixError);
  EXPECT_EQ(DestRows(u"ADC_ADCDATA"), data);
  EXPECT_EQ(DestRows(u"ADC_ADCLINK"), links);
  EXPECT_EQ(DestRows(u"ADC_ADCSTRUC"), trees);
}

TEST_F(DocumentsCopy, GraphicFilesAreCopiedAsStoredWithoutTheLayoutsArea) {
  // this program has no graphic class: the content cannot be read as a graphic
  auto graphic = NewDocument(u"DBDEF", u"DATABASE", u"SGF", u"Drawing");
  SetContent(*graphic, "graphic-file-content");
  graphic->ZipData();
  db->DOCUMENTS_AddDocument(*graphic, true);
  // Copies the documents of the database level only. When the content cannot be read as a graphic,
  // it must pass through unchanged and stay zipped, not fail the copy.
  db->DOCUMENTS_CopyDataBaseADCs(*dest);
  TADCObjects list;
  list.PRJID = u"DBDEF";
  list.INVID = u"DATABASE";
  dest->DOCUMENTS_GetADCObjects(list);
  TADCObject* copy = list.FindFirstDokumentByName(u"Drawing");
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->DataZipped());
  dest->DOCUMENTS_ReadDocumentData(*copy, true);
  EXPECT_EQ(Text(copy->ADC_DATA.get()), "graphic-file-content");
}

TEST_F(DocumentsCopy, DocumentLinksInsideCopiedMapsFollowTheNewIds) {
  // This fixture does not restore the hooks by itself. They are put back right after the copy,
  // before the assertions that could leave the test early.
  const TPJO_DocumentDisplayServices saved = PJO_DocumentDisplayServices();
  auto map = NewDocument(u"DBDEF", u"DATABASE", u"SGM", u"Site map");
  SetContent(*map, "layer->" + std::to_string(manualID));
  map->ZipData();
  db->DOCUMENTS_AddDocument(*map, true);
  auto plain = NewDocument(u"DBDEF", u"DATABASE", u"SGM", u"Plain map");
  SetContent(*plain, "unzipped->" + std::to_string(manualID));
  db->DOCUMENTS_AddDocument(*plain, true);
  // a map that links to a document copied after it
  auto early = NewDocument(u"DBDEF", u"DATABASE", u"SGM", u"Early map");
  // Ids are assigned on adding, so the id of the later document is not known yet. The map is
  // stored with 0 first and updated once that document exists. Its lower id makes it the one
  // copied first.
  SetContent(*early, "early->0");
  db->DOCUMENTS_AddDocument(*early, true);
  auto later = NewDocument(u"DBDEF", u"DATABASE", u"TXT", u"Later");
  SetContent(*later, "later");
  db->DOCUMENTS_AddDocument(*later, true);
  ASSERT_GT(later->ADC_ID, early->ADC_ID);
  ASSERT_TRUE(db->DOCUMENTS_UpdateDocumentData(*early, MakeStream("early->" + std::to_string(later->ADC_ID)),
                                               early->ADC_DATETIME));
  // the map side rewrites the ids of its document layers by the change record
  std::vector<std::string> changes;
  PJO_DocumentDisplayServices().ChangeEGISMapLinks = [&](TMemoryStream& content,
                                                         const TSClass_DocumentLinksChangeInfo& change) {
    std::string text(reinterpret_cast<const char*>(content.Memory()), size_t(content.Size()));
    const size_t arrow = text.find("->");
    const int32_t old = std::stoi(text.substr(arrow + 2));
    changes.push_back(text);
    // Keeps the text up to and including the arrow and puts the new id behind it. The content is
    // cleared before writing, as a shorter text would otherwise leave the tail of the old one.
    text = text.substr(0, arrow + 2) + std::to_string(change.MapID(old));
    content.Clear();
    content.Write(text.data(), text.size());
  };
  db->DOCUMENTS_CopyDataBaseADCs(*dest);
  PJO_DocumentDisplayServices() = saved;
  EXPECT_GE(changes.size(), 3u);

  TADCObjects list;
  list.PRJID = u"DBDEF";
  list.INVID = u"DATABASE";
  dest->DOCUMENTS_GetADCObjects(list);
  const TADCObject* manual = list.FindFirstDokumentByName(u"Manual");
  ASSERT_NE(manual, nullptr);
  TADCObject* copy = list.FindFirstDokumentByName(u"Site map");
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->DataZipped()) << "stored zipped as before";
  // The site map is stored zipped, so it has to be unpacked for the hook and packed again
  // afterwards. The plain map takes the same way without packing and must not become zipped by it.
  dest->DOCUMENTS_ReadDocumentData(*copy, true);
  EXPECT_EQ(Text(copy->ADC_DATA.get()), "layer->" + std::to_string(manual->ADC_ID));
  EXPECT_NE(manual->ADC_ID, manualID);
  TADCObject* plainCopy = list.FindFirstDokumentByName(u"Plain map");
  ASSERT_NE(plainCopy, nullptr);
  EXPECT_FALSE(plainCopy->DataZipped());
  dest->DOCUMENTS_ReadDocumentData(*plainCopy, true);
  EXPECT_EQ(Text(plainCopy->ADC_DATA.get()), "unzipped->" + std::to_string(manual->ADC_ID));
  // A new id may have more or fewer digits than the old one, so the recorded size has to follow
  // the rewritten content.
  EXPECT_EQ(plainCopy->ADC_SIZE, int32_t(plainCopy->ADC_DATA->Size()));
  const TADCObject* laterCopy = list.FindFirstDokumentByName(u"Later");
  ASSERT_NE(laterCopy, nullptr);
  TADCObject* earlyCopy = list.FindFirstDokumentByName(u"Early map");
  ASSERT_NE(earlyCopy, nullptr);
  // When this map was copied, its target had no new id yet. The right id can therefore appear only
  // if the map is rewritten after the later document has been copied.
  dest->DOCUMENTS_ReadDocumentData(*earlyCopy, true);
  EXPECT_EQ(Text(earlyCopy->ADC_DATA.get()), "early->" + std::to_string(laterCopy->ADC_ID))
      << "rewritten again once the later document had its id";
  EXPECT_EQ(earlyCopy->ADC_SIZE, int32_t(earlyCopy->ADC_DATA->Size()));
}

TEST_F(DocumentsCopy, DatabaseDocumentsAndAliasesAreCopied) {
  TADCAliasNames aliases;
  aliases.Add(Alias(u"$DATA$", u"/data"));
  db->DOCUMENTS_AddADCAliasNames(aliases);
  db->DOCUMENTS_CopyDataBaseADCs(*dest);
  TADCObjects list;
  list.PRJID = u"DBDEF";
  list.INVID = u"DATABASE";
  dest->DOCUMENTS_GetADCObjects(list);
  // The destination's three own documents and the manual. The plan, the photo and the log belong
  // to a project and stay behind.
  ASSERT_EQ(list.Count(), 4);
  EXPECT_NE(list.FindFirstDokumentByName(u"manual"), nullptr);
  // Loads the aliases from the destination's table, so the check sees the stored copy and not a
  // list left in memory.
  dest->DOCUMENTS_GetADCAliasNames();
  EXPECT_TRUE(dest->ADCAliasNames->HasAlias(u"$DATA$"));
}

}  // namespace
}  // namespace stavix
