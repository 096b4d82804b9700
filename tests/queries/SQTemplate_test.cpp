// Join templates and user SQL: the check of user SQL texts, the object
// placeholders bound as values, the restriction of a template for an
// object-manager node and the default template fields.
#include <gtest/gtest.h>

#include <vector>

#include "QueryTestSupport.h"
#include "core/Ext_Str.h"
#include "queries/SQObjectID.h"
#include "queries/TS_SQSingleQuery.h"
#include "queries/TS_SQTemplate.h"

using namespace stavix;

namespace {

// Every test gets its own fixture object, so both calls run again before each test in the same
// process and have to stand being repeated. They come before the tests create and stream single
// queries.
class SQTemplateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sqtest::PrepareQueries();
    AddQuerySingleQueryClasses();
  }
};

// The bound values of a statement in the order of its parameter markers.
std::vector<std::string> BoundValues(const TSDO_SQLCondition& c) {
  // The values go the way a statement sends them: AssignParams writes them to a record, and they
  // are read back as texts by parameter number. The numbers run without a gap from
  // kSDOConditionParamBase, so a condition with two markers is read at base + 0 and base + 1. A
  // number such as location 12 is therefore compared as "12".
  TSDO_DF_DataRecord record;
  c.AssignParams(record);
  std::vector<std::string> values;
  for (int k = 0; k < c.ParamCount(); ++k) values.push_back(ToUtf8(record.GetStringValue(kSDOConditionParamBase + k)));
  return values;
}

// The message id of the error the call raises, 0 when it raises none.
template <class F>
int ErrorId(F&& call) {
  // Only EStavixError gives an id. An exception outside that class leaves the function and fails
  // the test, so a case can't pass on the wrong kind of error.
  try {
    call();
  } catch (const EStavixError& e) {
    return e.SDError();
  }
  return 0;
}

// The first word decides, in any letter case, and it must stand at the very start: one leading
// blank or an empty text is refused. After that a ";" outside literals, quoted names and comments
// ends the statement. Only blanks or a comment may follow it, and they are cut off together with
// it: "SELECT 1; -- done" becomes "SELECT 1". In "SELECT 1;;" the second ";" already counts as a
// further statement.
TEST_F(SQTemplateTest, UserSQLMustBeOneSelectExecOrTransformStatement) {
  struct Case {
    const char16_t* sql;
    int error;
    const char* checked;  // the text after the check when it passes
  } cases[] = {
      {u"select * from T", 0, "select * from T"},
      {u"SELECT 1", 0, "SELECT 1"},
      {u"Exec MyProc", 0, "Exec MyProc"},
      {u"TRANSFORM Count(X) SELECT A FROM T PIVOT B", 0, "TRANSFORM Count(X) SELECT A FROM T PIVOT B"},
      {u"WITH A AS (SELECT 1) SELECT * FROM A", kSQMsgUserSQLNoSelect, ""},
      {u" SELECT 1", kSQMsgUserSQLNoSelect, ""},
      {u"", kSQMsgUserSQLNoSelect, ""},
      {u"DELETE FROM T", kSQMsgUserSQLNoSelect, ""},
      // one statement: a trailing ";" is dropped, a second statement refused
      {u"SELECT 1; ", 0, "SELECT 1"},
      {u"SELECT 1; DROP TABLE T", kSQMsgUserSQLManyStatements, ""},
      {u"SELECT 1;;", kSQMsgUserSQLManyStatements, ""},
      // a ";" inside a literal, quoted name or comment is no statement end
      {u"SELECT ';' FROM \"A;B\" -- ; x", 0, "SELECT ';' FROM \"A;B\" -- ; x"},
      {u"SELECT 1 /* ; */ FROM T", 0, "SELECT 1 /* ; */ FROM T"},
      {u"SELECT 1; -- done", 0, "SELECT 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.sql));
    String checked;
    // The result is assigned inside the lambda, so it stays empty when the check raises its error;
    // the text is compared only for the cases that expect none.
    EXPECT_EQ(ErrorId([&] { checked = SQ_GetCheckedUserSQL(c.sql); }), c.error);
    if (!c.error) {
      EXPECT_EQ(ToUtf8(checked), c.checked);
    }
  }
  // The table compares ids only; this line also fixes the wording that the user gets to read.
  EXPECT_EQ(ToUtf8(prjtest::ErrorText([] { SQ_GetCheckedUserSQL(u"UPDATE T SET A=1"); })),
            "The alternative SQL command does not begin with a SELECT-statement and will not be executed.");
}

// The ids have 16 characters: in "P000010012GW1001" the first six, "P00001", give $PRJID$, the
// next four, "0012", give $LOCID$ as the number 12, and the whole id gives $INVID$. A quoted
// placeholder loses its quotes with the replacement, since ':P16000' in quotes would be a plain
// text and no marker. For the same reason a placeholder that fills only part of a literal is
// refused.
TEST_F(SQTemplateTest, ObjectPlaceholdersAreBoundNeverPasted) {
  struct Case {
    const char* name;
    const char16_t* sql;
    const char16_t* objectID;
    int error;
    const char* text;
    // One entry for each marker from left to right. A placeholder used twice gets two markers,
    // :P16000 and :P16001, and its value appears twice here.
    std::vector<std::string> values;
  } cases[] = {
      {"a quoted placeholder becomes one marker", u"SELECT T.INVID FROM T WHERE T.INVID = '$INVID$'",
       u"P000010012GW1001", 0, "SELECT T.INVID FROM T WHERE T.INVID = :P16000", {"P000010012GW1001"}},
      {"every placeholder, any letter case", u"SELECT * FROM T WHERE T.PRJ_ID = '$prjid$' AND T.LOCID = $LocID$",
       u"P000010012GW1001", 0, "SELECT * FROM T WHERE T.PRJ_ID = :P16000 AND T.LOCID = :P16001", {"P00001", "12"}},
      {"a location number with letters is 0", u"SELECT * FROM T WHERE T.LOCID = $LOCID$", u"P00001AB12GW1001", 0,
       "SELECT * FROM T WHERE T.LOCID = :P16000", {"0"}},
      {"any inventory type", u"SELECT * FROM T WHERE A = '$INVID$' OR B = '$INVID$'", u"P000010003???000", 0,
       "SELECT * FROM T WHERE A = :P16000 OR B = :P16001", {"P000010003???000", "P000010003???000"}},
      {"comments, quoted names and other literals stay",
       u"SELECT \"$INVID$\", '$X$' FROM T -- $INVID$\n/* '$PRJID$' */", u"P000010012GW1001", 0,
       "SELECT \"$INVID$\", '$X$' FROM T -- $INVID$\n/* '$PRJID$' */", {}},
      {"no object: empty texts and 0", u"SELECT * FROM T WHERE P = '$PRJID$' AND L = $LOCID$", u"", 0,
       "SELECT * FROM T WHERE P = :P16000 AND L = :P16001", {"", "0"}},
      {"a project's own id: its project queries", u"SELECT * FROM T WHERE P = '$PRJID$' AND L = $LOCID$ AND I = '$INVID$'",
       u"P00001", 0, "SELECT * FROM T WHERE P = :P16000 AND L = :P16001 AND I = :P16002", {"P00001", "0", "P00001"}},
      {"a project id with a quote", u"SELECT '$PRJID$'", u"P0'001", kSQMsgInvalidObjectID, "", {}},
      {"inside a longer literal", u"SELECT * FROM T WHERE T.INVID LIKE '$PRJID$%'", u"P000010012GW1001",
       kSQMsgPlaceholderInLiteral, "", {}},
      {"15 characters", u"SELECT '$INVID$'", u"P000010012GW100", kSQMsgInvalidObjectID, "", {}},
      {"a quote in the id", u"SELECT '$INVID$'", u"P00001'012GW1001", kSQMsgInvalidObjectID, "", {}},
      {"a dollar in the id", u"SELECT '$INVID$'", u"P00001$INVID$001", kSQMsgInvalidObjectID, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TSDO_SQLCondition bound;
    EXPECT_EQ(ErrorId([&] { bound = SQ_ReplaceObjectPlaceholders(c.sql, c.objectID); }), c.error);
    // After an error there is no condition to compare; the expected text and values of these cases
    // are empty fillers.
    if (c.error) continue;
    // Text and values are compared apart: the id may turn up among the values but not in the SQL
    // text, where only markers take the place of the replaced placeholders.
    EXPECT_EQ(ToUtf8(bound.Render()), c.text);
    EXPECT_EQ(BoundValues(bound), c.values);
  }
}

// The node decides which fields restrict: database nodes none, project nodes field 1, location
// nodes fields 1 and 2, measuring point nodes field 3 alone, as the full id already contains
// project and location. The preview writes placeholder names as text and binds nothing. A location
// part with letters raises EConvertError here, while the replacement of $LOCID$ turns the same id
// into 0.
TEST_F(SQTemplateTest, NodeRestrictionBindsTheObjectOfTheNode) {
  using NT = TSQ_QueryParentNodeType;
  auto fields = TS_Stavix::CreateRoot<TSClass_SQTemplateWhereFields>();
  // The field numbers carry the meaning: 1 is compared with the project id, 2 with the location
  // number and 3 with the full id.
  fields->SetField(1, u"L.PRJ_ID");
  fields->SetField(2, u"L.LOCID");
  fields->SetField(3, u"M.INVID");
  struct Case {
    NT node;
    bool preview;
    const char* text;
    std::vector<std::string> values;
  } cases[] = {
      {NT::sqqn_Database, false, "", {}},
      {NT::sqqn_DatabaseQueries, true, "", {}},
      {NT::sqqn_Project, false, "(L.PRJ_ID = :P16000)", {"P00001"}},
      {NT::sqqn_ProjectQueries, true, "(L.PRJ_ID = '$PRJID')", {}},
      {NT::sqqn_Location, false, "(L.PRJ_ID = :P16000) AND (L.LOCID = :P16001)", {"P00001", "12"}},
      {NT::sqqn_Location, true, "(L.PRJ_ID = '$PRJID') AND (L.LOCID = $LOCID)", {}},
      {NT::sqqn_Mespoint, false, "(M.INVID = :P16000)", {"P000010012GW1001"}},
      {NT::sqqn_Mespoint, true, "(M.INVID = '$INVID')", {}},
  };
  for (const Case& c : cases) {
    // Node and preview flag share one trace number: a node with the value 3 shows as 30 without
    // and 31 with preview.
    SCOPED_TRACE(int(c.node) * 10 + c.preview);
    const TSDO_SQLCondition w = SQ_GetTemplateNodeWhere(fields.get(), c.node, u"P000010012GW1001", c.preview);
    EXPECT_EQ(ToUtf8(w.Render()), c.text);
    EXPECT_EQ(BoundValues(w), c.values);
  }
  // a location id without a number, an id that is no object id
  EXPECT_THROW(SQ_GetTemplateNodeWhere(fields.get(), NT::sqqn_Location, u"P00001AB12GW1001", false), EConvertError);
  // The project part "P00001" would be well formed by itself; the quote behind it makes the whole
  // id invalid, even for a node that needs only the project.
  EXPECT_EQ(ErrorId([&] { SQ_GetTemplateNodeWhere(fields.get(), NT::sqqn_Project, u"P00001'", false); }),
            kSQMsgInvalidObjectID);
  // no object: an empty project id finds no rows
  EXPECT_EQ(BoundValues(SQ_GetTemplateNodeWhere(fields.get(), NT::sqqn_Project, u"", false)),
            (std::vector<std::string>{""}));
}

// A restricting field left empty restricts nothing: a template that names
// only some of them (a simple location query names none) still gives SQL
// that runs, restricted by the fields it names.
TEST_F(SQTemplateTest, NodeRestrictionLeavesOutFieldsTheTemplateDoesNotName) {
  using NT = TSQ_QueryParentNodeType;
  struct Case {
    const char16_t* prj;
    const char16_t* loc;
    const char16_t* inv;
    NT node;
    const char* text;
  } cases[] = {
      {u"", u"", u"", NT::sqqn_ProjectQueries, ""},
      {u"", u"", u"", NT::sqqn_Location, ""},
      {u"", u"", u"", NT::sqqn_Mespoint, ""},
      {u"", u"L.LOCID", u"", NT::sqqn_Location, "(L.LOCID = :P16000)"},
      {u"L.PRJ_ID", u"", u"", NT::sqqn_Location, "(L.PRJ_ID = :P16000)"},
  };
  // A new field object for each case keeps a field named by an earlier case from restricting a
  // later one.
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.node));
    auto fields = TS_Stavix::CreateRoot<TSClass_SQTemplateWhereFields>();
    fields->SetField(1, c.prj);
    fields->SetField(2, c.loc);
    fields->SetField(3, c.inv);
    // Markers are numbered by what is really bound: without a project field the location gets
    // :P16000, with one it gets :P16001. No AND is left over beside a dropped field.
    EXPECT_EQ(ToUtf8(SQ_GetTemplateNodeWhere(fields.get(), c.node, u"P000010012GW1001", false).Render()), c.text);
  }
}

TEST_F(SQTemplateTest, DefaultsAndTemplateFieldsFromOneTable) {
  auto query = TS_Stavix::CreateRoot<TSClass_SQSingleQuery>();
  // All later checks read through this reference, so the setters have to fill this object and must
  // not replace it.
  TSClass_SQTemplateDef& def = *query->TemplateDef();
  EXPECT_EQ(ToUtf8(query->Name()), "Unnamed");
  EXPECT_EQ(query->QueryType(), TSQ_SingleQueryType::sqsqt_UserTemplate);
  EXPECT_TRUE(def.Distinct());
  EXPECT_FALSE(def.IgnoreReadErrors());
  EXPECT_EQ(ToUtf8(def.DestFields()->XField()), "XCOORD");
  EXPECT_EQ(ToUtf8(def.DestFields()->YField()), "YCOORD");
  // The preset coordinate names alone do not count as defined destination fields.
  EXPECT_FALSE(def.Dest_Fields_Defined());

  // The table name is put before each field name. Fields are numbered from 1 to 7, and numbers 3
  // and 6 both receive the id column LR.INVID.
  query->SetDefaultTemplateFieldsToTable(u"LR", TWhatFields::templateFields_Dest);
  const TSClass_SQTemplateDestFields& d = *def.DestFields();
  std::vector<std::string> dest;
  for (uint8_t i = 1; i <= 7; ++i) dest.push_back(ToUtf8(d.Field(i)));
  EXPECT_EQ(dest, (std::vector<std::string>{"LR.PRJ_ID", "LR.LOCID", "LR.INVID", "LR.XCOORD", "LR.YCOORD",
                                            "LR.INVID", "LR.EPSG"}));
  EXPECT_TRUE(def.Dest_PRJIDLOCID_Defined());
  EXPECT_TRUE(def.Dest_INVID_Defined());
  // The two sets are filled apart: the call for the destination fields must leave the restricting
  // fields empty until they are asked for by themselves.
  EXPECT_TRUE(def.WhereFields()->Field(1).empty());
  query->SetDefaultTemplateFieldsToTable(u"LR", TWhatFields::templateFields_Where);
  EXPECT_EQ(ToUtf8(def.WhereFields()->Field(1) + u" " + def.WhereFields()->Field(2) + u" " + def.WhereFields()->Field(3)),
            "LR.PRJ_ID LR.LOCID LR.INVID");

  // the stored form keeps the template and the user SQL
  query->SetQueryType(TSQ_SingleQueryType::sqsqt_UserSQL);
  query->SetUserSQLText(u"SELECT 1");
  def.Join()->SetJoinText(u"A INNER JOIN B ON A.X = B.X");
  // The default is true, so only a stored false can show that the value comes from the stream and
  // not from the new object.
  def.SetDistinct(false);
  TMemoryStream stream;
  query->SaveStavixClassToStream(stream);
  // After saving, the position stands at the end of the data; without going back to 0 the load
  // would find nothing to read.
  stream.SetPosition(0);
  auto loaded = TS_Stavix::CreateRoot<TSClass_SQSingleQuery>();
  loaded->LoadStavixClassFromStream(stream);
  EXPECT_EQ(loaded->QueryType(), TSQ_SingleQueryType::sqsqt_UserSQL);
  EXPECT_EQ(ToUtf8(loaded->UserSQLText()), "SELECT 1");
  EXPECT_EQ(ToUtf8(loaded->TemplateDef()->Join()->JoinText()), "A INNER JOIN B ON A.X = B.X");
  EXPECT_FALSE(loaded->TemplateDef()->Distinct());
  EXPECT_EQ(ToUtf8(loaded->TemplateDef()->DestFields()->Field(6)), "LR.INVID");
}

// The old id is replaced only as a complete literal with the same letter case. 'P00001' becomes
// 'P00009'; 'p00001' differs in case, and 'P000012' merely begins with the old id, so both stay.
TEST_F(SQTemplateTest, ProjectIdChangeRewritesOnlyQuotedIds) {
  auto query = TS_Stavix::CreateRoot<TSClass_SQSingleQuery>();
  query->SetUserSQLText(u"SELECT * FROM T WHERE T.PRJ_ID = 'P00001' OR T.X = 'p00001' OR T.Y = 'P000012'");
  query->ChangeQueryPrjID(u"P00001", u"P00009");
  EXPECT_EQ(ToUtf8(query->UserSQLText()),
            "SELECT * FROM T WHERE T.PRJ_ID = 'P00009' OR T.X = 'p00001' OR T.Y = 'P000012'");
}

}  // namespace
