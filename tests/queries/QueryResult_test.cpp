/*
 * Checks query results held in memory: how object identifiers are validated and taken apart, how
 * the object list and the project list are kept in step, how a stored group is changed through the
 * project store's hooks, and how a result becomes map markers. The tests open no database; for the
 * map, a fake page builder converts coordinates and a reader function supplies the register
 * entries. QueryResultTest creates a fresh result for each test, and QueryResultMapTest adds the
 * builder and the reader. The builder and the hooks outlive a test, so the code that sets them
 * also resets them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixStream.h"
#include "queries/TS_SQQuery.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/TS_ProjectParams.h"
#include "queries/SQObjectID.h"
#include "queries/SQResultMap.h"
#include "queries/TS_SQResult.h"
#include "service/RequestNotes.h"

using namespace stavix;

namespace {

class QueryResultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AddQueryTableAndResultClasses();
    result = TS_Stavix::CreateRoot<TSClass_SQResult>();
  }
  TSClass_SQResultObjects& Objects() { return *result->GetObjects(); }
  TSClass_ProjectParams* AddProject(TSClass_SQResult& r, const String& id, const String& db = u"Demo") {
    TSClass_ProjectParams* p = r.GetProjects()->AddProject();
    p->SetPrjID(id);
    p->SetPrjDatabaseName(db);
    return p;
  }
  std::vector<String> Ids() const {
    std::vector<String> ids;
    result->GetObjects()->GetObjectIDs(ids);
    return ids;
  }
  std::vector<String> ProjectIds() const {
    std::vector<String> ids;
    for (int i = 0; i < result->GetProjects()->Count(); ++i) ids.push_back(result->GetProjects()->Project(i)->PrjID());
    return ids;
  }
  StavixPtr<TSClass_SQResult> result;
};

// ---------------------------------------------------------------- object identifiers

TEST_F(QueryResultTest, ObjectIdValidator) {
  // An identifier has 16 characters: 6 for the project, 4 for the location number, 3 for the type
  // and 3 more. The refused entries with a quote, %, _ or blank have the right length, so it is
  // the character that fails them.
  struct Case {
    const char16_t* id;
    bool valid;
  } cases[] = {
      {u"DEMO010001BH0000", true},  {u"DEMO010001???000", true},  {u"DEMO010001GWM001", true},
      {u"DEMO010001BH000", false},  {u"DEMO010001BH00000", false}, {u"", false},
      {u"DEMO01000$BH0000", false}, {u"DEMO01'001BH0000", false},  {u"DEMO01\"001BH0000", false},
      {u"DEMO01%001BH0000", false}, {u"DEMO01_001BH0000", false},  {u"DEMO01\n001BH0000", false},
      {u"DEMO01 001BH0000", false}, {u"DEMO01\u00e4001BH0000", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SQ_IsValidObjectID(c.id), c.valid) << ToUtf8(c.id);
    if (!c.valid) {
      try {
        SQ_CheckObjectID(c.id);
        ADD_FAILURE() << ToUtf8(c.id);
      } catch (const EStavixError& e) {
        EXPECT_EQ(e.Message(), String(c.id) + u" is not a valid Object-ID.");
      }
    }
  }
  // ? marks one unknown character and becomes _, the SQL wildcard for exactly one character. An
  // identifier that contained _ itself would match more than one object, and the validator refuses
  // it.
  EXPECT_EQ(SQ_ObjectIDLikePattern(u"DEMO010001???000"), u"DEMO010001___000");
  EXPECT_EQ(SQ_ObjectIDLikePattern(u"DEMO010001BH0000"), u"DEMO010001BH0000");
  EXPECT_EQ(SQ_LocationObjectID(u"DEMO01", 7), u"DEMO010007???000");
}

TEST_F(QueryResultTest, MakeResultFromObjectId) {
  EXPECT_EQ(result->MakeResultFromObjectID(u"Demo", u"DEMO010001BH0000", true), TSQ_QueryResultType::sqqrt_loc);
  EXPECT_EQ(result->MakeResultFromObjectID(u"Demo", u"DEMO010001GWM001", false), TSQ_QueryResultType::sqqrt_mes);
  ASSERT_EQ(Objects().Count(), 2);
  EXPECT_EQ(Objects().Object(0)->ObjectType(), TSQResultObjectType::tmofot_location);
  EXPECT_EQ(Objects().Object(0)->VisName(), u"DEMO010001BH0000");
  EXPECT_EQ(Objects().Object(1)->ObjectType(), TSQResultObjectType::tmofot_mespoint);
  // the project of the first 6 characters once, with the database name
  ASSERT_EQ(ProjectIds(), std::vector<String>{u"DEMO01"});
  EXPECT_EQ(result->GetProjects()->Project(0)->PrjDatabaseName(), u"Demo");

  // The second and third have the full 16 characters, so their characters alone cause the refusal.
  // The first is one character short.
  for (const char16_t* bad : {u"DEMO010001BH000", u"DEMO010001$INVID", u"DEMO01'OR'1'='1'"}) {
    try {
      result->MakeResultFromObjectID(u"Demo", bad, false);
      ADD_FAILURE() << ToUtf8(bad);
    } catch (const EStavixError& e) {
      EXPECT_EQ(e.Message(), String(bad) + u" is not a valid Object-ID.");
    }
  }
  EXPECT_EQ(Objects().Count(), 2);  // what was added before stays

  // a list: the last identifier decides the kind; the result is rebuilt
  EXPECT_EQ(result->MakeResultFromObjectIDs(u"Demo", {u"DEMO020003GWM002", u"DEMO010002???000"}),
            TSQ_QueryResultType::sqqrt_loc);
  // The two objects from above are gone, since the list replaces what the result held. Projects
  // are listed in the order their first object appears, so DEMO02 comes first.
  EXPECT_EQ(Ids(), (std::vector<String>{u"DEMO020003GWM002", u"DEMO010002???000"}));
  EXPECT_EQ(ProjectIds(), (std::vector<String>{u"DEMO02", u"DEMO01"}));
  // With no last identifier there is no kind to report, so the returned optional has no value.
  EXPECT_FALSE(result->MakeResultFromObjectIDs(u"Demo", {}).has_value());
}

TEST_F(QueryResultTest, ObjectListByResultType) {
  Objects().AddLocationObject(u"DEMO01", 1, u"B1");
  Objects().AddMesPointObject(u"DEMO020120GWM003", u"G1");
  std::vector<String> locations, points;
  result->GetObjectList(TSQ_QueryResultType::sqqrt_loc, locations);
  result->GetObjectList(TSQ_QueryResultType::sqqrt_mes, points);
  EXPECT_EQ(locations, (std::vector<String>{u"DEMO01,1", u"DEMO02,120"}));
  EXPECT_EQ(points, (std::vector<String>{u"DEMO010001???000", u"DEMO020120GWM003"}));
  Objects().AddLocationObject(u"DEMO01AB12???000", u"bad");
  // AB12 is accepted when the object is added and fails only when the number is asked for.
  EXPECT_THROW(Objects().Object(2)->LocationID(), EConvertError);
}

// ---------------------------------------------------------------- result objects

TEST_F(QueryResultTest, DerivedPropertiesAndImages) {
  TSClass_SQResultObject* loc = Objects().AddLocationObject(u"DEMO01", 42, u"B 42");
  EXPECT_EQ(loc->ObjectIdent(), u"DEMO010042???000");
  EXPECT_EQ(loc->SVObjectID(), u"DEMO010042");
  EXPECT_EQ(loc->PRJID(), u"DEMO01");
  EXPECT_EQ(loc->LocationID(), 42);
  EXPECT_EQ(loc->INVTYPE(), u"???");
  EXPECT_FALSE(loc->FullLocationIDCalulated());
  TSClass_SQResultObject* point = Objects().AddMesPointObject(u"DEMO010042GWM001", u"G");
  EXPECT_TRUE(point->FullLocationIDCalulated());
  EXPECT_EQ(loc->GetClassImageIndex(), 97);
  EXPECT_EQ(point->GetClassImageIndex(), 98);
  struct Case {
    bool inv, adc;
    int32_t location, mespoint;
  } cases[] = {{true, true, 230, 243}, {false, true, 231, 244}, {true, false, 229, 242}, {false, false, 232, 245}};
  // Each pair of flags maps to its own image, and the measurement point's index is 13 above the
  // location's, such as 230 and 243.
  for (const Case& c : cases) {
    loc->HasINV = point->HasINV = c.inv;
    loc->HasADC = point->HasADC = c.adc;
    EXPECT_EQ(loc->SOMImageIndex(), c.location);
    EXPECT_EQ(point->SOMImageIndex(), c.mespoint);
  }
  // With both flags false the index was 232; the value 7 in this byte brings it to 0.
  loc->SetPVByte(1, 7);
  EXPECT_EQ(loc->SOMImageIndex(), 0);
}

TEST_F(QueryResultTest, FindAndFilterObjects) {
  // An empty list answers true to both questions, as no object speaks against it. Callers that
  // need a certain kind must check the count as well.
  EXPECT_TRUE(Objects().OnlyLocations());
  EXPECT_TRUE(Objects().OnlyMesPoints());
  Objects().AddLocationObject(u"DEMO01", 1, u"B1");
  EXPECT_TRUE(Objects().OnlyLocations());
  EXPECT_FALSE(Objects().OnlyMesPoints());
  Objects().AddMesPointObject(u"DEMO010001GWM001", u"G1");
  Objects().AddMesPointObject(u"DEMO010001PEG002", u"P2");
  EXPECT_FALSE(Objects().OnlyLocations());
  EXPECT_NE(Objects().FindLocationObject(u"DEMO01", 1), nullptr);
  EXPECT_EQ(Objects().FindLocationObject(u"DEMO01", 2), nullptr);
  EXPECT_EQ(Objects().FindMesPointObject(u"DEMO010001GWM001"), Objects().Object(1));
  // Lookups by identifier and project are exact about letter case, while the type filter gwm
  // further down is not.
  EXPECT_EQ(Objects().FindMesPointObject(u"demo010001GWM001"), nullptr);
  EXPECT_TRUE(Objects().UseThisProject(u"DEMO01"));
  EXPECT_FALSE(Objects().UseThisProject(u"demo01"));

  std::vector<String> ids, names;
  Objects().GetObjectIDs(ids, &names, u"gwm");
  EXPECT_EQ(ids, std::vector<String>{u"DEMO010001GWM001"});
  EXPECT_EQ(names, std::vector<String>{u"DEMO010001GWM001\tG1"});
  std::vector<String> types{u"PEG"};
  Objects().GetObjectINVTypes(types);
  EXPECT_EQ(types, (std::vector<String>{u"PEG", u"???", u"GWM"}));

  // The marks must be reset before a selection, since objects without one are removed and a stale
  // mark would keep an object. Removal resets the mark of a kept object too, as the last check
  // shows.
  Objects().ResetKeepSequence();
  Objects().Object(0)->KeepSequence = true;
  Objects().Object(2)->KeepSequence = true;
  Objects().RemoveUnkeepedSequenceObjects();
  EXPECT_EQ(Ids(), (std::vector<String>{u"DEMO010001???000", u"DEMO010001PEG002"}));
  EXPECT_FALSE(Objects().Object(0)->KeepSequence);
}

TEST_F(QueryResultTest, AddFromAnotherResultSkipsDuplicatesAndUnknownProjects) {
  auto source = TS_Stavix::CreateRoot<TSClass_SQResult>();
  AddProject(*source, u"DEMO01");
  TSClass_SQResultObject* loc = source->GetObjects()->AddLocationObject(u"DEMO010001BH0000", u"B1");
  loc->HasINV = true;
  TSClass_SQResultObject* point = source->GetObjects()->AddMesPointObject(u"DEMO010001GWM001", u"G1");
  TSClass_SQResultObject* stray = source->GetObjects()->AddLocationObject(u"OTHER1", 5, u"X");

  TSClass_SQResultObject* copy = result->AddSQResultObject(*source, *loc);
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->HasINV);
  EXPECT_EQ(result->AddSQResultObject(*source, *loc), nullptr);
  // the same location under its not yet known inventory type counts as present
  auto other = TS_Stavix::CreateRoot<TSClass_SQResult>();
  AddProject(*other, u"demo01");
  TSClass_SQResultObject* same = other->GetObjects()->AddLocationObject(u"DEMO01", 1, u"B1");
  EXPECT_EQ(result->AddSQResultObject(*other, *same), nullptr);
  EXPECT_NE(result->AddSQResultObject(*source, *point), nullptr);
  EXPECT_EQ(result->AddSQResultObject(*source, *point), nullptr);
  // The source has no project entry for OTHER1, so there is none to bring along, and the object is
  // not taken over.
  EXPECT_EQ(result->AddSQResultObject(*source, *stray), nullptr);
  EXPECT_EQ(Objects().Count(), 2);
  EXPECT_EQ(ProjectIds(), std::vector<String>{u"DEMO01"});
  // demo01 finds the entry DEMO01 at index 0, so no second entry is added. Project entries are
  // compared without regard to case here, unlike in UseThisProject.
  EXPECT_EQ(result->CheckAddProject(*other->GetProjects()->Project(0)), 0);
}

TEST_F(QueryResultTest, DeleteObjectsOfAProjectAndItsEntry) {
  AddProject(*result, u"DEMO01");
  AddProject(*result, u"DEMO02");
  Objects().AddLocationObject(u"DEMO01", 1, u"B1");
  Objects().AddMesPointObject(u"DEMO010001GWM001", u"G1");
  Objects().AddLocationObject(u"DEMO01", 2, u"B2");
  Objects().AddLocationObject(u"DEMO02", 1, u"C1");
  EXPECT_FALSE(result->DeleteResultObj(u"DEMO01", 3));
  // Deleting a location takes its measurement points with it. DEMO01 keeps its entry because
  // location 2 is still there.
  EXPECT_TRUE(result->DeleteResultObj(u"DEMO01", 1));  // the location and its measurement point
  EXPECT_EQ(Ids(), (std::vector<String>{u"DEMO010002???000", u"DEMO020001???000"}));
  EXPECT_EQ(ProjectIds(), (std::vector<String>{u"DEMO01", u"DEMO02"}));
  // -1 selects the whole project: the remaining location goes, and the project's entry with it.
  EXPECT_TRUE(result->DeleteResultObj(u"DEMO01", -1));
  EXPECT_EQ(Ids(), std::vector<String>{u"DEMO020001???000"});
  EXPECT_EQ(ProjectIds(), std::vector<String>{u"DEMO02"});
}

// ---------------------------------------------------------------- stored groups

TEST_F(QueryResultTest, GroupResultRoundTripsAndTheProjectStoreHooksChangeIt) {
  RegisterQueryResultServices();
  auto group = TS_Stavix::CreateRoot<TSClass_SQQuery>();
  group->SetQueryExecuteType(TSQ_QueryExecuteType::sqqet_group);
  auto content = TS_Stavix::CreateRoot<TSClass_SQResult>();
  AddProject(*content, u"DEMO01", u"Old");
  content->GetObjects()->AddLocationObject(u"DEMO01", 1, u"B1");
  content->GetObjects()->AddMesPointObject(u"DEMO010002GWM001", u"G1");
  // The query takes ownership, hence release(). Slot 7 is where the loaded query is asked for the
  // stored result below.
  group->SetObject(7, content.release());

  TMemoryStream s;
  group->SaveStavixClassToStream(s);
  s.SetPosition(0);
  auto loaded = TS_Stavix::CreateRoot<TSClass_SQQuery>();
  loaded->LoadStavixClassFromStream(s);
  auto* stored = loaded->GetChild<TSClass_SQResult>(7);
  ASSERT_NE(stored, nullptr);
  ASSERT_EQ(stored->GetObjects()->Count(), 2);
  EXPECT_EQ(stored->GetObjects()->Object(1)->VisName(), u"G1");

  const auto& hooks = TPJO_Database::PRJDEF_QueryServices();
  auto params = TS_Stavix::CreateRoot<TSClass_ProjectParams>();
  params->SetPrjID(u"NEW001");
  params->SetPrjDatabaseName(u"Copy");
  ASSERT_TRUE(hooks.ChangeGroupProjectParams);
  hooks.ChangeGroupProjectParams(*loaded, *params);
  std::vector<String> ids;
  stored->GetObjects()->GetObjectIDs(ids);
  EXPECT_EQ(ids, (std::vector<String>{u"NEW0010001???000", u"NEW0010002GWM001"}));
  EXPECT_EQ(stored->GetProjects()->Project(0)->PrjID(), u"NEW001");
  EXPECT_EQ(stored->GetProjects()->Project(0)->PrjDatabaseName(), u"Copy");

  ASSERT_TRUE(hooks.DeleteResultObj);
  EXPECT_FALSE(hooks.DeleteResultObj(*loaded, u"NEW001", 5));
  EXPECT_TRUE(hooks.DeleteResultObj(*loaded, u"NEW001", 2));
  EXPECT_EQ(stored->GetObjects()->Count(), 1);
  // a query without a stored result is left alone
  auto plain = TS_Stavix::CreateRoot<TSClass_SQQuery>();
  hooks.ChangeGroupProjectParams(*plain, *params);
  EXPECT_FALSE(hooks.DeleteResultObj(*plain, u"NEW001", -1));
  // The hooks belong to the class, not to this test's objects, and would stay set for the tests
  // that follow.
  TPJO_Database::PRJDEF_QueryServices().ChangeGroupProjectParams = nullptr;
  TPJO_Database::PRJDEF_QueryServices().DeleteResultObj = nullptr;
}

// ---------------------------------------------------------------- web map

class FakeMapBuilder : public TSQ_MapPageBuilder {
 public:
  int32_t GetEPSGCode() const override { return epsg; }
  String PrepareGoogleMapHTML(bool& showMessageOnly, std::vector<String>& tempFiles) const override {
    showMessageOnly = message;
    tempFiles = {u"/tmp/map.js"};
    // The placeholder sits between [ and ], so the inserted entries form an array in the script.
    // In message mode the text has no placeholder at all.
    return message ? String(u"no map") : String(u"<script>var m=[$%locationfragment$];</script>");
  }
  uint8_t GetMaxConfiguredCount() const override { return maximum; }
  // a system it knows divides by 1000; 99999 cannot be converted
  bool CoordToGeoCS(int32_t code, double& y, double& x) const override {
    // Recorded before the check for 99999, so failed conversions show up in the list too. The list
    // is mutable because the method is const.
    converted.push_back(code);
    if (code == 99999) return false;
    y /= 1000;
    x /= 1000;
    return true;
  }
  mutable std::vector<int32_t> converted;
  int32_t epsg = 31467;
  uint8_t maximum = 255;
  bool message = false;
};

class QueryResultMapTest : public QueryResultTest {
 protected:
  void SetUp() override {
    QueryResultTest::SetUp();
    builder = std::make_shared<FakeMapBuilder>();
    SQ_SetMapPageBuilder(builder);
    // Supplies the register entries without a project store. X is 1000 times the location id and Y
    // is 500, so after the builder's division location 7 shows as 0.5,7. The lambda looks at
    // unreadable and epsgOf when it is called, so tests can fill them after SetUp.
    reader = [this](const TSClass_SQResultObject& o, TSQ_MapLocation& l) {
      if (unreadable.count(o.ObjectIdent())) return false;
      l.InvID = o.PRJID() + Ext_Str::IntToStrZeroPad(o.LocationID(), 4) + u"BH0000";
      l.X = 1000.0 * o.LocationID();
      l.Y = 500;
      if (auto it = epsgOf.find(o.LocationID()); it != epsgOf.end()) l.EPSG = it->second;
      return true;
    };
  }
  void TearDown() override { SQ_SetMapPageBuilder(nullptr); }
  // The marker entries between "[" and the closing "];".
  static String Markers(const String& html) {
    // The + 3 steps over m=[. rfind takes the last "];" because a name may contain one, as in the
    // escaping test.
    const size_t start = html.find(u"m=[") + 3;
    return html.substr(start, html.rfind(u"];") - start);
  }
  std::shared_ptr<FakeMapBuilder> builder;
  std::set<String> unreadable;
  std::map<int32_t, int32_t> epsgOf;  // the register's EPSG by location id (none: 0)
  TSQ_MapLocationReader reader;
};

TEST_F(QueryResultMapTest, AtMostTheConfiguredNumberOfMarkersTheLastWithoutComma) {
  for (int i = 1; i <= 300; ++i) Objects().AddLocationObject(u"DEMO01", i, u"B" + IntToStr(i));
  bool messageOnly = false;
  std::vector<String> temp{u"old"};
  const String html = SQ_GetResultMapHtml(*result, u"All", reader, messageOnly, temp);
  EXPECT_FALSE(messageOnly);
  EXPECT_EQ(temp, std::vector<String>{u"/tmp/map.js"});
  const String markers = Markers(html);
  EXPECT_EQ(std::count(markers.begin(), markers.end(), u'['), 255);
  EXPECT_EQ(markers.substr(0, 32), u"['B1',0.5,1,'DEMO010001BH0000'],");
  EXPECT_EQ(markers.substr(markers.size() - 35), u"['B255',0.5,255,'DEMO010255BH0000']");
  // prepared objects carry the register's full identifier; the rest are untouched
  EXPECT_EQ(Objects().Object(254)->ObjectIdent(), u"DEMO010255BH0000");
  EXPECT_EQ(Objects().Object(255)->ObjectIdent(), u"DEMO010256???000");
}

TEST_F(QueryResultMapTest, UnreadableLastObjectLeavesTheCommaBefore) {
  Objects().AddLocationObject(u"DEMO01", 1, u"B1");
  Objects().AddLocationObject(u"DEMO01", 2, u"B2");
  // The comma after B1 depends on its position in the list, not on B2 being readable; a script
  // array accepts a trailing comma.
  unreadable.insert(u"DEMO010002???000");
  bool messageOnly = false;
  std::vector<String> temp;
  EXPECT_EQ(Markers(SQ_GetResultMapHtml(*result, u"Q", reader, messageOnly, temp)),
            u"['B1',0.5,1,'DEMO010001BH0000'],");
}

// Each location is converted from the system its register names; the
// page's own code serves only locations without one. A location with no
// system, or one that cannot be converted, is left off with a note for the
// service's log, never shown with its grid metres as degrees.
TEST_F(QueryResultMapTest, EachLocationIsConvertedFromItsOwnSystem) {
  for (int i = 1; i <= 4; ++i) Objects().AddLocationObject(u"DEMO01", i, u"B" + IntToStr(i));
  // Location 2 has no entry, so the reader leaves its EPSG at the default. It is noted as missing
  // under page code -1 and converted from 4326 in the second case. Location 3 names a system that
  // cannot be converted and is left off in both.
  epsgOf = {{1, 31467}, {3, 99999}, {4, 25832}};
  const struct {
    const char* Name;
    int32_t PageCode;
    const char16_t* Markers;
    std::vector<int32_t> Converted;
    size_t Notes;
  } cases[] = {
      {"each its own", -1, u"['B1',0.5,1,'DEMO010001BH0000'],['B4',0.5,4,'DEMO010004BH0000']", {31467, 99999, 25832}, 2},
      {"the page's for one without", 4326, u"['B1',0.5,1,'DEMO010001BH0000'],['B2',0.5,2,'DEMO010002BH0000'],"
                                            u"['B4',0.5,4,'DEMO010004BH0000']",
       {31467, 4326, 99999, 25832}, 1},
  };
  // The first case completes the identifiers of the objects it prepares. The second still gets the
  // same entries, as the reader builds them from the project and the location number alone.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    builder->epsg = c.PageCode;
    builder->converted.clear();
    // A new collector for each case, created before the call whose notes it gathers, so the counts
    // do not add up across cases.
    TRequestNotes notes;
    bool messageOnly = false;
    std::vector<String> temp;
    EXPECT_EQ(Markers(SQ_GetResultMapHtml(*result, u"Q", reader, messageOnly, temp)), c.Markers);
    EXPECT_EQ(builder->converted, c.Converted);
    const std::vector<TRequestNotes::TNote> noted = notes.Notes();
    ASSERT_EQ(noted.size(), c.Notes);
    EXPECT_EQ(noted.back().Text,
              u"The location DEMO010003BH0000 is left off the map page: its coordinates cannot be converted from "
              u"the coordinate system EPSG 99999.");
    if (c.Notes == 2) {
      EXPECT_EQ(noted[0].Text, u"The location DEMO010002BH0000 is left off the map page: its register entry names "
                               u"no coordinate system (EPSG).");
    }
  }
}

TEST_F(QueryResultMapTest, NamesAndIdsAreEscapedForScriptStrings) {
  Objects().AddLocationObject(u"DEMO01", 1, u"B1'];alert(1);//</script>\\\n");
  bool messageOnly = false;
  std::vector<String> temp;
  EXPECT_EQ(Markers(SQ_GetResultMapHtml(*result, u"Q", reader, messageOnly, temp)),
            u"['B1\\'];alert(1);//\\u003C/script\\u003E\\\\\\n',0.5,1,'DEMO010001BH0000']");
}

TEST_F(QueryResultMapTest, MessagesAndMissingBuilder) {
  bool messageOnly = false;
  std::vector<String> temp;
  // Without objects the builder's page is not used; the flag tells the caller that the text is
  // only a message.
  EXPECT_EQ(SQ_GetResultMapHtml(*result, u"Q", reader, messageOnly, temp),
            u"The query used as data source has no results.");
  EXPECT_TRUE(messageOnly);
  Objects().AddLocationObject(u"DEMO01", 1, u"B1");
  messageOnly = false;
  builder->message = true;
  EXPECT_EQ(SQ_GetResultMapHtml(*result, u"Q", reader, messageOnly, temp), u"no map");
  EXPECT_TRUE(messageOnly);
  messageOnly = false;
  builder->message = false;
  builder->epsg = 0;
  EXPECT_EQ(SQ_GetResultMapHtml(*result, u"Q", reader, messageOnly, temp), u"");
  builder->epsg = 31467;
  EXPECT_EQ(SQ_GetSingleObjectHTMLForGoogleMap(*Objects().Object(0), messageOnly, reader),
            u"<script>var m=[['B1',0.5,1,'DEMO010001BH0000']];</script>");
  // Without a builder both calls answer quietly, with an empty text or false, rather than raising.
  SQ_SetMapPageBuilder(nullptr);
  EXPECT_EQ(SQ_GetResultMapHtml(*result, u"Q", reader, messageOnly, temp), u"");
  EXPECT_FALSE(SQ_PrepareForGoogleMap(*Objects().Object(0), 31467, reader));
}

}  // namespace
