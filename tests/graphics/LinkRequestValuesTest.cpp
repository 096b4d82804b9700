/*
 * Checks that the object ID, query and quick-view parameter classes register, name themselves,
 * build request text and survive a stream. The fixture loads the message tables and class tables
 * first, and every test creates its own root objects. The request tests pass a Translate function
 * that wraps each text in angle brackets, so the expected strings show exactly which parts were
 * translated and which were written as they are. LinkValuesTestSetting stands in for a setting
 * that holds quick-view parameters, because these take their display names from the object above
 * them.
 */
#include <gtest/gtest.h>

#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "graphics/TS_GraphicElementar.h"
#include "graphics/LinkRequestValues.h"
#include "graphics/TS_SLObjectID.h"
#include "graphics/TS_SLObjectIDs.h"
#include "graphics/TS_SLQLSettingParam.h"
#include "graphics/TS_SLQLSettingParams.h"
#include "graphics/TS_SLQueries.h"
#include "graphics/TS_SLQuery.h"
#include "graphics/TS_SLQueryParam.h"
#include "graphics/TS_SLQueryParams.h"
#include "model/ModelClasses.h"

namespace stavix {

// A quick-view setting whose quick-view class has two parameters.
class LinkValuesTestSetting : public TS_Stavix, public ISLQLSettingParamDescriptions {
  STAVIX_CLASS(LinkValuesTestSetting, TS_Stavix)
 public:
  void InitProperties() override {
    inherited::InitProperties();
    // The parameter list is created as child 3, and Params() fetches it by the same number. The
    // two must be changed together.
    InitStavixClass<TSClass_SLQLSettingParams>(3);
  }
  TSClass_SLQLSettingParams* Params() const { return GetChild<TSClass_SLQLSettingParams>(3); }
  // Positions count from 0. For 0 and 1 the fixed names come back. Anything else, negative values
  // included, falls back to message 5942, so a third parameter at position 2 shows "Not used".
  String QVParamDescription(int index) const override {
    static const char16_t* const kNames[] = {u"Depth from", u"Depth to"};
    return index >= 0 && index < 2 ? String(kNames[index]) : GetMessage(5942);
  }
};
STAVIX_IMPLEMENT_CLASS(LinkValuesTestSetting, TS_Stavix)

namespace {

class LinkRequestValuesTest : public ::testing::Test {
 protected:
  // The message tables come first because the expected names are fetched with GetMessage while the
  // tests run.
  void SetUp() override {
    EnsureMessageTablesLoaded();
    AddModelClasses();
    RegisterAllClassTables();
    AddLinkRequestValueClasses();
  }
  // Marks every value as translated, so that the tests see which texts went through.
  static String Translate(const String& text) { return u"<" + text + u">"; }
};

TEST_F(LinkRequestValuesTest, ClassesAreRegisteredUnderTheirIds) {
  const std::pair<uint16_t, const TS_ClassInfo*> rows[] = {
      {610, &TSClass_SLObjectID::StaticClassInfo()},       {611, &TSClass_SLObjectIDs::StaticClassInfo()},
      {494, &TSClass_SLQueryParam::StaticClassInfo()},     {495, &TSClass_SLQueryParams::StaticClassInfo()},
      {496, &TSClass_SLQuery::StaticClassInfo()},          {612, &TSClass_SLQueries::StaticClassInfo()},
      {522, &TSClass_SLQLSettingParam::StaticClassInfo()}, {523, &TSClass_SLQLSettingParams::StaticClassInfo()},
  };
  // The pointers are compared, not the contents: an id has to lead to the very class info object
  // that the class itself returns. The id is printed on failure, since the loop would otherwise
  // hide which row broke.
  for (const auto& [id, cls] : rows) EXPECT_EQ(GetStavixClass(id), cls) << id;
}

TEST_F(LinkRequestValuesTest, NamesShownImagesAndChangeMessage) {
  auto objectId = TS_Stavix::CreateRoot<TSClass_SLObjectID>();
  auto objectIds = TS_Stavix::CreateRoot<TSClass_SLObjectIDs>();
  auto param = TS_Stavix::CreateRoot<TSClass_SLQueryParam>();
  auto params = TS_Stavix::CreateRoot<TSClass_SLQueryParams>();
  auto query = TS_Stavix::CreateRoot<TSClass_SLQuery>();
  auto queries = TS_Stavix::CreateRoot<TSClass_SLQueries>();
  auto qlParam = TS_Stavix::CreateRoot<TSClass_SLQLSettingParam>();
  auto qlParams = TS_Stavix::CreateRoot<TSClass_SLQLSettingParams>();
  struct Row {
    TS_Stavix* object;
    String name;
    int32_t image;
  };
  // These names belong to fresh, empty objects. The quick-view parameter is a root here, with no
  // setting above it to ask for a description, so it too shows message 5942.
  const Row rows[] = {
      {objectId.get(), GetMessage(5899), 250}, {objectIds.get(), GetMessage(5886), 158},
      {param.get(), GetMessage(3469), 110},    {params.get(), GetMessage(5911), 132},
      {query.get(), GetMessage(2384), 90},     {queries.get(), GetMessage(2991), 260},
      {qlParam.get(), GetMessage(5942), 110},  {qlParams.get(), GetMessage(5924), 132},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(ToUtf8(r.object->ClassName()));
    EXPECT_EQ(r.object->GetUserClassName(), r.name);
    EXPECT_EQ(r.object->GetClassImageIndex(), r.image);
    EXPECT_EQ(r.object->GetClassChangeMsg(), 203);
  }
  // The rows above compare message with message and would still match if a number pointed to
  // another text. Spelling out two of the texts pins down what those numbers mean.
  EXPECT_EQ(GetMessage(3469), u"not defined");
  EXPECT_EQ(GetMessage(5942), u"Not used");

  // A defined parameter and a named query show their values.
  param->SetParam(u"B12");
  EXPECT_TRUE(param->IsDefined());
  EXPECT_EQ(param->GetUserClassName(), u"B12");
  query->SetQueryName(u"Wells");
  EXPECT_EQ(query->GetUserClassName(), u"Wells");
}

TEST_F(LinkRequestValuesTest, CollectionsTakeOnlyTheirItemClassAndMayBeEmpty) {
  auto objectIds = TS_Stavix::CreateRoot<TSClass_SLObjectIDs>();
  auto params = TS_Stavix::CreateRoot<TSClass_SLQueryParams>();
  auto queries = TS_Stavix::CreateRoot<TSClass_SLQueries>();
  auto qlParams = TS_Stavix::CreateRoot<TSClass_SLQLSettingParams>();
  const std::pair<TS_Stavix*, const TS_ClassInfo*> rows[] = {
      {objectIds.get(), &TSClass_SLObjectID::StaticClassInfo()},
      {params.get(), &TSClass_SLQueryParam::StaticClassInfo()},
      {queries.get(), &TSClass_SLQuery::StaticClassInfo()},
      {qlParams.get(), &TSClass_SLQLSettingParam::StaticClassInfo()},
  };
  for (const auto& [collection, item] : rows) {
    SCOPED_TRACE(ToUtf8(collection->ClassName()));
    // A new options object for each collection keeps values filled in by the previous one from
    // satisfying the checks.
    TCollectionOptions options;
    collection->GetCollectionClassInfo(options);
    EXPECT_EQ(options.CollectionClass, item);
    EXPECT_EQ(collection->CollectionClassType(), item);
    EXPECT_TRUE(options.CollectionFrameOption.count(TCollectionFrameOption::tcfb_allbuttons));
    EXPECT_EQ(options.HintRes, 3256);
    // A minimum of 0 is what lets a list be empty, and the count below confirms that a new list
    // starts that way.
    EXPECT_EQ(options.MinItemCount, 0);
    EXPECT_EQ(collection->Count(), 0);
  }
}

TEST_F(LinkRequestValuesTest, RequestTextOfObjectIdsAndQueries) {
  auto ids = TS_Stavix::CreateRoot<TSClass_SLObjectIDs>();
  ids->AddObjectID(u"DEMO010001");
  ids->AddObjectID(u"$OBJECTID$");

  auto queries = TS_Stavix::CreateRoot<TSClass_SLQueries>();
  // The second of three parameters is empty: 1 and 3 keep their numbers.
  TSClass_SLQuery* gaps = queries->AddQuery(u"Layers");
  // The number comes from the position in the list, not from a count of the parameters written.
  // "a", "" and "c" give ~Param1=<a>~Param3=<c>, so a receiver still finds "c" under number 3.
  gaps->QueryParams()->AddParam(u"a");
  gaps->QueryParams()->AddParam(u"");
  gaps->QueryParams()->AddParam(u"c");
  // Further parameters follow behind a "~".
  TSClass_SLQuery* extended = queries->AddQuery(u"Samples");
  // The extended text is passed to Translate as one piece and gets no ParamN= key, which is why
  // the expected text has ~<Fld1=DEPTH> with the equals sign inside the brackets.
  extended->SetExtendedParams(u"Fld1=DEPTH");
  // No parameters at all.
  queries->AddQuery(u"All");

  struct Case {
    const char* what;
    const TS_Stavix* values;
    const char16_t* expected;
  };
  const Case cases[] = {
      {"object ids", ids.get(), u"&ObjectID1=<DEMO010001>&ObjectID2=<$OBJECTID$>"},
      {"queries", queries.get(),
       u"&Query1=<Layers>~Param1=<a>~Param3=<c>&Query2=<Samples>~<Fld1=DEPTH>&Query3=<All>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starting with existing text proves that AppendRequestText adds to the string and does not
    // replace it.
    String request = u"LAYOUT=Probe";
    // The table holds base class pointers, so the cast picks the matching list class. One of the
    // two casts gives null for each row, and a single append runs.
    if (const auto* o = dynamic_cast<const TSClass_SLObjectIDs*>(c.values)) o->AppendRequestText(Translate, request);
    if (const auto* q = dynamic_cast<const TSClass_SLQueries*>(c.values)) q->AppendRequestText(Translate, request);
    EXPECT_EQ(request, String(u"LAYOUT=Probe") + c.expected);
  }

  // Empty lists write nothing.
  String request;
  TS_Stavix::CreateRoot<TSClass_SLObjectIDs>()->AppendRequestText(Translate, request);
  TS_Stavix::CreateRoot<TSClass_SLQueries>()->AppendRequestText(Translate, request);
  EXPECT_EQ(request, u"");
}

// Unlike the parameters of a query, an empty quick-view parameter is still written, as ~Param2=<>.
// Translate is called for it as well, since the brackets are there.
TEST_F(LinkRequestValuesTest, QuickViewParametersWriteEveryPositionAndShowTheSettingsDescription) {
  auto setting = TS_Stavix::CreateRoot<LinkValuesTestSetting>();
  TSClass_SLQLSettingParams* params = setting->Params();
  params->AddParam(u"2");
  params->AddParam(u"");
  params->AddParam(u"9");

  String request;
  params->AppendRequestText(Translate, request);
  EXPECT_EQ(request, u"~Param1=<2>~Param2=<>~Param3=<9>");

  // Inside the setting: its descriptions by position, "Not used" beyond its class's parameters.
  const String expected[] = {u"Depth from", u"Depth to", GetMessage(5942)};
  // Positions 0 and 1 get the names from LinkValuesTestSetting. Position 2 is outside its table
  // and gets the fallback message.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(params->Item(i)->GetUserClassName(), expected[i]) << i;
}

TEST_F(LinkRequestValuesTest, FrameInfoHandlerIsTheNearestElementAbove) {
  auto element = TS_Stavix::CreateRoot<TSClass_GraphicElementar>();
  auto queries = TS_Stavix::CreateRoot<TSClass_SLQueries>();
  // With no element above it, the list has no handler and answers null, so callers have to expect
  // that.
  EXPECT_EQ(queries->GetFrameInfoHandler(), nullptr);
  // The raw pointer is taken before release(), because afterwards the smart pointer no longer
  // leads to the list. From then on the element holds it as child 200.
  TSClass_SLQueries* held = queries.get();
  element->SetObject(200, queries.release());
  // The query and its parameter are added only after the list hangs in the element. The handler is
  // then looked up from three depths, and each must climb to the same element.
  TSClass_SLQuery* q = held->AddQuery(u"Layers");
  TSClass_SLQueryParam* p = q->QueryParams()->AddParam(u"x");
  EXPECT_EQ(held->GetFrameInfoHandler(), element.get());
  EXPECT_EQ(q->GetFrameInfoHandler(), element.get());
  EXPECT_EQ(p->GetFrameInfoHandler(), element.get());
}

TEST_F(LinkRequestValuesTest, QueriesReadBackEqual) {
  auto queries = TS_Stavix::CreateRoot<TSClass_SLQueries>();
  // The character outside ASCII checks that text is not narrowed on its way through the stream.
  TSClass_SLQuery* q = queries->AddQuery(u"Layers \u00e4");
  q->QueryParams()->AddParam(u"$PRJID$");
  q->QueryParams()->AddParam(u"");
  q->SetExtendedParams(u"Fld1=SOIL");
  queries->AddQuery(u"All");

  TStavixStream s;
  queries->SaveStavixClassToStream(s);
  // Writing leaves the position at the end of the data, so it must go back to 0 before loading.
  s.SetPosition(0);
  auto back = TS_Stavix::CreateRoot<TSClass_SLQueries>();
  back->LoadStavixClassFromStream(s);

  ASSERT_EQ(back->Count(), 2);
  String before, after;
  // Equal request text covers names, filled parameters, extended text and order in one comparison.
  // It can't show the empty second parameter, which the text leaves out, so the count and
  // IsDefined are checked separately below.
  queries->AppendRequestText(Translate, before);
  back->AppendRequestText(Translate, after);
  EXPECT_EQ(after, before);
  EXPECT_EQ(back->Item(0)->QueryParams()->Count(), 2);
  EXPECT_FALSE(back->Item(0)->QueryParams()->Item(1)->IsDefined());
}

}  // namespace
}  // namespace stavix
