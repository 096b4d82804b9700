// Dictionaries read from and written into database tables (a SQLite file),
// the run-time registrations, the map-sheet dictionary, and the model's
// dictionary look-ups answered from a loaded registration.
#include <algorithm>
#include <thread>

#include "core/StavixMessages.h"
#include "database/SDO_CORE_Messages.h"
#include "dictionaries/DictionaryCutServices.h"
#include "dictionaries/DictionaryRegistrationServices.h"
#include "dictionaries/DictionaryServices.h"
#include "dictionary_fixture.h"
#include "model/ModelClasses.h"
#include "model/ModelServices.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Table.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/SDO_BAS.h"
#include "projectstore/TS_DatabaseProject.h"

namespace stavix::test {
namespace {

// The members point at string literals, which live for the whole run, so rows can be copied
// freely. An empty literal stands for an empty field.
struct Row {
  const char16_t* Code;
  const char16_t* Long;
  const char16_t* Norm;
};

// One SQLite file backs each connection a test opens, so a table written through db_ is also seen
// by connections with other names. Tests write a table with MakeCodeTable, register it if they
// need a registration, then load and compare.
class DatabaseDictionary : public DictionaryFixture {
 protected:
  // The order matters: the base set-up comes before dir_ is used, and dbFile_ must be set before
  // Open, which creates the file and connects to it. The name DB1 returns later as the
  // Dic_DatabaseName of a loaded registration item.
  void SetUp() override {
    DictionaryFixture::SetUp();
    AddModelClasses();
    dbFile_ = dir_ / "dic.db";
    db_ = Open(u"DB1");
    reg_ = TS_Stavix::CreateRoot<TSClass_DictionaryRegistration>();
  }
  // Released in reverse order of creation: the registration goes while the connection still
  // exists, and the connection is closed before the base class tears down.
  void TearDown() override {
    reg_.reset();
    db_.reset();
    DictionaryFixture::TearDown();
  }
  std::unique_ptr<TSDOBASDatabase> Open(const String& name) {
    // An empty file is a valid empty SQLite database. The check for existence is essential:
    // opening an ofstream truncates, so without it a second Open in the same test would wipe the
    // tables already written. The temporary stream closes at the end of the statement, before the
    // connection is made.
    if (!std::filesystem::exists(dbFile_)) std::ofstream(dbFile_, std::ios::binary);
    auto db = std::make_unique<TSDOBASDatabase>(TSDO_DataBaseType::FDC_DataBase, name);
    // Only the connection name differs between calls, the file is the same. DB1 and DB2 therefore
    // count as two databases for the registration but hold the same tables.
    db->SDO_OpenConnection(u"DriverID=SQLite;Database=" + FromUtf8(dbFile_.string()), String(), true);
    return db;
  }
  // The table T_DIC (CODE, LONGTEXT, NORM) with the rows.
  void MakeCodeTable(const std::vector<Row>& rows, const String& name = u"T_DIC") {
    // The in-memory table serves twice: its field definitions shape the database table, and its
    // records become the rows.
    auto t = TS_Stavix::CreateRoot<TSClass_Table>();
    t->FieldDefs()->AddField(u"CODE", u"C", 40, 0);
    t->FieldDefs()->AddField(u"LONGTEXT", u"C", 120, 0);
    t->FieldDefs()->AddField(u"NORM", u"C", 40, 0);
    for (const Row& r : rows) {
      // Values are set by field position, so the indexes 0 to 2 must follow the order of the
      // AddField calls above.
      TSClass_Record* rec = t->AppendRecord();
      rec->AddValue(0, r.Code);
      rec->AddValue(1, r.Long);
      rec->AddValue(2, r.Norm);
    }
    // Dropping an earlier table lets a test call this repeatedly to swap the contents under the
    // same name, which is how the reload tests change the data.
    if (db_->TableInDBExists(name)) db_->DropTableInDB(name);
    db_->CreateTableInDB(*t->FieldDefs(), name);
    db_->InsertTableData(name, *t, true);
  }
  TSClass_DictionaryRegistrationItem* RegisterDatabaseDictionary(const String& desc, const String& table,
                                                                 const String& norm = u"NORM") {
    // The display name differs from the descriptor on purpose: load errors quote the display name,
    // so a test can tell which of the two was used.
    auto* it = reg_->AddRegistrationItem(desc, desc + u" shown", u",", 0, 1, String());
    it->SetIsDatabaseDictionary(true);
    // String properties 7 to 10 hold the table, the code column, the long text column and the norm
    // column. The column names match those MakeCodeTable creates; an empty norm means no norm
    // column is read.
    it->SetPVString(7, table);
    it->SetPVString(8, u"CODE");
    it->SetPVString(9, u"LONGTEXT");
    it->SetPVString(10, norm);
    return it;
  }
  // Pairs come in collection order, so a comparison with an expected list checks the order of the
  // codes as well as their content.
  static std::vector<std::pair<String, String>> CodesAndLongs(const TSClass_Dictionary& d) {
    std::vector<std::pair<String, String>> r;
    for (int i = 0; i < d.GetCodes()->Count(); ++i)
      r.emplace_back(d.GetCodes()->CodeAt(i)->Code(), d.GetCodes()->CodeAt(i)->DefaultLong());
    return r;
  }
  // With start position 0, rfind can match only at the very beginning, so the rest of a long
  // message is not searched.
  static bool StartsWith(const String& s, const String& prefix) { return s.rfind(prefix, 0) == 0; }

  std::filesystem::path dbFile_;
  // MakeCodeTable writes through this connection, whichever connection the test reads with
  // afterwards.
  std::unique_ptr<TSDOBASDatabase> db_;
  StavixPtr<TSClass_DictionaryRegistration> reg_;
};

// ---------------------------------------------------------------- reading a table

TEST_F(DatabaseDictionary, LoadFromDataBaseCases) {
  using CL = std::vector<std::pair<String, String>>;
  // For a failing case, codes lists what remains in the dictionary, since a failed load keeps the
  // codes read before the error. An empty errorDetail means that only the head of the message is
  // compared.
  struct Case {
    const char* name;
    std::vector<Row> rows;
    bool ok;
    CL codes;                // codes and long texts afterwards (code order)
    String errorDetail;      // the error's message text after the 1745 line
  };
  // Second long texts are made unique by appending the code: b with Sand becomes Sand [b]. In the
  // last case y would become Sand [y], but x already has that text, so the load fails with a and x
  // kept. Trailing blanks are cut, as Clay shows.
  const Case cases[] = {
      {"duplicate long texts get the code in brackets",
       {{u"a", u"Sand", u"S"}, {u"b", u"Sand", u"S2"}, {u"c", u"Clay  ", u"T"}},
       true,
       {{u"a", u"Sand"}, {u"b", u"Sand [b]"}, {u"c", u"Clay"}},
       String()},
      {"rows without code or long text are skipped",
       {{u"", u"No code", u""}, {u"x", u"", u""}, {u"y", u"Kept", u""}},
       true,
       {{u"y", u"Kept"}},
       String()},
      {"a code twice ends the read, the codes before it stay",
       {{u"a", u"Sand", u""}, {u"a", u"Gravel", u""}},
       false,
       {{u"a", u"Sand"}},
       GetMessageFmt(1740, {u"a"})},
      {"a long text whose bracketed form is taken too",
       {{u"x", u"Sand [y]", u""}, {u"a", u"Sand", u""}, {u"y", u"Sand", u""}},
       false,
       {{u"a", u"Sand"}, {u"x", u"Sand [y]"}},
       GetMessageFmt(1742, {TableSetTypeName(1), u"Sand"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeCodeTable(c.rows);
    // A new dictionary for each case, so codes left by a failed load cannot show up in the next
    // one.
    auto d = MakeDictionary(u"DBDIC", {});
    // Starts with a non-empty text so that the check for an empty error proves a successful load
    // clears it.
    String error = u"old";
    EXPECT_EQ(d->LoadFromDataBase(db_.get(), u"T_DIC", u"CODE", u"LONGTEXT", u"NORM", error), c.ok);
    EXPECT_EQ(CodesAndLongs(*d), c.codes);
    if (c.ok) {
      EXPECT_TRUE(error.empty());
    } else {
      // The head quotes the display name, not the descriptor, and the detail follows after a line
      // break.
      const String head = GetMessageFmt(1745, {u"\"DBDIC name\""}) + u"\r\n";
      EXPECT_TRUE(StartsWith(error, head)) << ToUtf8(error);
      if (!c.errorDetail.empty()) {
        EXPECT_EQ(error, head + c.errorDetail);
      }
    }
  }
}

TEST_F(DatabaseDictionary, NormColumnIsOptionalAndRuntimesArePrepared) {
  MakeCodeTable({{u"b", u"Bee", u"B "}, {u"a", u"Ay", u"A"}});
  auto d = MakeDictionary(u"DBDIC", {});
  String error;
  ASSERT_TRUE(d->LoadFromDataBase(db_.get(), u"T_DIC", u"CODE", u"LONGTEXT", u"NORM", error));
  // The norm text is stored as B with a trailing blank and comes back without it.
  EXPECT_EQ(d->SEARCH_CODEGetDefaultNormText(u"b"), u"B");
  // The search works straight after the load; the test makes no call of its own to prepare the
  // dictionary.
  EXPECT_EQ(d->SEARCH_DefaultLong(u"A", true), u"Ay");
  auto plain = MakeDictionary(u"PLAIN", {});
  ASSERT_TRUE(plain->LoadFromDataBase(db_.get(), u"T_DIC", u"CODE", u"LONGTEXT", String(), error));
  // With an empty norm column name the load still succeeds, and the codes get an empty norm text
  // although the table has a NORM column.
  EXPECT_EQ(plain->SEARCH_CODEGetDefaultNormText(u"b"), String());
  // A null database is reported by the return value, not by an exception.
  EXPECT_FALSE(plain->LoadFromDataBase(nullptr, u"T_DIC", u"CODE", u"LONGTEXT", String(), error));
}

// Table and column names become part of the SQL text, because SQL parameters can stand only for
// values. Each case puts extra SQL into a different argument: the table, the code column and the
// norm column.
TEST_F(DatabaseDictionary, HostileNamesAreRefusedBeforeAnyStatement) {
  MakeCodeTable({{u"a", u"Sand", u""}});
  struct Case {
    const char16_t *table, *code, *longText, *norm;
  };
  const Case cases[] = {
      {u"T_DIC; DROP TABLE T_DIC", u"CODE", u"LONGTEXT", u""},
      {u"T_DIC", u"CODE FROM T_DIC; DROP TABLE T_DIC --", u"LONGTEXT", u""},
      {u"T_DIC", u"CODE", u"LONGTEXT", u"NORM,(SELECT 1)"},
  };
  for (const Case& c : cases) {
    auto d = MakeDictionary(u"DBDIC", {});
    String error;
    EXPECT_FALSE(d->LoadFromDataBase(db_.get(), c.table, c.code, c.longText, c.norm, error));
    // Comparing just the first nine characters keeps the check independent of the rest of the
    // message.
    EXPECT_NE(error.find(GetMessage(kSDOMsgInvalidIdentifier).substr(0, 9)), String::npos) << ToUtf8(error);
    EXPECT_EQ(d->GetCodes()->Count(), 0);
  }
  // The first two cases contain a DROP of this table, so its survival shows that neither text was
  // run.
  EXPECT_TRUE(db_->TableInDBExists(u"T_DIC"));
}

// ---------------------------------------------------------------- registration

TEST_F(DatabaseDictionary, RegisteredDatabaseDictionaryLoadsFromTheGivenDatabase) {
  MakeCodeTable({{u"a", u"Sand", u"S"}, {u"b", u"Silt", u"U"}});
  RegisterDatabaseDictionary(u"DBSOIL", u"T_DIC");
  EXPECT_EQ(reg_->LoadDictionary(u"DBSOIL", nullptr), nullptr);  // no database: none
  // Descriptors are found regardless of case: the item was registered as DBSOIL.
  TSClass_Dictionary* d = reg_->LoadDictionary(u"dbsoil", db_.get());
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->GetDescription()->DisplayName(), u"DBSOIL shown");
  EXPECT_EQ(d->GetDescription()->Delimiters(), u",");
  EXPECT_EQ(d->SEARCH_DefaultLong(u"b", false), u"Silt");
  auto* it = reg_->GetRegistrationItemByDescriptor(u"DBSOIL");
  // The outcome of a load and the name of its database are kept on the registration item. The
  // checks further down depend on this name.
  EXPECT_TRUE(it->Dic_DatabaseSuccLoad);
  EXPECT_EQ(it->Dic_DatabaseName, u"DB1");
  EXPECT_TRUE(reg_->CanUseDictionary(u"DBSOIL"));
  // The pointer is compared, not the content: a second request must return the same object.
  EXPECT_EQ(reg_->LoadDictionary(u"DBSOIL", db_.get()), d);  // loaded once

  // Another database with a failing table: reloaded, registered as loaded but unusable.
  auto db2 = Open(u"DB2");
  // Written through db_, yet visible to db2 because both are open on the same file. The repeated
  // code a makes the next load fail.
  MakeCodeTable({{u"a", u"Sand", u""}, {u"a", u"Again", u""}});
  reg_->CheckNewDBLocTypeDictionary(db2.get(), {u"OTHER"});
  EXPECT_EQ(reg_->GetDictionaryByDescriptor(u"DBSOIL"), d);  // not in the list: kept
  // DBSOIL was loaded from DB1 and the connection is named DB2, so the item is read again. The
  // list is matched without regard to case.
  reg_->CheckNewDBLocTypeDictionary(db2.get(), {u"dbSoil"});
  TSClass_Dictionary* again = reg_->GetDictionaryByDescriptor(u"DBSOIL");
  // A failed load still leaves a dictionary behind, so a non-null pointer does not mean it is
  // usable; callers have to ask CanUseDictionary.
  ASSERT_NE(again, nullptr);
  // The new name is recorded even though the load failed, which is why the next check against DB2
  // does not try again.
  EXPECT_EQ(it->Dic_DatabaseName, u"DB2");
  EXPECT_FALSE(reg_->CanUseDictionary(u"DBSOIL"));
  EXPECT_TRUE(StartsWith(reg_->DatabaseLoadError(u"DBSOIL"), GetMessageFmt(1745, {u"\"DBSOIL shown\""})));
  // Same database again: nothing reloaded.
  reg_->CheckNewDBLocTypeDictionary(db2.get(), {u"DBSOIL"});
  EXPECT_EQ(reg_->GetDictionaryByDescriptor(u"DBSOIL"), again);

  MakeCodeTable({{u"z", u"Zed", u""}});
  // This call reads the table again although the database name is still DB2, and a successful read
  // clears the earlier failure.
  reg_->CheckReLoadDBLocTypeDictionary(u"DBSOIL", db2.get());
  EXPECT_TRUE(reg_->CanUseDictionary(u"DBSOIL"));
  EXPECT_EQ(reg_->GetDictionaryByDescriptor(u"DBSOIL")->SEARCH_DefaultLong(u"z", false), u"Zed");
}

// All threads ask for the same unloaded dictionary at once. Whichever loads it, the others must
// get that same object.
TEST_F(DatabaseDictionary, ParallelRequestsLoadADatabaseDictionaryOnce) {
  MakeCodeTable({{u"a", u"Sand", u"S"}, {u"b", u"Silt", u"U"}});
  RegisterDatabaseDictionary(u"DBSOIL", u"T_DIC");
  constexpr int kThreads = 6;
  std::vector<std::unique_ptr<TSDOBASDatabase>> connections;
  // The connections are opened before the threads start, and each thread uses only its own, so the
  // registration is the only object they share.
  for (int i = 0; i < kThreads; ++i) connections.push_back(Open(u"DB1"));
  // Sized in advance so that each thread writes its own element; no element moves and no lock is
  // needed.
  std::vector<TSClass_Dictionary*> got(kThreads, nullptr);
  std::vector<std::thread> threads;
  // The index is captured by value because the loop variable changes while threads are running.
  // The other captures are references, which hold because the threads are joined before the locals
  // go out of scope.
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back([&, i] {
      got[size_t(i)] = reg_->LoadDictionary(u"DBSOIL", connections[size_t(i)].get());
      // The results of these two calls are ignored; they are made so that state queries run
      // alongside loads in other threads.
      reg_->CanUseDictionary(u"DBSOIL");
      reg_->DatabaseLoadError(u"DBSOIL");
    });
  // Joining comes first, since got may be read only when no thread can still write to it.
  for (auto& t : threads) t.join();
  EXPECT_EQ(reg_->LoadedDictionaryCount(), 1);
  for (TSClass_Dictionary* d : got) EXPECT_EQ(d, reg_->GetDictionaryByDescriptor(u"DBSOIL"));
  EXPECT_TRUE(reg_->CanUseDictionary(u"DBSOIL"));
}

TEST_F(DatabaseDictionary, InMemoryDictionaryFromATable) {
  MakeCodeTable({{u"a", u"Sand", u"S"}, {u"b", u"Sand", u""}});
  TSClass_Dictionary* d =
      reg_->CreateInMemDBDic(u"%IMDX", u"Table dictionary", 3, u"T_DIC", u"CODE", u"LONGTEXT", u"NORM", db_.get());
  // The dictionary is found by its descriptor although no registration item was added for it.
  EXPECT_EQ(reg_->GetDictionaryByDescriptor(u"%IMDX"), d);
  EXPECT_EQ(d->GetDescription()->LanguageID(), 3);
  EXPECT_EQ(CodesAndLongs(*d), (std::vector<std::pair<String, String>>{{u"a", u"Sand"}, {u"b", u"Sand [b]"}}));
  // A missing table gives an empty dictionary, still appended.
  d = reg_->CreateInMemDBDic(u"%IMDX", u"Table dictionary", 3, u"NO_TABLE", u"CODE", u"LONGTEXT", u"", db_.get());
  // Creating a dictionary under a descriptor already in use makes the look-up return the new one.
  EXPECT_EQ(reg_->GetDictionaryByDescriptor(u"%IMDX"), d);
  EXPECT_EQ(d->GetCodes()->Count(), 0);
  // Usable even though its table is missing, unlike a registered database dictionary, which a
  // failed read makes unusable.
  EXPECT_TRUE(reg_->CanUseDictionary(u"%IMDX"));
}

TEST_F(DatabaseDictionary, RunTimeRegistrationsAreNeverSaved) {
  // With only this item present, the call below adds neither of the two descriptors checked.
  reg_->AddRegistrationItem(u"SOIL", u"Soil", u",", 0, 1, String());
  reg_->AddRuntimeDictionaries();
  EXPECT_FALSE(reg_->HasRegistrationItem(u"FDBBDICL"));
  EXPECT_FALSE(reg_->HasRegistrationItem(u"SHDGK5"));

  // The G1GEOZON item and the NetworkZAZI setting are the conditions for the run-time
  // registrations, so both are put in place before the second call.
  reg_->AddRegistrationItem(u"G1GEOZON", u"Geozones", u",", 0, 1, String());
  StavixConfig()->GetConfigSpecialFunctions()->NetworkZAZI = true;
  reg_->AddRuntimeDictionaries();
  for (const char16_t* d : {u"FDBBDICL", u"FDBBDICO"}) {
    auto* it = reg_->GetRegistrationItemByDescriptor(d);
    ASSERT_NE(it, nullptr);
    EXPECT_EQ(it->LanguageID(), 9);
    EXPECT_TRUE(it->IsDatabaseDictionary());
    // The table name is derived from the descriptor, so FDBBDICL reads from STAVIX_DIC_FDBBDICL.
    EXPECT_EQ(it->DatabaseSource(), u"STAVIX_DIC_" + String(d));
    EXPECT_EQ(it->DatabaseFieldCode(), u"CODEGUID");
    EXPECT_EQ(it->DatabaseFieldLong(), u"CODELONG");
  }
  EXPECT_EQ(reg_->GetDictionaryName(u"FDBBDICO"), u"(G1) FDBB Contractor");
  EXPECT_EQ(reg_->GetDictionaryName(u"SHDGK5"), u"(ZIR S-H) DGK 5");
  EXPECT_EQ(reg_->GetDictionaryName(u"SHBPKART"), u"(ZIR S-H) Bohrpunktkarte");
  const int count = reg_->RegistrationItems()->Count();
  // Six items: SOIL and G1GEOZON, added by hand, and the four run-time ones FDBBDICL, FDBBDICO,
  // SHDGK5 and SHBPKART.
  EXPECT_EQ(count, 6);
  reg_->AddRuntimeDictionaries();  // added once only
  EXPECT_EQ(reg_->RegistrationItems()->Count(), count);

  reg_->SaveDictionaryRegistration(true, false, syslib_);
  // Saving leaves the run-time items out of the file but must not remove them from the
  // registration in use.
  EXPECT_EQ(reg_->RegistrationItems()->Count(), count);
  auto back = TS_Stavix::CreateRoot<TSClass_DictionaryRegistration>();
  back->LoadStavixClassFromFile(ToUtf8(syslib_ + u"DICREG.SYS"));
  // Read into a separate registration, the file holds just SOIL and G1GEOZON.
  EXPECT_EQ(back->RegistrationItems()->Count(), 2);
  for (const char16_t* d : {u"FDBBDICL", u"FDBBDICO", u"SHDGK5", u"SHBPKART"}) EXPECT_FALSE(back->HasRegistrationItem(d));
}

TEST_F(DatabaseDictionary, FDBBReloadSwallowsErrors) {
  reg_->AddRegistrationItem(u"G1GEOZON", u"Geozones", u",", 0, 1, String());
  reg_->AddRuntimeDictionaries();
  // MakeCodeTable creates the columns CODE, LONGTEXT and NORM, while the registration asks for
  // CODEGUID and CODELONG, so this read fails although the table exists.
  MakeCodeTable({{u"{1}", u"Client one", u""}}, u"STAVIX_DIC_FDBBDICL");
  // The client table has no CODEGUID column; the contractor table is missing.
  EXPECT_NO_THROW(reg_->CheckLoadFDBBDictionaries(db_.get()));
  // The failed read still leaves a dictionary object in place, so the look-up does not return
  // null.
  EXPECT_NE(reg_->GetDictionaryByDescriptor(u"FDBBDICL"), nullptr);
  EXPECT_FALSE(reg_->CanUseDictionary(u"FDBBDICO"));
  EXPECT_NO_THROW(reg_->CheckLoadFDBBDictionaries(nullptr));
}

// ---------------------------------------------------------------- writing tables

TEST_F(DatabaseDictionary, SaveDictionaryToDBWritesCodeAndSignTables) {
  // The norm text of gw ends in a blank on purpose; the sign table must keep it.
  auto d = MakeDictionary(u"SEPX", {{u"gw", u"Groundwater", u"GW "}, {u"s", u"Sand", u"S"}});
  TSClass_DictionaryCode* gw = d->GetCodes()->SEARCH_SearchCode(u"gw", false);
  // The log group and the options belong to the code, whereas sign, graphic and grammar values
  // belong to its definition in one language.
  gw->SetSymbolLogGroup(2);
  gw->SetSyntaxOptionMeasurementPoint(true);
  gw->SetCodeGroupOptions(7);
  TSClass_DictionaryCodeDef* def = gw->CodeDefs()->DefaultCodeDef();
  def->Sign()->SetPVByte(1, 5);      // intensity (replaced by the log group)
  def->Sign()->SetPVWord16(2, 3);    // sign 1
  def->Sign()->SetPVWord16(3, 1);    // sign 2
  def->Graphic()->SetPVWord16(1, 0x1FF);  // graphic type: the low byte counts
  def->Graphic()->SetPVWord16(2, 200);    // symbol number in the high byte
  def->Graphic()->SetPVByte(4, 9);        // draw order: low three bits
  def->Grammar()->SetPVByte(1, 1);
  def->Grammar()->SetPVByte(2, 3);
  TSClass_DictionaryCode* s = d->GetCodes()->SEARCH_SearchCode(u"s", false);
  // Together with the default language 1 this makes three languages, which sets the number of
  // columns in both tables.
  for (uint16_t lang : {2, 3}) {
    auto* l = s->CodeDefs()->LanguageCodeDefNeeded(lang);
    l->SetLong(u"Sand " + IntToStr(lang));
    l->SetNorm(u"N" + IntToStr(lang));
    // No log group is set for s, so its intensity reaches the first option word unchanged, unlike
    // that of gw.
    l->Sign()->SetPVByte(1, 4);
  }
  // The cast is valid because the class info passed in decides which class the collection creates.
  auto* p = static_cast<TSClass_DictionaryParam*>(
      d->GetParams()->AddClassToCollection(TSClass_DictionaryParam::StaticClassInfo()));
  p->SetParamName(u"$TRPLUS");
  p->ParamDefs()->CheckDefaultItem();
  p->ParamDefs()->DefaultParamDef()->SetNorm(u"and ");
  // The dictionary was changed after it was built, so its runtime data is prepared again before
  // saving.
  d->GetCodes()->PrepareRuntimes();

  // The descriptor SEPX gives two tables: STAVIX_SEPX for the codes and STAVIX_SEPXD for the
  // signs.
  TSClass_DictionaryRegistration::SaveDictionaryToDB(*d, *db_);
  TSClass_DictionaryRegistration::SaveDictionaryToDB(*d, *db_);  // rows are replaced, not added

  auto signs = TS_Stavix::CreateRoot<TSClass_Table>();
  // Sorting by SIGNCODE fixes the row order the indexes below rely on: the dollar sign sorts
  // before letters, so the parameter comes first, then gw, then s.
  db_->ReadUnstructuredTableData(u"STAVIX_SEPXD", u"*", TSDO_SQLCondition(), u"SIGNCODE", false, *signs,
                                 TReadTableContentOptions{});
  // One key column and nine columns for each of the three languages, 28 in all.
  ASSERT_EQ(signs->FieldDefs()->Count(), 1 + 3 * 9);
  std::vector<String> names;
  for (int i = 0; i < signs->FieldDefs()->Count(); ++i) names.push_back(signs->FieldDefs()->GetFieldName(i));
  EXPECT_EQ(std::vector<String>(names.begin(), names.begin() + 10),
            (std::vector<String>{u"SIGNCODE", u"L1_OPT1", u"L1_OPT2", u"L1_OPT3", u"L1_REPL", u"L1_SNO", u"L1_FCOL",
                                 u"L1_BCOL", u"L1_PROZ", u"L1_FORMEL"}));
  // The block of language n starts at column 1 + (n - 1) * 9, which gives 10 for language 2 and 19
  // for language 3, whose last column is 27.
  EXPECT_EQ(names[10], u"L2_OPT1");
  EXPECT_EQ(names[27], u"L3_FORMEL");
  // Parameters share the sign table with the codes, so two codes and one parameter give three
  // rows.
  ASSERT_EQ(signs->RecordCount(), 3);  // $TRPLUS, gw, s
  const TSClass_Record* prow = signs->GetRecord(0);
  EXPECT_EQ(prow->GetValue(0), u"$TRPLUS");
  // The parameter's norm text gets an apostrophe after its trailing blank; the norm text of gw,
  // which also ends in a blank, gets none.
  EXPECT_EQ(prow->GetValue(4), u"and '");
  EXPECT_EQ(prow->GetValue(1), String());
  // Worked out, the first word is 17 + 256 + 196608 + 1048576 = 1245457; the intensity 5 does not
  // appear in it. In the second word 0x1FF is cut to 255, draw order 9 to 1, and symbol number 200
  // sets the top bit, so the stored number is negative: -939458305.
  const TSClass_Record* gwrow = signs->GetRecord(1);
  // word 1: log group 2 + 15, measurement point (bit 8), grammar type 3 (bits 16..18), grammar on (bit 20)
  EXPECT_EQ(gwrow->GetValue(1), IntToStr(17 | (1 << 8) | (3 << 16) | (1 << 20)));
  // word 2: graphic type low byte, draw order low bits, symbol number in bits 24..31 (signed form of the word)
  EXPECT_EQ(gwrow->GetValue(2), IntToStr(int32_t(0xFFu | (1u << 16) | (200u << 24))));
  // The code group options have a column of their own, L1_OPT3.
  EXPECT_EQ(gwrow->GetValue(3), u"7");
  EXPECT_EQ(gwrow->GetValue(4), u"GW ");
  // Both signs share one number, the first in the low 16 bits and the second above them: 3 + 1 *
  // 65536 = 65539.
  EXPECT_EQ(gwrow->GetValue(5), IntToStr(3 + 65536));
  EXPECT_EQ(gwrow->GetValue(10), String());  // no definition in language 2
  // Columns 10 to 13 are L2_OPT1, L2_OPT2, L2_OPT3 and L2_REPL; column 22 is L3_REPL.
  const TSClass_Record* srow = signs->GetRecord(2);
  EXPECT_EQ(srow->GetValue(10), u"4");  // intensity below 16
  EXPECT_EQ(srow->GetValue(12), u"0");  // group options only in the default language
  EXPECT_EQ(srow->GetValue(13), u"N2");
  EXPECT_EQ(srow->GetValue(22), u"N3");

  auto codes = TS_Stavix::CreateRoot<TSClass_Table>();
  db_->ReadUnstructuredTableData(u"STAVIX_SEPX", u"*", TSDO_SQLCondition(), u"CODE_INP", false, *codes,
                                 TReadTableContentOptions{});
  // Three columns plus one long text column for each language: 3 + 3 = 6.
  ASSERT_EQ(codes->FieldDefs()->Count(), 6);
  EXPECT_EQ(codes->FieldDefs()->GetFieldName(5), u"CODE_L3");
  // There are three rows for two codes because the parameter has a row here too; s sorts last.
  ASSERT_EQ(codes->RecordCount(), 3);
  EXPECT_EQ(codes->GetRecord(2)->GetValue(0), u"s");
  EXPECT_EQ(codes->GetRecord(2)->GetValue(4), u"Sand 2");
}

TEST_F(DatabaseDictionary, SaveDictionaryToDBTakesTheLanguagesOfAnEditedDictionary) {
  auto d = MakeDictionary(u"EDIT", {{u"s", u"Sand", u"S"}});
  // A language added after the dictionary was prepared still gets its columns.
  auto* l = d->GetCodes()->SEARCH_SearchCode(u"s", false)->CodeDefs()->LanguageCodeDefNeeded(2);
  // PrepareRuntimes is not called after this change, so the save has to find the languages in the
  // definitions themselves.
  l->SetLong(u"Sand 2");
  TSClass_DictionaryRegistration::SaveDictionaryToDB(*d, *db_);
  auto codes = TS_Stavix::CreateRoot<TSClass_Table>();
  db_->ReadUnstructuredTableData(u"STAVIX_EDIT", u"*", TSDO_SQLCondition(), u"CODE_INP", false, *codes,
                                 TReadTableContentOptions{});
  // Three columns plus two languages; the sign table below has 1 + 2 * 9 = 19.
  ASSERT_EQ(codes->FieldDefs()->Count(), 5);
  EXPECT_EQ(codes->FieldDefs()->GetFieldName(4), u"CODE_L2");
  ASSERT_EQ(codes->RecordCount(), 1);
  EXPECT_EQ(codes->GetRecord(0)->GetValue(4), u"Sand 2");
  auto signs = TS_Stavix::CreateRoot<TSClass_Table>();
  db_->ReadUnstructuredTableData(u"STAVIX_EDITD", u"*", TSDO_SQLCondition(), u"SIGNCODE", false, *signs,
                                 TReadTableContentOptions{});
  EXPECT_EQ(signs->FieldDefs()->Count(), 1 + 2 * 9);
}

TEST_F(DatabaseDictionary, SaveDictionaryToDBRefusesADescriptorThatIsNoTableName) {
  // The descriptor becomes part of the names of the tables written, so it must be refused if it
  // cannot be part of an identifier.
  auto d = MakeDictionary(u"X; DROP TABLE T_DIC", {{u"a", u"A"}});
  MakeCodeTable({{u"a", u"Sand", u""}});
  // The refusal has to leave at least one error line; a save that silently wrote nothing would
  // fail the test.
  auto lines = ErrorLines([&] { TSClass_DictionaryRegistration::SaveDictionaryToDB(*d, *db_); });
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(db_->TableInDBExists(u"T_DIC"));
}

TEST_F(DatabaseDictionary, SaveDictionariesToDBWritesEveryFileDictionary) {
  WriteDictionaryFile(u"SOIL", {{u"a", u"Sand"}});
  WriteDictionaryFile(u"ROCK", {{u"g", u"Granite"}});
  reg_->AddRegistrationItem(u"SOIL", u"Soil", u",", 0, 1, String());
  // Registered between the two file dictionaries, so the test also shows that skipping a database
  // dictionary does not end the loop before ROCK.
  RegisterDatabaseDictionary(u"DBSOIL", u"T_DIC");
  reg_->AddRegistrationItem(u"ROCK", u"Rock", u",", 0, 1, String());
  reg_->SaveDictionariesToDB(*db_);
  EXPECT_TRUE(db_->TableInDBExists(u"STAVIX_SOIL"));
  EXPECT_TRUE(db_->TableInDBExists(u"STAVIX_ROCKD"));
  EXPECT_FALSE(db_->TableInDBExists(u"STAVIX_DBSOIL"));
}

// ---------------------------------------------------------------- map sheets and SEP3 preparation

TEST_F(DatabaseDictionary, MapSheetOfAPoint) {
  // A code names the lower-left corner of its sheet in thousands of the coordinate unit, and a
  // sheet spans two thousand each way: 3560-5950 covers 3560000 up to but not including 3562000,
  // and 5950000 up to but not including 5952000.
  auto d = MakeDictionary(u"SHDGK5", {{u"3560-5950", u"Sheet A"}, {u"3562-5950", u"Sheet B"}, {u"3560-5952", u"Sheet C"}});
  struct Case {
    double rw, hw;
    const char16_t* sheet;
  };
  // The lower and left edges belong to a sheet, the upper and right edges to its neighbour, so a
  // point on a shared edge has exactly one sheet. A point outside all sheets gives an empty text.
  const Case cases[] = {
      {3560000, 5950000, u"3560-5950"},  // lower-left corner
      {3561999.5, 5951999.5, u"3560-5950"},
      {3562000, 5950000, u"3562-5950"},  // right edge: the next sheet
      {3560000, 5952000, u"3560-5952"},  // upper edge: the next sheet
      {3570000, 5950000, u""},
  };
  for (const Case& c : cases) EXPECT_EQ(d->ZAZI_GetDGK5(c.rw, c.hw), c.sheet) << c.rw << " " << c.hw;
  // A code that is no number ends the search.
  auto bad = MakeDictionary(u"SHDGK5", {{u"3560-5950", u"A"}, {u"3561-59x0", u"bad"}, {u"3562-5950", u"B"}});
  // This point lies in sheet 3562-5950, but the search stops at the unreadable code before it.
  EXPECT_EQ(bad->ZAZI_GetDGK5(3563000, 5950000), String());
  // The first sheet comes before the unreadable code and is still found.
  EXPECT_EQ(bad->ZAZI_GetDGK5(3560000, 5950000), u"3560-5950");
}

TEST_F(DatabaseDictionary, ReplaceDGK5RKeepsCodesThatAreTheirDatabaseForm) {
  auto src = MakeDictionary(u"SHDGK5", {{u"a1", u"A"}, {u"b1", u"B"}, {u"c1", u"C"}});
  // The comparison of code and database form ignores case: a1 matches A1 and is kept, b1 differs
  // from other and is dropped, and c1, given no database form here, is dropped too.
  src->GetCodes()->SEARCH_SearchCode(u"a1", false)->SetCodeDB(u"A1");
  src->GetCodes()->SEARCH_SearchCode(u"b1", false)->SetCodeDB(u"other");
  auto dst = MakeDictionary(u"SHDGK5R", {{u"old", u"Old"}});
  dst->ZAZI_ReplaceDGK5R(*src);
  // The target's own code old is gone as well: the contents are replaced, not merged.
  ASSERT_EQ(dst->GetCodes()->Count(), 1);
  EXPECT_EQ(dst->GetCodes()->CodeAt(0)->Code(), u"a1");
}

TEST_F(DatabaseDictionary, SEP3PreparationMarksGroundwaterCodes) {
  // Dictionaries added as already loaded need no registration item; they are found by their
  // descriptor.
  reg_->AddLoadedDictionary(MakeDictionary(u"SGZUSA", {{u"gw", u"Groundwater"}, {u"gwa", u"Artesian"}, {u"x", u"X"}}));
  reg_->AddLoadedDictionary(MakeDictionary(u"S3SART", {{u"c", u"C"}, {u"d", u"D"}}));
  reg_->SEP3_PrepareDicsForConv();
  TSClass_Dictionary* z = reg_->GetDictionaryByDescriptor(u"SGZUSA");
  TSClass_DictionaryCode* gwa = z->GetCodes()->SEARCH_SearchCode(u"gwa", false);
  EXPECT_EQ(gwa->SymbolLogGroup(), 2);
  EXPECT_EQ(gwa->CodeDefs()->DefaultCodeDef()->Graphic()->GetPVWord16(1), 11);
  // A code outside the groundwater set keeps its log group of 0.
  EXPECT_EQ(z->GetCodes()->SEARCH_SearchCode(u"x", false)->SymbolLogGroup(), 0);
  // The preparation also removes code c from S3SART and leaves d.
  EXPECT_FALSE(reg_->GetDictionaryByDescriptor(u"S3SART")->SEARCH_CODEExists(u"c"));
  EXPECT_TRUE(reg_->GetDictionaryByDescriptor(u"S3SART")->SEARCH_CODEExists(u"d"));
}

// ---------------------------------------------------------------- the model's look-ups

class ModelLookups : public DatabaseDictionary {
 protected:
  // The tables are copied before RegisterDictionaryRegistrationServices changes them; copied
  // later, they would restore the test's own services.
  void SetUp() override {
    DatabaseDictionary::SetUp();
    saved_ = ModelServices();
    savedInventory_ = PJO_InventoryServices();
    savedProject_ = DatabaseProjectServices();
    current_ = reg_.get();
    // The lambda captures nothing and reads the static pointer, so current_ has to be set before
    // anything asks for the registration.
    SetGlobalDictionaryRegistration([] { return current_; });
    RegisterDictionaryRegistrationServices();
  }
  // The global access is cut first, because the base TearDown destroys reg_ and the pointer would
  // then refer to a dead object.
  void TearDown() override {
    SetGlobalDictionaryRegistration(nullptr);
    current_ = nullptr;
    ModelServices() = saved_;
    PJO_InventoryServices() = savedInventory_;
    DatabaseProjectServices() = savedProject_;
    DatabaseDictionary::TearDown();
  }
  // Does not own the registration; reg_ does.
  static inline TSClass_DictionaryRegistration* current_ = nullptr;
  TModelServices saved_;
  TPJO_InventoryServices savedInventory_;
  TDatabaseProjectServices savedProject_;
  // A project database on the test file.
  std::unique_ptr<TPJO_Database> OpenProjectDatabase(const String& name) {
    // Unlike Open, this does not create the file; SetUp has already done so.
    auto db = std::make_unique<TPJO_Database>(TSDO_DataBaseType::FDC_DataBase, name);
    db->SDO_OpenConnection(u"DriverID=SQLite;Database=" + FromUtf8(dbFile_.string()), String(), true);
    return db;
  }
};

TEST_F(ModelLookups, AnswerFromTheLoadedRegistration) {
  auto soilFile = MakeDictionary(u"SOIL", {{u"b", u"Silt"}, {u"a", u"Sand"}});
  // Set before saving, so the later check shows that the flag survives the way through the file.
  soilFile->GetDescription()->SetUseRecode(true);
  soilFile->SaveStavixClassToFile(ToUtf8(syslib_ + u"SOIL.SSD"));
  WriteDictionaryFile(u"SEP", {{u"s", u"Sand"}});
  reg_->AddRegistrationItem(u"SOIL", u"Soil", u",", 0, 1, String());
  // The option constant is a bit position, so it has to be shifted to form the option mask.
  reg_->AddRegistrationItem(u"SEP", u"Sep", u",", 1u << dicopt_IsSEP3, 1, String());
  reg_->AddRegistrationItem(u"GONE", u"Gone", u",", 0, 1, String());
  RegisterDatabaseDictionary(u"DBSOIL", u"NO_TABLE");
  reg_->AddLoadedDictionary(MakeDictionary(u"%IMDA", {{u"q", u"Q"}}));

  // The first request loads SOIL from its file, and lower case finds it too.
  TS_Stavix* soil = ModelGetDictionary(u"soil");
  ASSERT_NE(soil, nullptr);
  EXPECT_EQ(soil, reg_->GetDictionaryByDescriptor(u"SOIL"));
  EXPECT_EQ(ModelGetDictionary(u"UNKNOWN"), nullptr);
  EXPECT_NE(ModelGetDictionary(u"%IMDA"), nullptr);
  EXPECT_TRUE(ModelIsSEP3Dictionary(u"SEP"));
  EXPECT_FALSE(ModelIsSEP3Dictionary(u"SOIL"));
  // The codes were added as b, a, but the texts come back as Sand, Silt.
  EXPECT_EQ(ModelDictionaryLongTexts(u"SOIL"), (std::vector<String>{u"Sand", u"Silt"}));
  EXPECT_TRUE(ModelDictionaryUsable(u"SOIL"));
  // A registered dictionary whose file is missing is reported as unusable here, without an
  // exception.
  EXPECT_FALSE(ModelDictionaryUsable(u"GONE"));
  EXPECT_FALSE(ModelDictionaryUsable(u"DBSOIL"));
  EXPECT_FALSE(ModelDictionaryUsable(u"UNKNOWN"));
  EXPECT_TRUE(ModelDictionaryRecodes(u"SOIL"));
  EXPECT_FALSE(ModelDictionaryRecodes(u"SEP"));

  int32_t breakProz = 0;
  EXPECT_FALSE(ModelDictionaryBreakProz(u"UNKNOWN", breakProz));
  EXPECT_TRUE(ModelDictionaryBreakProz(u"SOIL", breakProz));
  // Without a $TRNUMBP parameter the result is 60.
  EXPECT_EQ(breakProz, 60);
  auto* p = static_cast<TSClass_DictionaryParam*>(reg_->GetDictionaryByDescriptor(u"SOIL")->GetParams()->AddClassToCollection(
      TSClass_DictionaryParam::StaticClassInfo()));
  p->SetParamName(u"$TRNUMBP");
  p->SetDefaultContent(u"75");
  // The parameter was added to the dictionary already loaded, and the next call sees it: the value
  // is read on request, not remembered from before.
  EXPECT_TRUE(ModelDictionaryBreakProz(u"SOIL", breakProz));
  EXPECT_EQ(breakProz, 75);
}

// The project store asks for the codes of one code type of a dictionary as
// it loads for its database: a file dictionary loads on first use, a
// database dictionary from that database.
TEST_F(ModelLookups, ProjectStoreCodesOfACodeType) {
  auto soil = MakeDictionary(u"SOIL", {{u"G", u"Gravel"}, {u"S", u"Sand"}, {u"T", u"Till"}});
  soil->GetCodes()->SEARCH_SearchCode(u"G", false)->CodeTypes()->Types()->AddID(9);
  soil->GetCodes()->SEARCH_SearchCode(u"S", false)->CodeTypes()->Types()->AddID(3);
  // Type 9 is added after 25, so T is found only if the whole list of its types is searched.
  for (uint32_t id : {25u, 9u}) soil->GetCodes()->SEARCH_SearchCode(u"T", false)->CodeTypes()->Types()->AddID(id);
  soil->SaveStavixClassToFile(ToUtf8(syslib_ + u"SOIL.SSD"));
  reg_->AddRegistrationItem(u"SOIL", u"Soil", u",", 0, 1, String());
  reg_->AddRegistrationItem(u"GONE", u"Gone", u",", 0, 1, String());
  MakeCodeTable({{u"a", u"Sand", u"S"}});
  RegisterDatabaseDictionary(u"DBSOIL", u"T_DIC");
  auto pdb = OpenProjectDatabase(u"DB1");
  // Bound to the entry in the global table, not to a copy; SetUp has installed it by now.
  const auto& codesOfType = PJO_InventoryServices().DictionaryCodesOfType;
  ASSERT_TRUE(codesOfType);

  struct Case {
    const char16_t* dictionary;
    int32_t codeType;
    bool loads;
    std::vector<String> codes;
  };
  // An unregistered name is answered with false, whereas a registered dictionary that has no code
  // of the type is answered with true and an empty list.
  const Case cases[] = {
      {u"soil", 9, true, {u"G", u"T"}},
      {u"SOIL", 3, true, {u"S"}},
      {u"SOIL", 7, true, {}},
      {u"DBSOIL", 1, true, {}},   // loads from the project database; it has no code types
      {u"UNKNOWN", 9, false, {u"kept"}},
      {u"$SOIL", 9, false, {u"kept"}},
      {u"", 9, false, {u"kept"}},
  };
  for (const Case& c : cases) {
    // The entry kept must survive a refused request, which shows that the caller's list is left
    // alone. For requests that load, the list is emptied here first.
    std::vector<String> codes{u"kept"};
    if (c.loads) codes.clear();
    EXPECT_EQ(codesOfType(*pdb, c.dictionary, c.codeType, codes), c.loads) << ToUtf8(c.dictionary);
    EXPECT_EQ(codes, c.codes) << ToUtf8(c.dictionary) << " " << c.codeType;
  }
  // The load used the project database's connection, so its name is the one recorded.
  EXPECT_EQ(reg_->GetRegistrationItemByDescriptor(u"DBSOIL")->Dic_DatabaseName, u"DB1");
  EXPECT_TRUE(reg_->CanUseDictionary(u"DBSOIL"));
  // a registered dictionary whose file is missing is a failure of the installation
  std::vector<String> codes;
  EXPECT_ANY_THROW(codesOfType(*pdb, u"GONE", 9, codes));
}

// After a save the database dictionary bound to the object type is read
// again; a request still reading the dictionary it replaced keeps it, and an
// unchanged dictionary is not replaced at all.
TEST_F(ModelLookups, ASaveReloadsTheObjectTypesDatabaseDictionary) {
  MakeCodeTable({{u"B1", u"First borehole", u""}});
  // The registration's descriptor is the name of the object type, which is how the reload finds
  // it.
  RegisterDatabaseDictionary(u"TESTLOC", u"T_DIC");
  auto pdb = OpenProjectDatabase(u"DB1");
  const auto& reload = DatabaseProjectServices().ReloadObjectTypeDictionary;
  ASSERT_TRUE(reload);
  TSClass_Dictionary* before = reg_->LoadDictionary(u"TESTLOC", pdb.get());
  ASSERT_NE(before, nullptr);

  MakeCodeTable({{u"B1", u"First borehole", u""}, {u"B2", u"Second borehole", u""}});
  reload(*pdb, u"testloc");
  TSClass_Dictionary* after = reg_->GetDictionaryByDescriptor(u"TESTLOC");
  ASSERT_NE(after, nullptr);
  // Comparing the addresses is meaningful because the old dictionary still exists, so its memory
  // cannot have been reused for the new one.
  EXPECT_NE(after, before);
  EXPECT_EQ(after->SEARCH_DefaultLong(u"B2", false), u"Second borehole");
  EXPECT_EQ(before->SEARCH_DefaultLong(u"B1", false), u"First borehole");  // still readable
  EXPECT_FALSE(before->SEARCH_CODEExists(u"B2"));
  // The replaced dictionary stays alive but no longer counts as loaded.
  EXPECT_EQ(reg_->LoadedDictionaryCount(), 1);

  // The table is the same as at the last reload, so the pointer must stay the same as well.
  reload(*pdb, u"TESTLOC");  // nothing changed
  EXPECT_EQ(reg_->GetDictionaryByDescriptor(u"TESTLOC"), after);

  // an object type without a database dictionary loads nothing
  reload(*pdb, u"OTHER");
  EXPECT_EQ(reg_->LoadedDictionaryCount(), 1);
  EXPECT_EQ(reg_->GetDictionaryByDescriptor(u"OTHER"), nullptr);
}

TEST_F(ModelLookups, DefinitionsHolderRegistration) {
  auto saved = TS_Stavix::CreateRoot<TSClass_DictionaryRegistration>();
  saved->AddRegistrationItem(u"SOIL", u"Soil", u",", 0, 1, String());
  saved->SaveStavixClassToFile(ToUtf8(syslib_ + u"DICREG.SYS"));

  StavixPtr<TS_Stavix> r = ModelServices().CreateDictionaryRegistration(nullptr);
  // Checked before the static_cast below, which would be undefined for an object of another class.
  ASSERT_TRUE(r->Is<TSClass_DictionaryRegistration>());
  ModelServices().LoadDictionaryRegistration(*r, ToUtf8(syslib_ + u"DICREG.SYS"));
  auto* reg = static_cast<TSClass_DictionaryRegistration*>(r.get());
  EXPECT_TRUE(reg->HasRegistrationItem(u"SOIL"));
  ModelServices().ClearDictionaryRegistration(*r);
  // Clearing empties the registration but keeps the object, so reg remains valid.
  EXPECT_EQ(reg->RegistrationItems()->Count(), 0);
  EXPECT_ANY_THROW(ModelServices().LoadDictionaryRegistration(*r, ToUtf8(syslib_ + u"MISSING.SYS")));
}

}  // namespace
}  // namespace stavix::test
