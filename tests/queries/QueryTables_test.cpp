/*
 * Checks the query classes by comparing the strings, pointers and errors they produce, without
 * opening a database. The first tests put an owner before table names in SQL text, directly and
 * through a table list; later ones cover the choice of a command per database type, stored queries
 * and the FROM clause built from table relations. Each test creates a root object and adds
 * children through it, then works on the children through plain pointers, so the root has to stay
 * alive until the last check. The round trips save to a memory stream, rewind it and load into a
 * fresh root.
 */
#include <gtest/gtest.h>

#include "core/EStavixError.h"
#include "core/StavixStream.h"
#include "core/TS_ValidInfo.h"
#include "queries/TS_SQQuery.h"
#include "queries/TS_SQLExecute.h"
#include "queries/TS_SQQueryDef.h"
#include "queries/TS_SQResult.h"
#include "queries/TS_SQTables.h"
#include "queries/TS_TableRelation.h"

using namespace stavix;

namespace {

class QueryTablesTest : public ::testing::Test {
 protected:
  void SetUp() override { AddQueryTableAndResultClasses(); }
};

// ---------------------------------------------------------------- owner prefixes

TEST_F(QueryTablesTest, OwnerGoesBeforeWholeTableTokensOutsideLiteralsOnly) {
  // One name is the start of the other on purpose. Replacing plain substrings would also hit the
  // first six letters of LOCREG2, and a second pass could prefix a name twice.
  const std::vector<String> tables = {u"LOCREG", u"LOCREG2"};
  struct Case {
    const char16_t* sql;
    const char16_t* expected;
  } cases[] = {
      // every occurrence of either name, in any letter case, exactly once
      {u"SELECT * FROM LOCREG, locreg2 WHERE LocReg.LOCID = LOCREG2.LOCID",
       u"SELECT * FROM dbo.LOCREG, dbo.LOCREG2 WHERE dbo.LOCREG.LOCID = dbo.LOCREG2.LOCID"},
      // not inside longer names, after a qualifier, in values or comments
      {u"SELECT XLOCREG, LOCREG_OLD, A.LOCREG FROM LOCREG WHERE N='LOCREG' AND M=\"LOCREG\" -- LOCREG\n",
       u"SELECT XLOCREG, LOCREG_OLD, A.LOCREG FROM dbo.LOCREG WHERE N='LOCREG' AND M=\"LOCREG\" -- LOCREG\n"},
      // a doubled quote stays inside its literal; a block comment is skipped
      {u"SELECT 'it''s LOCREG' /* LOCREG2 */ FROM LOCREG2",
       u"SELECT 'it''s LOCREG' /* LOCREG2 */ FROM dbo.LOCREG2"},
      // an unclosed literal protects the rest of the text
      {u"SELECT 'LOCREG FROM LOCREG", u"SELECT 'LOCREG FROM LOCREG"},
  };
  // A replaced name takes the spelling of the table list and not that of the SQL: locreg2 becomes
  // dbo.LOCREG2 and LocReg.LOCID becomes dbo.LOCREG.LOCID.
  for (const Case& c : cases) EXPECT_EQ(SQ_AddOwnerToTables(u"dbo.", tables, c.sql), c.expected) << ToUtf8(c.sql);
}

TEST_F(QueryTablesTest, OwnerGoesBeforeTableNamesWithLettersBeyondASCII) {
  // One name begins with a non-ASCII letter and the other has one near its end. A scanner that
  // took only ASCII letters as part of a name would split both and never match the whole token.
  const std::vector<String> tables = {u"\u00C4NDERUNG", u"MESSUNG\u00D6L"};
  struct Case {
    const char16_t* sql;
    const char16_t* expected;
  } cases[] = {
      {u"SELECT * FROM \u00C4NDERUNG, MESSUNG\u00D6L WHERE \u00C4NDERUNG.INVID = MESSUNG\u00D6L.INVID",
       u"SELECT * FROM dbo.\u00C4NDERUNG, dbo.MESSUNG\u00D6L WHERE dbo.\u00C4NDERUNG.INVID = dbo.MESSUNG\u00D6L.INVID"},
      // a longer name holding the table's name is still another name
      {u"SELECT MESSUNG\u00D6LE, X\u00C4NDERUNG FROM \u00C4NDERUNG",
       u"SELECT MESSUNG\u00D6LE, X\u00C4NDERUNG FROM dbo.\u00C4NDERUNG"},
  };
  for (const Case& c : cases) EXPECT_EQ(SQ_AddOwnerToTables(u"dbo.", tables, c.sql), c.expected) << ToUtf8(c.sql);
}

TEST_F(QueryTablesTest, OwnerPrefixesThroughTheTableList) {
  auto tables = TS_Stavix::CreateRoot<TSClass_SQTables>();
  tables->AddTables({u"LOCREG", u"LOCREG2"});
  const String sql = u"SELECT * FROM LOCREG INNER JOIN LOCREG2 ON LOCREG.INVID=LOCREG2.INVID";
  // An empty owner is allowed and gives the SQL back unchanged, unlike the malformed owners below,
  // which throw.
  EXPECT_EQ(tables->AddDBOwnerNames(String(), sql), sql);
  // The dot belongs to the owner argument and isn't added by the call, which is why a bare dbo is
  // among the refused owners.
  EXPECT_EQ(tables->AddDBOwnerNames(u"own.", sql),
            u"SELECT * FROM own.LOCREG INNER JOIN own.LOCREG2 ON own.LOCREG.INVID=own.LOCREG2.INVID");
  // an owner that is no identifier never reaches the SQL
  for (const char16_t* owner : {u"x;DROP TABLE T;--.", u"dbo", u"a b."})
    EXPECT_THROW(tables->AddDBOwnerNames(owner, sql), EStavixError) << ToUtf8(owner);
}

TEST_F(QueryTablesTest, TableListLookups) {
  auto tables = TS_Stavix::CreateRoot<TSClass_SQTables>();
  EXPECT_EQ(tables->TablesSelectAll(), u"");
  tables->AddTables({u"STAVIX_LOC_LOCREG", u"STAVIX_MES_ABCVAL01", u"STAVIX_MES_G78TAB01X", u"STAVIX_MES_XYZDAT01"});
  // The list keeps the order of adding and joins the entries with commas and no spaces. With no
  // tables the result is an empty string, not a lone star.
  EXPECT_EQ(tables->TablesSelectAll(),
            u"STAVIX_LOC_LOCREG.*,STAVIX_MES_ABCVAL01.*,STAVIX_MES_G78TAB01X.*,STAVIX_MES_XYZDAT01.*");
  // Lookup ignores letter case but needs the full name, so LOCREG alone doesn't find
  // STAVIX_LOC_LOCREG.
  EXPECT_TRUE(tables->HasTable(u"stavix_loc_locreg"));
  EXPECT_FALSE(tables->HasTable(u"LOCREG"));
  struct Case {
    const char16_t* prefix;
    const char16_t* descriptor;
    const char16_t* expected;
  } cases[] = {
      {u"STAVIX", u"abc", u"STAVIX_MES_ABCVAL01"},
      {u"STAVIX", u"G78", u"STAVIX_MES_G78TAB01X"},
      {u"STAVIX", u"XYZ", u"STAVIX_MES_XYZDAT01"},
      {u"STAVIX", u"LOC", u""},
      {u"stavix", u"ABC", u""},  // the prefix is compared exactly
  };
  // The descriptor matches in any letter case, as abc finds STAVIX_MES_ABCVAL01, and the text
  // after it may vary, as the trailing X of the G78 table shows. LOC finds nothing although a LOC
  // table is listed, because that table has no MES part. A miss gives an empty string, not an
  // error.
  for (const Case& c : cases)
    EXPECT_EQ(tables->GetFullMESTableName(c.prefix, c.descriptor), c.expected) << ToUtf8(c.descriptor);
  // The display name is the table name itself, with a fixed text standing in when the name is
  // empty.
  EXPECT_EQ(tables->Table(0)->GetUserClassName(), u"STAVIX_LOC_LOCREG");
  EXPECT_EQ(tables->AddTable(String())->GetUserClassName(), u"not defined");
}

// ---------------------------------------------------------------- SQL commands

TEST_F(QueryTablesTest, FindCommandFallsBackToAllDatabases) {
  using PT = TSDO_ProviderType;
  // A new block already has its command list and its table list, so callers can fill both without
  // creating them.
  auto block = TS_Stavix::CreateRoot<TSClass_SQLExecute>();
  TSClass_SQLCommands* commands = block->GetSQLCommands();
  ASSERT_NE(commands, nullptr);
  ASSERT_NE(block->GetTableNames(), nullptr);
  EXPECT_EQ(commands->FindCommand(PT::ProviderType_Oracle), nullptr);
  // ProviderType_Unknown marks the command that serves every database without one of its own.
  // Until it is added, a lookup gives null.
  TSClass_SQLCommand* all = commands->AddCommand(PT::ProviderType_Unknown, u"UPDATE T SET A=1");
  EXPECT_EQ(commands->FindCommand(PT::ProviderType_Oracle), all);
  TSClass_SQLCommand* oracle = commands->AddCommand(PT::ProviderType_Oracle, u"UPDATE T SET A=2");
  // An exact match wins even though the general command was added first, so the order in the list
  // doesn't decide. SQLite still gets the general one.
  EXPECT_EQ(commands->FindCommand(PT::ProviderType_Oracle), oracle);
  EXPECT_EQ(commands->FindCommand(PT::ProviderType_SQLite), all);
  EXPECT_EQ(all->GetUserClassName(), u"All databases");
  EXPECT_EQ(oracle->GetUserClassName(), u"Oracle Server");
}

TEST_F(QueryTablesTest, SecondCommandForTheSameDatabaseIsInvalid) {
  using PT = TSDO_ProviderType;
  // Both commands must sit in the same list, since the clash exists only between siblings.
  auto commands = TS_Stavix::CreateRoot<TSClass_SQLCommands>();
  TSClass_SQLCommand* pg = commands->AddCommand(PT::ProviderType_PostGre, u"SELECT 1");
  TSClass_SQLCommand* lite = commands->AddCommand(PT::ProviderType_SQLite, u"SELECT 2");
  TTS_ValidInfo info;
  EXPECT_TRUE(lite->ClassIsValid(info));
  // The setter accepts the duplicate type without complaint; the clash is reported only when
  // ClassIsValid is called.
  lite->SetProviderType(PT::ProviderType_PostGre);
  EXPECT_FALSE(lite->ClassIsValid(info));
  EXPECT_EQ(info.ErrorMessage,
            u"There is already a SQL command defined for this database type. Please choose a different database type.");
  // The info points at the command that was asked, not at the earlier one holding the same type.
  EXPECT_EQ(info.InvalidClass, lite);
  (void)pg;
}

TEST_F(QueryTablesTest, ExecuteBlockRoundTrips) {
  auto block = TS_Stavix::CreateRoot<TSClass_SQLExecute>();
  block->SetDescription(u"Mark exported");
  // The flag is set to true so that the loaded value can be told from a plain false.
  block->SetIgnoreSQLError(true);
  block->GetTableNames()->AddTable(u"LOCREG");
  block->GetSQLCommands()->AddCommand(TSDO_ProviderType::ProviderType_SQLite, u"UPDATE LOCREG SET X=1");
  TMemoryStream s;
  block->SaveStavixClassToStream(s);
  // Saving leaves the position behind the written data, so loading needs the stream rewound first.
  s.SetPosition(0);
  auto loaded = TS_Stavix::CreateRoot<TSClass_SQLExecute>();
  loaded->LoadStavixClassFromStream(s);
  EXPECT_EQ(loaded->Description(), u"Mark exported");
  EXPECT_TRUE(loaded->IgnoreSQLError());
  EXPECT_TRUE(loaded->GetTableNames()->HasTable(u"LOCREG"));
  // Stops the test here on null, because the next check dereferences the result of the same
  // lookup.
  ASSERT_NE(loaded->GetSQLCommands()->FindCommand(TSDO_ProviderType::ProviderType_SQLite), nullptr);
  EXPECT_EQ(loaded->GetSQLCommands()->FindCommand(TSDO_ProviderType::ProviderType_SQLite)->SQL(),
            u"UPDATE LOCREG SET X=1");
}

// ---------------------------------------------------------------- query definitions

TEST_F(QueryTablesTest, QueryDefinitionKeepsItsQueryOnlyWhenOneWasSet) {
  auto defs = TS_Stavix::CreateRoot<TSClass_SQQueryDefs>();
  // The collection creates the object from the class info and returns a more general pointer. The
  // static_cast is right only as long as both name the same class.
  auto* bare = static_cast<TSClass_SQQueryDef*>(defs->AddClassToCollection(TSClass_SQQueryDef::StaticClassInfo()));
  bare->SetName(u"without");
  auto* full = static_cast<TSClass_SQQueryDef*>(defs->AddClassToCollection(TSClass_SQQueryDef::StaticClassInfo()));
  full->SetID(7);
  full->SetName(u"with");
  // A definition starts without a query, and reading it gives null instead of creating one on
  // demand.
  EXPECT_EQ(full->GetSQQuery(), nullptr);
  auto query = TS_Stavix::CreateRoot<TSClass_SQQuery>();
  query->SetQueryName(u"First");
  // The definition takes over the query, so the local variable must not be used after the move.
  full->SetSQQuery(std::move(query));
  auto second = TS_Stavix::CreateRoot<TSClass_SQQuery>();
  second->SetQueryName(u"Boreholes");
  // Setting a second query replaces the first. The count of one child after loading would be two
  // if the old query had stayed behind and been saved as well.
  full->SetSQQuery(std::move(second));

  TMemoryStream s;
  defs->SaveStavixClassToStream(s);
  s.SetPosition(0);
  auto loaded = TS_Stavix::CreateRoot<TSClass_SQQueryDefs>();
  loaded->LoadStavixClassFromStream(s);
  ASSERT_EQ(loaded->Count(), 2);
  // The missing query has to survive the round trip as null, not come back as an empty query
  // object.
  EXPECT_EQ(loaded->Definition(0)->GetSQQuery(), nullptr);
  EXPECT_EQ(loaded->Definition(1)->ID(), 7);
  ASSERT_NE(loaded->Definition(1)->GetSQQuery(), nullptr);
  EXPECT_EQ(loaded->Definition(1)->GetSQQuery()->QueryName(), u"Boreholes");
  EXPECT_EQ(loaded->Definition(1)->CountChildClasses(TSClass_SQQuery::StaticClassInfo()), 1);
}

// ---------------------------------------------------------------- table relations

TEST_F(QueryTablesTest, NewRelationAndLocationRegisterRelation) {
  auto relations = TS_Stavix::CreateRoot<TSClass_TableRelations>();
  EXPECT_EQ(relations->Relation_LOCREG(), nullptr);
  auto* r = static_cast<TSClass_TableRelation*>(
      relations->AddClassToCollection(TSClass_TableRelation::StaticClassInfo()));
  // These are the values of a relation made through the generic collection call, before any setter
  // runs: main level and empty keys.
  EXPECT_EQ(r->JoinLevel(), TJoinLevel::jl_Main);
  EXPECT_EQ(r->PK1(), u"");
  EXPECT_EQ(r->PK2(), u"");
  EXPECT_EQ(r->FK1(), u"");
  r->SetTableName(u"LOCREG");
  EXPECT_EQ(relations->Relation_LOCREG(), r);
  // The register is looked up by name as Prefix_LOC plus LOCREG at the time of the call. Changing
  // the prefix therefore loses the relation found a moment ago, and one named STAVIX_LOC_LOCREG is
  // found in its place.
  relations->Prefix_LOC = u"STAVIX_LOC_";
  EXPECT_EQ(relations->Relation_LOCREG(), nullptr);
  TSClass_TableRelation* prefixed = relations->AddRelation(u"STAVIX_LOC_LOCREG", TJoinLevel::jl_Main);
  EXPECT_EQ(relations->Relation_LOCREG(), prefixed);
}

TEST_F(QueryTablesTest, JoinLevelsBuildTheFromClause) {
  auto relations = TS_Stavix::CreateRoot<TSClass_TableRelations>();
  // With no relations the clause is empty and nothing is thrown.
  EXPECT_EQ(relations->BuildJoinedFrom(false), u"");
  relations->Prefix_LOC = u"P_LOC_";
  // The strings after the level are PK1, PK2 and FK1. The first two tie location tables to each
  // other, while FK1 is the key that a table offers to the next level.
  relations->AddRelation(u"P_LOC_LOCREG", TJoinLevel::jl_Main, u"PRJ_ID", u"LOCID", u"INVID");
  relations->AddRelation(u"P_LOC_BH", TJoinLevel::jl_Main, u"PRJ_ID", u"LOCID", u"INVID");
  relations->AddRelation(u"P_LOC_LAYERS", TJoinLevel::jl_Level1, u"PRJ_ID", u"LOCID", u"INVID");
  // The empty string holds the place of PK2, so that SMPID lands in FK1, where the level 3 table
  // looks for it.
  relations->AddRelation(u"P_MES_MESREG", TJoinLevel::jl_Level2, u"INVID", String(), u"SMPID");
  relations->AddRelation(u"P_MES_G78TAB01", TJoinLevel::jl_Level3, u"SMPID");
  // The first relation opens the clause. A further main table is left joined, so locations without
  // a row there are kept, while level 1 is inner joined. Both compare PRJ_ID and LOCID with the
  // register, not with the table just before them.
  const String common =
      u"P_LOC_LOCREG"
      u" LEFT JOIN P_LOC_BH ON P_LOC_LOCREG.PRJ_ID=P_LOC_BH.PRJ_ID AND P_LOC_LOCREG.LOCID=P_LOC_BH.LOCID"
      u" INNER JOIN P_LOC_LAYERS ON P_LOC_LOCREG.PRJ_ID=P_LOC_LAYERS.PRJ_ID AND P_LOC_LOCREG.LOCID=P_LOC_LAYERS.LOCID";
  // Level 3 joins on the previous table's FK1 against its own PK1, here SMPID on both sides. The
  // flag passed to BuildJoinedFrom affects only the level 2 join, so this tail is the same for
  // both values.
  const String tail = u" INNER JOIN P_MES_G78TAB01 ON P_MES_MESREG.SMPID=P_MES_G78TAB01.SMPID";
  // level 2 after the previous table, or after the location register when asked
  EXPECT_EQ(relations->BuildJoinedFrom(false),
            common + u" INNER JOIN P_MES_MESREG ON P_LOC_LAYERS.INVID=P_MES_MESREG.INVID" + tail);
  // the layers have no FK1: without the register in its place the key is missing
  relations->Relation(2)->SetFK1(String());
  // Level 2 needs FK1 of the table before it, now empty in P_LOC_LAYERS. Throwing avoids a join
  // condition with no column name on one side.
  EXPECT_THROW(relations->BuildJoinedFrom(false), EStavixError);
  EXPECT_EQ(relations->BuildJoinedFrom(true),
            common + u" INNER JOIN P_MES_MESREG ON P_LOC_LOCREG.INVID=P_MES_MESREG.INVID" + tail);
  // names that are no identifiers never reach the SQL
  relations->Relation(1)->SetTableName(u"P_LOC_BH; DROP TABLE X");
  // The setter takes the bad name as it is and the check comes while the clause is built. True is
  // passed because false would already throw for the missing FK1 and prove nothing about the name.
  EXPECT_THROW(relations->BuildJoinedFrom(true), EStavixError);
}

TEST_F(QueryTablesTest, RelationsRoundTrip) {
  auto relations = TS_Stavix::CreateRoot<TSClass_TableRelations>();
  // Level 3 differs from the main level that a new relation starts with, so a level lost in the
  // stream would show up after loading.
  TSClass_TableRelation* r = relations->AddRelation(u"LOCREG", TJoinLevel::jl_Level3, u"PRJ_ID", u"LOCID", u"INVID");
  r->SetFK2(u"X");
  TMemoryStream s;
  relations->SaveStavixClassToStream(s);
  s.SetPosition(0);
  auto loaded = TS_Stavix::CreateRoot<TSClass_TableRelations>();
  loaded->LoadStavixClassFromStream(s);
  // Guards the Relation(0) calls below, which need at least one loaded entry.
  ASSERT_EQ(loaded->Count(), 1);
  EXPECT_EQ(loaded->Relation(0)->JoinLevel(), TJoinLevel::jl_Level3);
  EXPECT_EQ(loaded->Relation(0)->FK1(), u"INVID");
  EXPECT_EQ(loaded->Relation(0)->FK2(), u"X");
}

}  // namespace
