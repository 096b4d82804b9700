// Section scenes: types and their template defaults, the default scenes,
// free ids, scenes added to and removed from a section, and the scene list
// file "Stavix20-SSCENE" in its stored versions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MapsTestSupport.h"
#include "boreholelogs/TS_DrawGWater.h"
#include "boreholelogs/TS_LogSettings.h"
#include "boreholelogs/TS_SampleSettings.h"
#include "boreholelogs/TS_WellSettings.h"
#include "charts/TS_DataSeq.h"
#include "core/EStavixError.h"
#include "core/StavixStream.h"
#include "core/TS_IDList.h"
#include "graphics/TS_DrawText.h"
#include "graphics/TS_Font.h"
#include "graphics/TS_GraphicSign.h"
#include "graphics/TS_GraphicSymbol.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_SignOutLine.h"
#include "graphics/TS_TranslationTypes.h"
#include "maps/TS_SectionObjects.h"
#include "maps/TS_SectionScenes.h"
#include "core/TSE_ViewHandlers.h"
#include "maps/TS_SectionParams.h"

using namespace stavix;
using namespace stavix::mapstest;

namespace {

constexpr uint16_t kSectionClassId = 223;
constexpr uint16_t kSceneListClassId = 222;
constexpr uint16_t kSceneClassId = 221;
constexpr uint16_t kOldStreamClassId = 3101;

class SectionScenes : public ::testing::Test {
 protected:
  void SetUp() override { EnsureMapClasses(); }
};

// AddScene picks an id by itself; SetID then replaces it with the wanted one, in the order given.
// The value is cut to 8 bits, so the ids passed in must lie between 0 and 255.
StavixPtr<TSClass_SectionScenes> ListWithIds(const std::vector<int>& ids) {
  auto list = TS_Stavix::CreateRoot<TSClass_SectionScenes>();
  for (int id : ids) list->AddScene(u"s", SLOT_EDinCol)->SetID(uint8_t(id));
  return list;
}

// The free id is the smallest one from 1 to 50 that no scene holds, whatever the order of the
// list: with 4, 2, 1 it is 3, and with 2, 3 it is 1. A full list answers -1.
TEST_F(SectionScenes, GetFreeSceneID) {
  std::vector<int> all;
  for (int i = 1; i <= 50; ++i) all.push_back(i);
  std::vector<int> allButLast(all.begin(), all.end() - 1);
  struct Case {
    const char* name;
    std::vector<int> ids;
    int32_t free;
  } cases[] = {{"empty", {}, 1},      {"1 2 4", {1, 2, 4}, 3}, {"4 2 1", {4, 2, 1}, 3},
               {"gap at 1", {2, 3}, 1}, {"all 50", all, -1},    {"all but 50", allButLast, 50}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ListWithIds(c.ids)->GetFreeSceneID(), c.free);
  }
  // A scene added to a full list keeps id 0: no two scenes share an id.
  auto full = ListWithIds(all);
  // GetFreeSceneID answers -1 here. Cast to the 8-bit id that would be 255, so the full list is a
  // case of its own for AddScene; the scene is still created and returned.
  EXPECT_EQ(full->AddScene(u"51", SLOT_ESCText)->ID(), 0);
}

// On an empty list the four scenes are added in a fixed order and take the ids 1 to 4, so the
// scene at index i has id i + 1. A new default scene put in between would shift the ids of those
// after it.
TEST_F(SectionScenes, DefaultScenes) {
  auto list = TS_Stavix::CreateRoot<TSClass_SectionScenes>();
  list->CheckDefaultScenes();
  ASSERT_EQ(list->SceneCount(), 4);
  struct Expect {
    const char16_t* name;
    TSL_OType type;
    int16_t offsetX, offsetY;
    TSectionSceneObjectsType objects;
  } expect[] = {{u"Borehole log", SLOT_EDinCol, 0, 0, ssot_user},
                {u"Borehole name", SLOT_ESCText, 0, -50, ssot_user},
                {u"Depth scale left", SLOT_EMSkala, -400, 0, ssot_left},
                {u"Depth scale right", SLOT_EMSkala, 200, 0, ssot_right}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const TSClass_SectionScene* s = list->Scene(i);
    EXPECT_EQ(s->ID(), i + 1);
    EXPECT_EQ(s->SceneName(), expect[i].name);
    EXPECT_EQ(s->SceneObjectType(), expect[i].type);
    EXPECT_EQ(s->OffsetX(), expect[i].offsetX);
    EXPECT_EQ(s->OffsetY(), expect[i].offsetY);
    EXPECT_EQ(s->SceneObjectsType(), expect[i].objects);
    EXPECT_EQ(s->SceneElementNameIdent(), FromUtf8(std::to_string(i + 1)));
    EXPECT_EQ(s->SceneObject()->SortID, 1);
  }
  // Looks up by id, not by index: id 3 stands at index 2. An id that no scene holds gives null, so
  // callers have to test the result.
  EXPECT_EQ(list->FindSceneByID(3), list->Scene(2));
  EXPECT_EQ(list->FindSceneByID(5), nullptr);
  // A list with any scene gets none.
  auto one = ListWithIds({7});
  one->CheckDefaultScenes();
  EXPECT_EQ(one->SceneCount(), 1);
  // The 3D view keeps only the log and the name.
  list->CheckDefaultScenesView3D();
  // The same list held four scenes before, so the call also cuts down a filled list: the two depth
  // scales go and the other two keep their order.
  ASSERT_EQ(list->SceneCount(), 2);
  EXPECT_EQ(list->Scene(0)->SceneObjectType(), SLOT_EDinCol);
  EXPECT_EQ(list->Scene(1)->SceneObjectType(), SLOT_ESCText);
}

TEST_F(SectionScenes, TheListOffersOnePreparedSceneOfEveryKind) {
  auto list = TS_Stavix::CreateRoot<TSClass_SectionScenes>();
  std::vector<StavixPtr<TSClass_SectionScene>> offered;
  // The caption comes back as the return value and the scenes through the vector. They belong to
  // the caller's smart pointers and not to the list, which is why their id stays 0.
  EXPECT_EQ(list->ListViewUI_SelectNewClass(offered), GetMessage(1084));
  const auto& kinds = TSClass_SectionScenes::NewSceneKinds();
  ASSERT_EQ(offered.size(), kinds.size());
  for (size_t i = 0; i < kinds.size(); ++i) {
    SCOPED_TRACE(kinds[i].NameMsg);
    EXPECT_EQ(offered[i]->ID(), 0);
    EXPECT_EQ(offered[i]->SceneName(), GetMessage(kinds[i].NameMsg));
    EXPECT_EQ(offered[i]->SceneObjectType(), kinds[i].Type);
  }
  EXPECT_EQ(list->SceneCount(), 0);  // offering adds nothing
}

TEST_F(SectionScenes, EveryNewSceneKindHasItsTypeAndDefaults) {
  const auto& kinds = TSClass_SectionScenes::NewSceneKinds();
  ASSERT_EQ(kinds.size(), 14u);
  for (const TSectionSceneKind& k : kinds) {
    SCOPED_TRACE(k.NameMsg);
    auto scene = TSClass_SectionScenes::CreateNewScene(k);
    EXPECT_EQ(scene->ID(), 0);
    EXPECT_EQ(scene->SceneName(), GetMessage(k.NameMsg));
    EXPECT_EQ(scene->SceneObjectType(), k.Type);
  }
  // Without PrepareScene the type is SLOT_Null, while the sizes, the position and the node for the
  // chosen objects are already there. UserWide starts at -1 although DefaultUserWide is 400.
  auto blank = TS_Stavix::CreateRoot<TSClass_SectionScene>();
  EXPECT_EQ(blank->SceneObjectType(), SLOT_Null);
  EXPECT_EQ(blank->UserWide(), -1);
  EXPECT_EQ(blank->UserHeight(), 400);
  EXPECT_TRUE(blank->Visible());
  EXPECT_EQ(blank->SectionSceneYPosition(), ssyp_bottom);
  EXPECT_EQ(blank->DefaultUserWide, 400);
  ASSERT_NE(blank->SectionSceneObjects(), nullptr);
  EXPECT_EQ(blank->GetClassImageIndex(), 1);
  // A type without a template raises no error: the call returns and SceneObject() stays null, so
  // code that goes on to the template has to check for that.
  blank->PrepareScene(SLOT_ERectangle);  // no template for this type
  EXPECT_EQ(blank->SceneObject(), nullptr);

  // What PrepareScene sets by type. The last row keeps the values of a blank scene, -1 and 400,
  // while SLOT_ESSL replaces them with 600 and 500. A scale stands at -300 with ssot_user here;
  // the offsets -400 and 200 and the left and right settings of the default scenes come from
  // CheckDefaultScenes, not from the template.
  struct Size {
    TSL_OType type;
    int16_t wide, height, offsetX, offsetY;
    TSectionSceneObjectsType objects;
  } sizes[] = {{SLOT_ESCText, -1, 400, 0, -50, ssot_user},   {SLOT_EMSkala, -1, 400, -300, 0, ssot_user},
               {SLOT_ESSL, 600, 500, 0, 0, ssot_user},       {SLOT_Symbol, 20, 20, 0, -10, ssot_user},
               {SLOT_PolyLine, -1, 400, 0, 0, ssot_right},   {SLOT_SectionObjectInfo, -1, 50, 0, 0, ssot_right},
               {SLOT_Legend, -1, 300, 0, 0, ssot_right},     {SLOT_EDinCol, -1, 400, 0, 0, ssot_user}};
  for (const Size& c : sizes) {
    SCOPED_TRACE(int(c.type));
    auto s = TS_Stavix::CreateRoot<TSClass_SectionScene>();
    s->PrepareScene(c.type);
    EXPECT_EQ(s->UserWide(), c.wide);
    EXPECT_EQ(s->UserHeight(), c.height);
    EXPECT_EQ(s->OffsetX(), c.offsetX);
    EXPECT_EQ(s->OffsetY(), c.offsetY);
    EXPECT_EQ(s->SceneObjectsType(), c.objects);
  }

  auto text = TS_Stavix::CreateRoot<TSClass_SectionScene>();
  text->PrepareScene(SLOT_ESCText);
  auto* textOut = text->SceneObject()->As<TSClass_TextOut>();
  EXPECT_EQ(textOut->TextParams()->Text(), u"$LONGNAME$");
  EXPECT_EQ(textOut->Font()->TextAlign(), 6);
  auto log = TS_Stavix::CreateRoot<TSClass_SectionScene>();
  log->PrepareScene(SLOT_EDinCol);
  auto* logObject = log->SceneObject()->As<TSClass_Log>();
  EXPECT_FALSE(logObject->LogText()->LogTextOptions()->DrawDepth());
  EXPECT_FALSE(logObject->LogText()->LogTextOptions()->DrawData());
  EXPECT_FALSE(logObject->LogGraphic()->LogSpecialElements()->LogPlasticity()->DrawPlasticity());
  auto symbol = TS_Stavix::CreateRoot<TSClass_SectionScene>();
  symbol->PrepareScene(SLOT_Symbol);
  EXPECT_EQ(symbol->SceneObject()->As<TSClass_SectionSymbol>()->GraphicSymbol()->SymbolDefs()->Index(), 69);
  auto ruler = TS_Stavix::CreateRoot<TSClass_SectionScene>();
  ruler->PrepareScene(SLOT_SectionObjectInfo);
  const TSClass_SectionObjectInfoOptions* o =
      ruler->SceneObject()->As<TSClass_SectionObjectInfo>()->SectionObjectInfoOptions();
  EXPECT_EQ(o->TextCaption(), u"Distance:");
  EXPECT_EQ(o->TextLineStartOffsetX(), -200);
  EXPECT_EQ(o->TextLineEndOffsetX(), 200);
  EXPECT_EQ(o->TextMacro(), u"$%Distance@.2$");
  EXPECT_EQ(o->TextPositionType(), spoitp_BetweenObjects);
  // The parts with editors of their own carry the scene's help, also after loading.
  auto* info = ruler->SceneObject()->As<TSClass_SectionObjectInfo>();
  EXPECT_EQ(info->FrameStyle()->Sign()->SignDefs()->HelpClassID(), 7406);
  EXPECT_EQ(info->ObjectsFont()->HelpClassID(), 7406);
  TStavixStream s;
  ruler->SaveStavixClassToStream(s);
  s.SetPosition(0);
  auto back = TS_Stavix::CreateRoot<TSClass_SectionScene>();
  back->LoadStavixClassFromStream(s);
  // The parts read from the stream are new objects, so what PrepareScene did for the first scene
  // does not cover them; the help id has to be in place after loading as well.
  EXPECT_EQ(back->SceneObject()->As<TSClass_SectionObjectInfo>()->FrameStyle()->OutLine()->HelpClassID(), 7406);
  EXPECT_EQ(back->HelpClassID(), 7406);
  EXPECT_EQ(symbol->SceneObject()->As<TSClass_SectionSymbol>()->GraphicSymbol()->SymbolDefs()->HelpClassID(), 7406);
}

TEST_F(SectionScenes, RequiresObjectLink) {
  struct Case {
    TSL_OType type;
    bool link;
  } cases[] = {{SLOT_EDinCol, false}, {SLOT_ESCText, false}, {SLOT_ESondi, false},
               {SLOT_ELTable, true},  {SLOT_ESSL, true},     {SLOT_Legend, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.type));
    auto list = TS_Stavix::CreateRoot<TSClass_SectionScenes>();
    // The first scene is a log, which needs no link, so the answer of the whole list hangs on the
    // second: a single scene that needs a link is enough, even behind one that does not.
    list->AddScene(u"a", SLOT_EDinCol);
    list->AddScene(u"b", c.type);
    EXPECT_EQ(list->Scene(1)->RequiresObjectLink(), c.link);
    EXPECT_EQ(list->RequiresObjectLink(), c.link);
  }
}

// A scene added to the list of a section takes the first free id and is
// shown on every object; deleting it takes the id from the objects again.
TEST_F(SectionScenes, ScenesOfASectionReachItsObjects) {
  const TS_ClassInfo* sectionClass = GetStavixClass(kSectionClassId);
  ASSERT_NE(sectionClass, nullptr);
  StavixPtr<TS_Stavix> section = TS_Stavix::CreateRoot(*sectionClass);
  // release() gives up the smart pointers and SetObject puts the parts into the slots 1 and 5 of
  // the section. From then on the raw pointers are used only while section lives, which is to the
  // end of the test.
  auto* objects = TS_Stavix::Create<TSClass_SectionObjects>().release();
  auto* scenes = TS_Stavix::Create<TSClass_SectionScenes>().release();
  section->SetObject(1, objects);
  section->SetObject(5, scenes);
  scenes->FreeAll();
  objects->FreeAll();
  // The objects are there before the first scene, so the ids found in them later came in while the
  // scenes were added.
  TSClass_SectionObject* a = objects->AddObject();
  TSClass_SectionObject* b = objects->AddObject();

  scenes->CheckDefaultScenes();
  EXPECT_EQ(a->SceneIDs()->GetSeparatedIDs(u','), u"1,2,3,4");
  EXPECT_EQ(b->SceneIDs()->GetSeparatedIDs(u','), u"1,2,3,4");
  // Gives object a an entry of its own for scene id 2, so the deletion below has a position to
  // remove as well as an id.
  a->ScenePositions()->PositionNeed(2)->SetX(30);

  TSClass_SectionScene* name = scenes->Scene(1);
  // Deleting goes in two steps: first the question whether the scene may go, then the freeing. The
  // objects are looked at after both, and name must not be used once FreeCollectionItem has run.
  EXPECT_TRUE(scenes->BeforeUserDeleteCollectionItem(name));
  scenes->FreeCollectionItem(name);
  EXPECT_EQ(a->SceneIDs()->GetSeparatedIDs(u','), u"1,3,4");
  EXPECT_EQ(a->ScenePositions()->FindPosition(2), nullptr);

  // The freed id is given again.
  TSClass_SectionScene* legend = scenes->AddScene(u"Legend", SLOT_Legend);
  // The ids left are 1, 3 and 4, so the smallest free one is 2. Because ids are given again, the
  // objects had to lose id 2 and its position before; otherwise the legend would take over what
  // was set for the deleted scene.
  EXPECT_EQ(legend->ID(), 2);
  // The new id goes to the end: the object keeps its ids in the order of adding, not in that of
  // the numbers.
  EXPECT_EQ(b->SceneIDs()->GetSeparatedIDs(u','), u"1,3,4,2");
}

// ----------------------------------------------------------------------------- the scene list file

Bytes SaveList(TSClass_SectionScenes& list) {
  TStavixStream s;
  list.SaveStavixClassToStream(s);
  return s.Data();
}

StavixPtr<TSClass_SectionScenes> LoadList(const Bytes& b) {
  TStavixStream s(b);
  auto list = TS_Stavix::CreateRoot<TSClass_SectionScenes>();
  list->LoadStavixClassFromStream(s);
  return list;
}

uint16_t ClassId(const char16_t* name) { return GetStavixClassGUID(name); }

TEST_F(SectionScenes, CurrentListRoundTripsWhateverModeWasSetBefore) {
  auto list = TS_Stavix::CreateRoot<TSClass_SectionScenes>();
  list->CheckDefaultScenes();
  // The name joins U+00FC, which fits into 8 bits, with U+0416, which does not: a text stored in
  // an 8-bit form would lose the second. A new scene is visible, so setting it to hidden shows
  // whether the flag is really stored.
  list->AddScene(u"Stratigraphie \u00FC\u0416", SLOT_Symbol)->SetVisible(false);
  const Bytes bytes = SaveList(*list);
  // The header names the list and version 0.17.
  const Bytes header = Header(kOldStreamClassId, "Stavix20-SSCENE", 0, 17);
  ASSERT_GE(bytes.size(), header.size());
  EXPECT_TRUE(std::equal(header.begin(), header.end(), bytes.begin()));

  StavixPtr<TSClass_SectionScenes> back;
  {
    // A mode a caller left behind does not change how the list is read.
    TextModeScope mode(0);
    // The mode is 0 while the list is read, so the names can come back right only if the reader
    // sets the mode that the stored version needs. After the scope the mode is 3 again.
    back = LoadList(bytes);
  }
  EXPECT_EQ(PendingTextMode(), 3);
  ASSERT_EQ(back->SceneCount(), 5);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(back->Scene(i)->ID(), list->Scene(i)->ID());
    EXPECT_EQ(back->Scene(i)->SceneName(), list->Scene(i)->SceneName());
    EXPECT_EQ(back->Scene(i)->SceneObjectType(), list->Scene(i)->SceneObjectType());
    EXPECT_EQ(back->Scene(i)->OffsetX(), list->Scene(i)->OffsetX());
    EXPECT_EQ(back->Scene(i)->SceneObjectsType(), list->Scene(i)->SceneObjectsType());
  }
  EXPECT_FALSE(back->Scene(4)->Visible());
  // Written again, the same bytes.
  EXPECT_EQ(SaveList(*back), bytes);
}

TEST_F(SectionScenes, Version16ListReadsItsTextsAsEightBit) {
  // The records nest as the stored fields do: the text object goes into field 2 of the scene, its
  // parameters into field 1 of that, and the string into field 1 of the parameters. The byte 0xFC
  // is a whole character here, so the 8-bit reading has to reach down to the innermost record.
  const Bytes text = ObjRec(2, ClassId(u"TSClass_TextOut"),
                            {ObjRec(1, ClassId(u"TSClass_TextParams"), {PAnsiStr(1, "$LONGNAME$ Gr\xFCn")})});
  Bytes b = Header(kOldStreamClassId, "Stavix20-SSCENE", 0, 16);
  // Field 1 is the id, 3 the name, 2 the template and 6 the vertical offset. Field 2 follows field
  // 3 here, so the reader has to go by the number of a field and not by its place.
  Append(b, ObjRec(0, kSceneListClassId,
                   {ObjRec(0, kSceneClassId, {PByte(1, 7), PAnsiStr(3, "Bohrungsname \xE9"), text, PInt16(6, -50)})}));
  auto list = LoadList(b);
  EXPECT_EQ(PendingTextMode(), 3);
  ASSERT_EQ(list->SceneCount(), 1);
  const TSClass_SectionScene* s = list->Scene(0);
  EXPECT_EQ(s->ID(), 7);
  EXPECT_EQ(s->SceneName(), u"Bohrungsname \u00E9");
  EXPECT_EQ(s->OffsetY(), -50);
  ASSERT_EQ(s->SceneObjectType(), SLOT_ESCText);
  EXPECT_EQ(s->SceneObject()->As<TSClass_TextOut>()->TextParams()->Text(), u"$LONGNAME$ Gr\u00FCn");
  // Written again, it is a current list.
  auto again = LoadList(SaveList(*list));
  // SaveList writes the current version whatever version was read, so the name now passes through
  // the current text form and still has to hold its U+00E9.
  EXPECT_EQ(again->Scene(0)->SceneName(), u"Bohrungsname \u00E9");
}

TEST_F(SectionScenes, ListsThatCannotBeReadAreRefused) {
  const Bytes body = ObjRec(0, kSceneListClassId, {ObjRec(0, kSceneClassId, {PByte(1, 1)})});
  auto with = [&](const Bytes& header) {
    Bytes b = header;
    Append(b, body);
    return b;
  };
  // The error number tells the cause: 1631 for a version before 0.16, 1627 for one after 0.17,
  // 1633 when the identifier is another one or is absent. Version 1.0 counts as newer although its
  // minor number is lower, so the major number decides first. The blank behind 0.1 in the second
  // case keeps a text with 0.15 or 0.17 from matching.
  struct Case {
    const char* name;
    Bytes stream;
    uint16_t error;
    const char16_t* line;  // a line the error holds, or nil
  } cases[] = {
      {"previous generation", with(Header(kOldStreamClassId, "Stavix20-SSCENE", 0, 15)), 1631, u"0.15"},
      {"first version", with(Header(kOldStreamClassId, "Stavix20-SSCENE", 0, 1)), 1631, u"0.1 "},
      {"newer minor", with(Header(kOldStreamClassId, "Stavix20-SSCENE", 0, 18)), 1627, nullptr},
      {"newer major", with(Header(kOldStreamClassId, "Stavix20-SSCENE", 1, 0)), 1627, nullptr},
      {"site-plan list", with(Header(kOldStreamClassId, "Stavix20-PSCENE", 0, 17)), 1633, nullptr},
      {"empty", Bytes{}, 1633, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      LoadList(c.stream);
      ADD_FAILURE() << "read";
    } catch (const EStavixError& e) {
      EXPECT_EQ(e.SDError(), c.error);
      if (c.line) {
        std::vector<String> lines;
        GetErrorList(e, lines);
        bool found = false;
        for (const String& l : lines) found = found || l.find(c.line) != String::npos;
        EXPECT_TRUE(found) << ToUtf8(GetErrorTextOneLine(e));
      }
    }
    // Checked after the exception: the reader has to put the mode back on the way out of an error
    // too, or the next list would start with the wrong one.
    EXPECT_EQ(PendingTextMode(), 3);
  }
  // A cut list raises an error and leaves the text mode as it was.
  Bytes full = with(Header(kOldStreamClassId, "Stavix20-SSCENE", 0, 16));
  // n runs from 0 to one less than the full size, so the cut falls once at every byte: in the
  // header, between records and inside them. Only the complete stream is left out.
  for (size_t n = 0; n < full.size(); ++n) {
    SCOPED_TRACE(n);
    Bytes cut(full.begin(), full.begin() + long(n));
    EXPECT_ANY_THROW(LoadList(cut));
    EXPECT_EQ(PendingTextMode(), 3);
  }
}

}  // namespace

namespace {

// A scene list of the previous generation as the tests store it: a count
// byte and that many 8-bit names.
class TLegacyTestSceneList : public TSObject {
 public:
  // The names are appended, so Load expects a fresh object, as the registered factory makes one.
  // The count is a single byte; a loop counter of the same type is enough, since it stops at n,
  // which is 255 at most.
  void Load(TSReader& reader) override {
    const uint8_t n = reader.ReadByte();
    for (uint8_t i = 0; i < n; ++i) Names.push_back(FromUtf8(reader.ReadAnsiString()));
  }
  std::vector<String> Names;
};
// Stands in the stream as 16 bits in front of the record, and the reader finds the factory by it.
// The number written there and the one given to RegisterStreamClass have to agree.
constexpr uint16_t kLegacyTestTypeId = 64001;

TEST_F(SectionScenes, PreviousGenerationGoesThroughTheConverterOnceOneIsThere) {
  RegisterStreamClass(u"TLegacyTestSceneList", kLegacyTestTypeId,
                      []() -> std::unique_ptr<TSObject> { return std::make_unique<TLegacyTestSceneList>(); });
  // A reference to the shared services, so the assignment holds for lists loaded later in the
  // process too. It is cleared at the end, because a list of version 0.15 is expected to fail with
  // 1631 when no converter is there.
  auto& convert = SectionSceneServices().ConvertSectionScenes;
  convert = [](TStream& s, uint64_t start, TSClass_SectionScenes& scenes) {
    // The converter reads the stored record from its start.
    s.SetPosition(start);
    (void)ReadStreamHeader(s, StreamIdentifier(53));
    std::unique_ptr<TSObject> legacy;
    {
      TSReader reader(s, 0);
      legacy = reader.Get();
    }
    scenes.FreeAll();
    for (const String& name : static_cast<TLegacyTestSceneList&>(*legacy).Names) {
      // This name raises the error in the middle of the work: with Log and fail, the scene for Log
      // has already been added when it comes.
      if (name == u"fail") throw EStavixError::CreateRes(1631);
      scenes.AddScene(name, SLOT_EDinCol);
    }
  };
  auto legacyList = [](const std::vector<std::string>& names) {
    // For Log and Name the bytes behind the header are the type id, a count of 2, a length of 3
    // with Log, and a length of 4 with Name. A length takes 16 bits and the count one byte, so at
    // most 255 names fit.
    Bytes b = Header(kOldStreamClassId, "Stavix20-SSCENE", 0, 15);
    Append(b, U16(kLegacyTestTypeId));
    b.push_back(uint8_t(names.size()));
    for (const std::string& n : names) {
      Append(b, U16(uint16_t(n.size())));
      b.insert(b.end(), n.begin(), n.end());
    }
    return b;
  };
  auto list = LoadList(legacyList({"Log", "Name"}));
  ASSERT_EQ(list->SceneCount(), 2);
  EXPECT_EQ(list->Scene(1)->SceneName(), u"Name");
  EXPECT_EQ(list->Scene(1)->ID(), 2);
  EXPECT_THROW(LoadList(legacyList({"Log", "fail"})), EStavixError);
  EXPECT_EQ(PendingTextMode(), 3);
  convert = nullptr;
}

TEST_F(SectionScenes, PasteCopiesAnObjectOfTheTemplateClass) {
  auto scene = TS_Stavix::CreateRoot<TSClass_SectionScene>();
  scene->PrepareScene(SLOT_ESCText);
  auto copied = TS_Stavix::CreateRoot<TSClass_TextOut>();
  copied->TextParams()->SetText(u"$SHORTNAME$");
  auto other = TS_Stavix::CreateRoot<TSClass_SectionSymbol>();
  TS_Stavix& asBase = *scene;  // the editors paste through the object base
  EXPECT_FALSE(scene->CanPasteFromClipboard(*other));
  // The paste is called although CanPasteFromClipboard has just refused the object: the call has
  // to check the class itself and leave the text template in place.
  asBase.ExecutePasteFromClipboard(other.get(), tclpo_PasteClass);
  EXPECT_EQ(&scene->SceneObject()->ClassInfo(), &TSClass_TextOut::StaticClassInfo());
  ASSERT_TRUE(scene->CanPasteFromClipboard(*copied));
  asBase.ExecutePasteFromClipboard(copied.get(), tclpo_PasteClass);
  EXPECT_EQ(scene->SceneObject()->As<TSClass_TextOut>()->TextParams()->Text(), u"$SHORTNAME$");
  EXPECT_EQ(scene->SceneObjectType(), SLOT_ESCText);
  // Still the template: written and read again, the text is there.
  TStavixStream s;
  scene->SaveStavixClassToStream(s);
  s.SetPosition(0);
  auto back = TS_Stavix::CreateRoot<TSClass_SectionScene>();
  back->LoadStavixClassFromStream(s);
  ASSERT_EQ(back->SceneObjectType(), SLOT_ESCText);
  EXPECT_EQ(back->SceneObject()->As<TSClass_TextOut>()->TextParams()->Text(), u"$SHORTNAME$");
}

// A stream beyond the stated cap of 16 MiB is refused before it is read.
TEST_F(SectionScenes, OversizedListIsRefused) {
  Bytes b = Header(kOldStreamClassId, "Stavix20-SSCENE", 0, 17);
  // 16 shifted left by 20 is 16,777,216, and one byte more goes just past the cap. The error
  // number 1631 also stands for versions that are too old, but the header says 0.17, so here it
  // can only come from the size.
  b.resize((size_t(16) << 20) + 1);
  try {
    LoadList(b);
    ADD_FAILURE() << "read";
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.SDError(), 1631);
  }
}

}  // namespace

namespace {

// The nodes are the shown parts of the template, followed by the chosen objects if the scene is
// drawn on them: a log gives 3 + 1 = 4 nodes, a legend 3 + 0 = 3.
TEST_F(SectionScenes, EditorNodesFollowTheTemplate) {
  struct Case {
    TSL_OType type;
    size_t templateNodes;  // parts of the template shown
    bool objectsNode;      // the scene is drawn on chosen objects
  } cases[] = {{SLOT_EDinCol, 3, true},   {SLOT_ESCText, 3, true},           {SLOT_ESondi, 4, true},
               {SLOT_ELTable, 1, true},   {SLOT_Symbol, 2, true},            {SLOT_PolyLine, 2, false},
               {SLOT_SectionObjectInfo, 3, false}, {SLOT_Legend, 3, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.type));
    auto scene = TS_Stavix::CreateRoot<TSClass_SectionScene>();
    scene->PrepareScene(c.type);
    const std::vector<TS_Stavix*> nodes = scene->EditorChildNodes();
    ASSERT_EQ(nodes.size(), c.templateNodes + (c.objectsNode ? 1 : 0));
    for (size_t i = 0; i < c.templateNodes; ++i) EXPECT_TRUE(nodes[i]->HasClassAsParent(scene.get()));
    if (c.objectsNode) {
      EXPECT_EQ(nodes.back(), scene->SectionSceneObjects());
    }
  }
  struct Frame {
    TSL_OType type;
    const char16_t* frame;
  } frames[] = {{SLOT_SectionObjectInfo, u"TSFrame_SectionSceneObjectInfo"},
                {SLOT_Legend, u"TSFrame_SectionSceneLegend"},
                {SLOT_EDinCol, u""}};
  // An empty name is a valid answer, as the log shows, so a caller has to be ready for a scene
  // that names no frame of its own.
  for (const Frame& f : frames) {
    auto scene = TS_Stavix::CreateRoot<TSClass_SectionScene>();
    scene->PrepareScene(f.type);
    EXPECT_EQ(scene->GetFrameClassName(), f.frame);
  }
  // A scene without a template shows only its objects.
  auto blank = TS_Stavix::CreateRoot<TSClass_SectionScene>();
  EXPECT_EQ(blank->EditorChildNodes(), std::vector<TS_Stavix*>{blank->SectionSceneObjects()});
}

}  // namespace

namespace {

TEST_F(SectionScenes, ColumnTemplatesShowTheirPartsInOrder) {
  auto samples = TS_Stavix::CreateRoot<TSClass_SectionScene>();
  samples->PrepareScene(SLOT_EProben);
  const auto* s = samples->SceneObject()->As<TSClass_Samples>();
  ASSERT_NE(s, nullptr);
  // Pointers are compared, so the nodes have to be the very parts of the template and not copies,
  // and their order counts as well.
  EXPECT_EQ(samples->EditorChildNodes(),
            (std::vector<TS_Stavix*>{s->SampleSourceOptions(), s->SampleDrawType(), s->SampleText(),
                                     samples->SectionSceneObjects()}));
  auto water = TS_Stavix::CreateRoot<TSClass_SectionScene>();
  water->PrepareScene(SLOT_EGrundW);
  const auto* g = water->SceneObject()->As<TSClass_GWater>();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(water->EditorChildNodes(), (std::vector<TS_Stavix*>{g->GWaterDataSource(), g->TextOptions(),
                                                                g->GraphicOptions(), water->SectionSceneObjects()}));
  auto well = TS_Stavix::CreateRoot<TSClass_SectionScene>();
  well->PrepareScene(SLOT_EAusbau);
  auto* w = well->SceneObject()->As<TSClass_Well>();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(well->EditorChildNodes(),
            (std::vector<TS_Stavix*>{w->WellHorScale(), w->WellSourceOptions(), w->WellGraphicOptions(), w->WellText(),
                                     w->Piezometers(), well->SectionSceneObjects()}));
  // A stored well scene reads back as a well template with its settings.
  w->WellHorScale()->SetScale(25);
  TStavixStream stream;
  well->SaveStavixClassToStream(stream);
  stream.SetPosition(0);
  auto back = TS_Stavix::CreateRoot<TSClass_SectionScene>();
  back->LoadStavixClassFromStream(stream);
  ASSERT_EQ(back->SceneObjectType(), SLOT_EAusbau);
  const auto* backWell = back->SceneObject()->As<TSClass_Well>();
  ASSERT_NE(backWell, nullptr);
  EXPECT_EQ(backWell->WellHorScale()->Scale(), 25);
  EXPECT_EQ(back->EditorChildNodes().size(), 6u);
}

TEST_F(SectionScenes, SamplesAndWellTemplatesLoadTheLibrariesOfTheirTableSet) {
  CreateTranslationTypes();
  // The services are shared by the process. The copy is put back at the end because the functions
  // set below hold references to loaded and fail, which end with this test.
  const TTableSetLibraryServices saved = TableSetLibraryServices();
  std::vector<String> loaded;
  bool fail = false;
  TableSetLibraryServices().LoadSignLib = [&](const String& d) {
    loaded.push_back(u"SGN " + d);
    if (fail) throw EStavixError::CreateResFmt(1614, {d});
  };
  TableSetLibraryServices().LoadSymbolLib = [&](const String& d) { loaded.push_back(u"SYM " + d); };
  // The table set number decides what is loaded: 0 asks for nothing, 1 on a well asks for a sign
  // library and then a symbol library, and 2 on samples asks for signs alone. Ground water asks
  // for none; its number is not even set below.
  struct Case {
    TSL_OType type;
    uint8_t trc;
    std::vector<String> loaded;
  };
  const Case cases[] = {
      {SLOT_EProben, 0, {}},
      {SLOT_EProben, 2, {u"SGN NENNORM"}},
      {SLOT_EAusbau, 0, {}},
      {SLOT_EAusbau, 1, {u"SGN DIN4023", u"SYM SLAYSYMB"}},
      {SLOT_EGrundW, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(int(c.type)) + " " + std::to_string(int(c.trc)));
    auto scene = TS_Stavix::CreateRoot<TSClass_SectionScene>();
    scene->PrepareScene(c.type);
    // As gives null for another class, so at most one of these two lines takes effect; for
    // SLOT_EGrundW neither does.
    if (auto* samples = scene->SceneObject()->As<TSClass_Samples>()) samples->SampleGraphic()->SetSampleTRC(c.trc);
    if (auto* well = scene->SceneObject()->As<TSClass_Well>()) well->WellGraphicOptions()->SetWellTRC(c.trc);
    loaded.clear();
    scene->LoadSgnSymTabs();
    EXPECT_EQ(loaded, c.loaded);
    // a scene read back asks for them as it is set up
    TStavixStream stream;
    scene->SaveStavixClassToStream(stream);
    stream.SetPosition(0);
    loaded.clear();
    auto back = TS_Stavix::CreateRoot<TSClass_SectionScene>();
    // LoadSgnSymTabs is not called on this scene: reading has to ask for the libraries by itself,
    // once the stored table set number is known.
    back->LoadStavixClassFromStream(stream);
    EXPECT_EQ(loaded, c.loaded);
  }
  // A library that cannot be loaded leaves the scene as it is.
  fail = true;
  auto well = TS_Stavix::CreateRoot<TSClass_SectionScene>();
  well->PrepareScene(SLOT_EAusbau);
  // Table set 1 makes the call reach the throwing function; with 0 nothing would be loaded and the
  // check below would prove nothing.
  well->SceneObject()->As<TSClass_Well>()->WellGraphicOptions()->SetWellTRC(1);
  EXPECT_NO_THROW(well->LoadSgnSymTabs());
  TableSetLibraryServices() = saved;
  FreeTranslationTypes();
}

}  // namespace

TEST_F(SectionScenes, TheTreeShowsTheEditorPartsOfAScene) {
  auto list = TS_Stavix::CreateRoot<TSClass_SectionScenes>();
  list->CheckDefaultScenes();
  TSClass_SectionScene* log = list->Scene(0);
  ASSERT_NE(log, nullptr);
  log->SetSceneObjectsType(ssot_user);
  auto params = TS_Stavix::CreateRoot<TSClass_SectionParams>();
  for (TS_Stavix* object : {static_cast<TS_Stavix*>(log), static_cast<TS_Stavix*>(params.get())}) {
    TSE_MemoryTreeViewHandler view;
    // The object becomes the first child of the view's root and its editor parts the children of
    // that node, so the comparison starts one level down.
    object->TreeViewUI_AddRootClassTree(&view);
    std::vector<TS_Stavix*> shown;
    for (const auto& child : view.Root.FirstChild()->Children) shown.push_back(child->Data);
    const std::vector<TS_Stavix*> expected =
        object == log ? log->EditorChildNodes() : params->EditorChildNodes();
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(shown, expected);
    // The object outlives the view, which ends with this round of the loop, so the connection is
    // cleared while the view is still there.
    object->TreeViewUI_ClearConnection();
  }
  EXPECT_EQ(log->EditorChildNodes().back(), log->SectionSceneObjects());
}
