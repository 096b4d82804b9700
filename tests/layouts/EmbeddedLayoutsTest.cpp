// Layout snippets: layouts written into a temporary folder embed each other
// when the host is loaded; their elements land on layers of their own, their
// frames merge into the host's first frame, and removing or saving leaves
// the host as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/TS_DrawRectangle.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_GraphicLayers.h"
#include "graphics/TS_Layer.h"
#include "graphics/TS_Layers.h"
#include "core/StavixStream.h"
#include "layouts/TS_EmbeddedLayouts.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicExtConfig.h"
#include "layouts/TS_GraphicGroup.h"
#include "layouts/TS_GraphicObjects.h"
#include "layouts/TS_SObjectFrame.h"
#include "model/ModelClasses.h"
#include "queries/TS_SQQueries.h"
#include "queries/TS_SQQuery.h"
#include "queries/TS_SQSingleQuery.h"

namespace stavix {
namespace {

// Each test builds small layouts in memory, saves them into a private temporary folder and loads
// the host again, because loading is what pulls the snippet files in. The builder helpers put
// their content on layer 1, so an element found on another layer after a load came from a snippet.
// Elements are checked by name and position in the list, since the order in the collection shows
// whether a snippet went below or above the host.
class EmbeddedLayoutsTest : public ::testing::Test {
 protected:
  // The message tables and class tables are filled before a test creates its first document.
  // English is set explicitly, so the user's own language setting does not matter.
  void SetUp() override {
    EnsureMessageTablesLoaded();
    SetUserLanguageValue(TResourceLanguage::sstr_english);
    AddModelClasses();
    RegisterAllClassTables();
    AddQuerySingleQueryListClasses();
    AddQuerySingleQueryClasses();
    AddQueryObjectQueryClasses();
    AddLayoutClasses();
    // Process id and test name together keep test processes running at the same time out of each
    // other's files. Removing the folder first clears what an aborted run with the same id may
    // have left behind.
    dir_ = std::filesystem::temp_directory_path() /
           ("stavix-snippets-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "parts");
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Absolute name inside the test folder, in the string type the documents use. The path is joined
  // but not normalised, so it equals a resolved snippet name as long as the temporary folder
  // itself has no dots or links in it.
  String PathOf(const std::string& name) const { return FromUtf8((dir_ / name).string()); }

  static StavixPtr<TSClass_Graphic> NewLayout() {
    auto doc = TS_Stavix::CreateRoot<TSClass_Graphic>();
    doc->SetIsLayout(true);
    return doc;
  }
  // Position matters only to the frame tests, so the other callers use the default one. The
  // returned pointer belongs to the collection and is valid as long as that element stays in it.
  static TSClass_DrawRectangle* AddRect(TS_Stavix& into, const String& name, int32_t x = 100, int32_t y = 100) {
    auto* r = static_cast<TSClass_DrawRectangle*>(into.AddClassToCollection(TSClass_DrawRectangle::StaticClassInfo()));
    r->Basic()->SetElementName(name);
    r->Basic()->SetLayer(1);
    r->SetElementPosition(x, y, 100, 50);
    return r;
  }
  // Builds a frame with one rectangle and one query. The frame gets no element name, so it shows
  // up as an empty string in the lists that Names returns. The member starts 10 units inside the
  // frame's top left corner, for example at 60, 60 for a frame at 50, 50.
  static TSClass_SObjectFrame* AddFrame(TSClass_Graphic& doc, const TRect& at, const String& member,
                                        const String& query) {
    auto* f = static_cast<TSClass_SObjectFrame*>(
        doc.GraphicObjects()->AddClassToCollection(TSClass_SObjectFrame::StaticClassInfo()));
    f->Basic()->SetLayer(1);
    f->SetElementPosition(at);
    AddRect(*f->GroupObjects(), member, at.Left + 10, at.Top + 10);
    auto* q = static_cast<TSClass_SQSingleQuery*>(
        f->FrameQueries()->AddClassToCollection(TSClass_SQSingleQuery::StaticClassInfo()));
    q->SetName(query);
    return f;
  }
  // The switch belongs to the document and not to the snippet, so with several calls the last
  // value of enable counts for all of them. The file name is stored as given; resolving it is left
  // to the load.
  static TSClass_EmbeddedLayout* AddSnippet(TSClass_Graphic& doc, const String& file, bool enable = true) {
    auto* ext = doc.GetChild<TSClass_GraphicExtConfig>(11);
    ext->SetEnableEmbeddedLayouts(enable);
    TSClass_EmbeddedLayout* e = ext->EmbeddedLayoutsConfig()->EmbeddedLayouts()->AddLayout();
    e->SetLayoutFileName(file);
    return e;
  }
  void Save(TSClass_Graphic& doc, const std::string& name) { doc.SaveToFile(PathOf(name)); }
  // Loads into a new root object, so whatever a test finds was read from the file or embedded by
  // the load, not left over from the document that was saved.
  StavixPtr<TSClass_Graphic> Load(const std::string& name) {
    auto doc = TS_Stavix::CreateRoot<TSClass_Graphic>();
    doc->LoadFromFileExt(PathOf(name));
    return doc;
  }
  static TSClass_EmbeddedLayout& Snippet(const TSClass_Graphic& doc, int i) {
    return *doc.LAYOUTSNIPPETS_List()->Layout(i);
  }
  // The names of the top-level elements, in order.
  static std::vector<std::string> Names(const TS_Stavix& objects) {
    // Objects that are not graphic elements are skipped, while elements without a name add an
    // empty string. The length of the result is therefore the number of elements, named or not.
    std::vector<std::string> names;
    for (int i = 0; i < objects.Count(); ++i)
      if (const auto* e = dynamic_cast<const TSClass_GraphicElementar*>(objects.ObjectAt(i)))
        names.push_back(ToUtf8(e->Basic()->ElementName()));
    return names;
  }
  static std::vector<std::string> QueryNames(const TSClass_SQSingleQueries& queries) {
    std::vector<std::string> names;
    for (int i = 0; i < queries.Count(); ++i) names.push_back(ToUtf8(queries.Query(i)->Name()));
    return names;
  }
  static TSClass_Layers& Layers(const TSClass_Graphic& doc) { return *doc.GraphicLayers()->Layers(); }
  // A snippet "part.slo" in the folder "parts" with two rectangles.
  void WritePart(const std::string& name = "parts/part.slo") {
    auto part = NewLayout();
    AddRect(*part->GraphicObjects(), u"S1");
    AddRect(*part->GraphicObjects(), u"S2");
    Save(*part, name);
  }
  // A host with rectangles A and B and the given snippets.
  StavixPtr<TSClass_Graphic> HostWith(const std::vector<String>& files, bool enable = true) {
    auto host = NewLayout();
    AddRect(*host->GraphicObjects(), u"A");
    AddRect(*host->GraphicObjects(), u"B");
    for (const String& f : files) AddSnippet(*host, f, enable);
    return host;
  }
  // Expected text of a refusal: message 2003 with the quoted absolute path. weakly_canonical
  // removes dots and resolves links as far as the path exists, so it also accepts names whose last
  // part is not on disk.
  String Refused(const std::string& name) const {
    const String absolute = FromUtf8(std::filesystem::weakly_canonical(dir_ / name).string());
    return GetMessageFmt(2003, {u"\"" + absolute + u"\""});
  }

  std::filesystem::path dir_;
};

using Strings = std::vector<std::string>;

TEST_F(EmbeddedLayoutsTest, NothingIsEmbeddedWhileTheSwitchIsOff) {
  WritePart();
  Save(*HostWith({u"parts/part.slo"}, false), "host.slo");
  auto host = Load("host.slo");
  EXPECT_EQ(Names(*host->GraphicObjects()), (Strings{"A", "B"}));
  // -1 stands for a snippet that is not embedded. The single layer counted next is the host's own,
  // so a switched off snippet does not leave an empty layer behind.
  EXPECT_EQ(Snippet(*host, 0).CurrentLayerID, -1);
  EXPECT_EQ(Layers(*host).Count(), 1);
  EXPECT_FALSE(host->LAYOUTSNIPPETS_HasActiveLayouts());
}

TEST_F(EmbeddedLayoutsTest, ForeGroundPutsTheSnippetAboveElseBelowTheHostInItsOwnOrder) {
  WritePart();
  // Both rounds write the same host.slo, so the second overwrites the first. The two snippet
  // elements keep their order S1, S2 in either place; only the block as a whole moves below or
  // above A and B.
  for (bool foreGround : {false, true}) {
    auto host = HostWith({u"parts/part.slo"});
    Snippet(*host, 0).SetForeGround(foreGround);
    Snippet(*host, 0).SetName(u"Title block");
    Save(*host, "host.slo");
    auto loaded = Load("host.slo");
    EXPECT_EQ(Names(*loaded->GraphicObjects()),
              foreGround ? (Strings{"A", "B", "S1", "S2"}) : (Strings{"S1", "S2", "A", "B"}));
    const TSClass_EmbeddedLayout& e = Snippet(*loaded, 0);
    EXPECT_TRUE(e.CurrentMessage.empty()) << ToUtf8(e.CurrentMessage);
    // The layer is looked up by its number, which need not be its index in the list. It takes the
    // snippet's name and carries a flag that tells it from the host's own layers.
    const TSClass_Layer* layer = Layers(*loaded).ByNumber(e.CurrentLayerID);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->Name(), u"Title block");
    EXPECT_TRUE(layer->EmbeddedLayoutLayer());
    // Both rectangles were saved on layer 1 of their own file, so finding them here shows that
    // embedding moved them to the snippet's layer. A stays on layer 1.
    for (const char16_t* name : {u"S1", u"S2"})
      EXPECT_EQ(loaded->GraphicObjects()->FindByName(SLOT_Rectangle, name)->Basic()->Layer(), e.CurrentLayerID);
    EXPECT_EQ(loaded->GraphicObjects()->FindByName(SLOT_Rectangle, u"A")->Basic()->Layer(), 1);
    // SortID has to be renumbered over the whole list after the insertion, starting at 1: with
    // four elements it runs from 1 to 4 without gaps or repeats.
    for (int i = 0; i < loaded->GraphicObjects()->Count(); ++i)
      EXPECT_EQ(loaded->GraphicObjects()->ObjectAt(i)->SortID, i + 1);
  }
}

// Whatever writes the document, through the document or through the object
// base, leaves the embedded content out; copies embed it again themselves.
TEST_F(EmbeddedLayoutsTest, EveryWriteOfTheDocumentLeavesTheEmbeddedContentOut) {
  WritePart();
  Save(*HostWith({u"parts/part.slo"}), "host.slo");
  auto loaded = Load("host.slo");
  ASSERT_EQ(Names(*loaded->GraphicObjects()), (Strings{"S1", "S2", "A", "B"}));
  // This count includes the snippet's layer, which is why the document read back from the stream
  // is expected to have one layer less.
  const int32_t layers = Layers(*loaded).Count();

  TMemoryStream stream;
  // The cast calls the save through the base class, the way code that knows nothing of layouts
  // would write the object. Leaving the embedded content out must not depend on the caller knowing
  // the document type.
  static_cast<TS_Stavix&>(*loaded).SaveStavixClassToStream(stream);
  stream.SetPosition(0);
  auto read = TS_Stavix::CreateRoot<TSClass_Graphic>();
  // Reading from a stream does not embed anything by itself, so the names show exactly what was
  // written. S1 or S2 would appear here if they had leaked into the stream.
  read->LoadStavixClassFromStream(stream);
  EXPECT_EQ(Names(*read->GraphicObjects()), (Strings{"A", "B"}));
  EXPECT_EQ(Layers(*read).Count(), layers - 1);

  auto copy = loaded->GetCopyOfGraphic(true, false);
  EXPECT_EQ(Names(*copy->GraphicObjects()), (Strings{"A", "B"}));
  // the source keeps its embedded content
  EXPECT_EQ(Names(*loaded->GraphicObjects()), (Strings{"S1", "S2", "A", "B"}));
  EXPECT_EQ(Layers(*loaded).Count(), layers);
}

TEST_F(EmbeddedLayoutsTest, FileNamesResolveAgainstTheHostFolderWithEitherSeparator) {
  WritePart();
  // Three spellings of one file: forward slash, backslash, and a detour through dots. Each must
  // lead to the same absolute name, because refusals and change checks compare resolved names
  // rather than the text the user typed.
  for (const char16_t* name : {u"parts/part.slo", u"parts\\part.slo", u"./parts/../parts/part.slo"}) {
    Save(*HostWith({name}), "host.slo");
    auto host = Load("host.slo");
    EXPECT_EQ(Names(*host->GraphicObjects()), (Strings{"S1", "S2", "A", "B"})) << ToUtf8(name);
    EXPECT_EQ(Snippet(*host, 0).AbsoluteFileName(), PathOf("parts/part.slo"));
    // The way back from an absolute name gives a path relative to the host's folder with forward
    // slashes, whichever spelling the host holds.
    EXPECT_EQ(Snippet(*host, 0).GetRelativeLayoutFileName(PathOf("parts/part.slo")), u"parts/part.slo");
  }
}

TEST_F(EmbeddedLayoutsTest, TheHostsOwnFileIsRefusedAndTheHostStaysAsItIs) {
  Save(*HostWith({u"host.slo"}), "host.slo");
  auto host = Load("host.slo");
  EXPECT_EQ(Names(*host->GraphicObjects()), (Strings{"A", "B"}));
  const TSClass_EmbeddedLayout& e = Snippet(*host, 0);
  EXPECT_EQ(e.CurrentLayerID, -1);
  // The message is built from three pieces: the general text 2015, the quoted name of the document
  // whose snippet failed, and the reason on a line of its own. Here the document and the refused
  // file are the same.
  EXPECT_EQ(e.CurrentMessage, GetMessage(2015) + u": \"" + PathOf("host.slo") + u"\":\r\n" + Refused("host.slo"));
  // A snippet with a message shows image 483; a fresh one without a message shows 482, as checked
  // in LayerSettingsGoOntoTheLayerAndChangesComeBack.
  EXPECT_EQ(e.GetClassImageIndex(), 483);
  EXPECT_EQ(Layers(*host).Count(), 1);
}

TEST_F(EmbeddedLayoutsTest, ASnippetAlreadyEmbeddedThroughAnotherIsRefusedInThatOrderOnly) {
  // The file l.slo is reachable in two ways, directly from the host and through m.slo. The name
  // l.slo inside m.slo resolves against the folder of m.slo, not that of the host.
  WritePart("parts/l.slo");
  auto m = NewLayout();
  AddRect(*m->GraphicObjects(), u"M1");
  AddSnippet(*m, u"l.slo");
  Save(*m, "parts/m.slo");

  // Snippets are taken in list order. M comes first and brings L with it, so L is already known as
  // a child of M when its own turn comes and is refused.
  Save(*HostWith({u"parts/m.slo", u"parts/l.slo"}), "host.slo");
  auto host = Load("host.slo");
  const TSClass_EmbeddedLayout& em = Snippet(*host, 0);
  const TSClass_EmbeddedLayout& el = Snippet(*host, 1);
  EXPECT_TRUE(em.CurrentMessage.empty()) << ToUtf8(em.CurrentMessage);
  EXPECT_TRUE(em.HasChildLayoutName(PathOf("parts/l.slo")));
  EXPECT_TRUE(em.DependingOn(PathOf("parts/l.slo")));
  EXPECT_EQ(el.CurrentLayerID, -1);
  EXPECT_NE(el.CurrentMessage.find(Refused("parts/l.slo")), String::npos) << ToUtf8(el.CurrentMessage);
  // L's elements came in once, inside M's layer
  EXPECT_EQ(Names(*host->GraphicObjects()), (Strings{"S1", "S2", "M1", "A", "B"}));
  // The first three elements, S1 and S2 from L as well as M1, share the layer of M. A nested
  // snippet therefore gets no layer of its own in the host.
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(host->GraphicObjects()->Element(i)->Basic()->Layer(), em.CurrentLayerID);

  // L before M: L comes in twice, directly and inside M
  Save(*HostWith({u"parts/l.slo", u"parts/m.slo"}), "host2.slo");
  auto twice = Load("host2.slo");
  // L went in first, below A and B; M followed and went below that, carrying its own copy of L. A
  // later background snippet thus ends up beneath an earlier one, and the check does not look
  // ahead to what M will bring.
  EXPECT_EQ(Names(*twice->GraphicObjects()), (Strings{"S1", "S2", "M1", "S1", "S2", "A", "B"}));
}

TEST_F(EmbeddedLayoutsTest, AFileEmbeddingItselfThroughOthersIsRefusedInsteadOfNestingForEver) {
  // The files form a ring: a.slo embeds b.slo, which embeds a.slo again. The second link is
  // spelled with backslashes and a step up, so the ring is found only if names are resolved before
  // they are compared.
  auto a = NewLayout();
  AddRect(*a->GraphicObjects(), u"A1");
  AddSnippet(*a, u"b.slo");
  Save(*a, "parts/a.slo");
  auto b = NewLayout();
  AddRect(*b->GraphicObjects(), u"B1");
  AddSnippet(*b, u"..\\parts\\a.slo");
  Save(*b, "parts/b.slo");
  Save(*HostWith({u"parts/a.slo"}), "host.slo");

  auto host = Load("host.slo");
  // The outer two levels still come in, B1 below A1 and both below the host. Only the link that
  // would close the ring is refused.
  EXPECT_EQ(Names(*host->GraphicObjects()), (Strings{"B1", "A1", "A", "B"}));
  const TSClass_EmbeddedLayout& e = Snippet(*host, 0);
  // The refusal happens two levels down but is reported on the host's own snippet. A message
  // therefore does not mean that nothing was embedded.
  EXPECT_NE(e.CurrentMessage.find(Refused("parts/a.slo")), String::npos) << ToUtf8(e.CurrentMessage);
  EXPECT_NE(e.CurrentMessage.find(u": \"" + PathOf("parts/b.slo") + u"\":"), String::npos)
      << "the problem names the file whose snippet was refused";
}

TEST_F(EmbeddedLayoutsTest, AMissingFileOnlySetsTheSnippetsMessage) {
  // The host is saved before part.slo exists. That works because snippet files are read when the
  // host is loaded, not when it is saved.
  Save(*HostWith({u"parts/none.slo", u"parts/part.slo"}), "host.slo");
  WritePart();
  auto host = Load("host.slo");
  EXPECT_EQ(Names(*host->GraphicObjects()), (Strings{"S1", "S2", "A", "B"}));
  const TSClass_EmbeddedLayout& missing = Snippet(*host, 0);
  EXPECT_EQ(missing.CurrentLayerID, -1);
  EXPECT_NE(missing.CurrentMessage.find(u"none.slo"), String::npos) << ToUtf8(missing.CurrentMessage);
  // rfind with position 0 can match only at the start, so this checks that the message begins with
  // text 2015.
  EXPECT_EQ(missing.CurrentMessage.rfind(GetMessage(2015), 0), 0u);
  EXPECT_TRUE(Snippet(*host, 1).CurrentMessage.empty());
}

TEST_F(EmbeddedLayoutsTest, FramesMergeIntoTheHostsFirstFrameWithTaggedQueriesAndComeOutAgain) {
  auto part = NewLayout();
  AddFrame(*part, TRect{50, 50, 500, 400}, u"P1", u"Part query 1");
  AddFrame(*part, TRect{600, 900, 900, 1200}, u"P2", u"Part query 2");
  AddRect(*part->GraphicObjects(), u"Loose");
  Save(*part, "parts/frames.slo");

  // a host without frame takes the first frame whole and merges the second into it
  {
    Save(*HostWith({u"parts/frames.slo"}), "host.slo");
    auto host = Load("host.slo");
    TSClass_GraphicObjects& objects = *host->GraphicObjects();
    // The snippet has three top-level elements, two frames and Loose. The second frame is
    // dissolved into the first, leaving two beside A and B.
    ASSERT_EQ(objects.Count(), 4);
    auto* frame = dynamic_cast<TSClass_SObjectFrame*>(objects.Element(0));
    ASSERT_NE(frame, nullptr);
    // The snippet goes into the background, so the members of the second frame are put in front of
    // those already there: P2, then P1. Queries do not follow that rule and are appended in file
    // order.
    EXPECT_EQ(Names(*frame->GroupObjects()), (Strings{"P2", "P1"}));
    EXPECT_EQ(QueryNames(*frame->FrameQueries()), (Strings{"Part query 1", "Part query 2"}));
    const int32_t layer = Snippet(*host, 0).CurrentLayerID;
    EXPECT_EQ(frame->FrameQueries()->Query(0)->EmbeddedLayoutLayer, -1) << "moved with its own frame";
    // A query merged into a frame it did not come with is tagged with the snippet's layer. Queries
    // have no layer of their own, and the tag is what lets them be found again when the snippet is
    // taken out.
    EXPECT_EQ(frame->FrameQueries()->Query(1)->EmbeddedLayoutLayer, layer);
    const TElementRectangle r = frame->ElementRectangle();
    // The frame grows to the union of both: left and top 50, 50 come from the first, right and
    // bottom 900, 1200 from the second.
    EXPECT_EQ((TRect{r.XPos, r.YPos, r.XPos + r.XWide, r.YPos + r.YWide}), (TRect{50, 50, 900, 1200}));
    EXPECT_EQ(Names(objects), (Strings{"", "Loose", "A", "B"}));
  }

  // a host with a frame keeps it; the snippet's frames merge into it
  auto host = HostWith({u"parts/frames.slo"});
  AddFrame(*host, TRect{100, 100, 700, 700}, u"H1", u"Host query");
  // In the foreground the merged members are appended instead, so the host's H1 stays first and P1
  // and P2 follow in file order.
  Snippet(*host, 0).SetForeGround(true);
  Save(*host, "host.slo");
  auto loaded = Load("host.slo");
  TSClass_GraphicObjects& objects = *loaded->GraphicObjects();
  auto* frame = dynamic_cast<TSClass_SObjectFrame*>(objects.Element(2));
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(Names(objects), (Strings{"A", "B", "", "Loose"}));
  EXPECT_EQ(Names(*frame->GroupObjects()), (Strings{"H1", "P1", "P2"}));
  EXPECT_EQ(QueryNames(*frame->FrameQueries()), (Strings{"Host query", "Part query 1", "Part query 2"}));

  // a member the user moved into a host group on the snippet's layer goes too
  TSClass_EmbeddedLayout& e = Snippet(*loaded, 0);
  auto* group = static_cast<TSClass_GraphicGroup*>(objects.AddClassToCollection(TSClass_GraphicGroup::StaticClassInfo()));
  group->Basic()->SetLayer(1);
  AddRect(*group->GroupObjects(), u"Kept");
  // The group is the host's, but this member sits on the snippet's layer. Membership is decided by
  // layer, so Moved counts as embedded content even inside a host group.
  AddRect(*group->GroupObjects(), u"Moved")->Basic()->SetLayer(uint8_t(e.CurrentLayerID));
  // Kept for the check after the removal, because un-embedding resets CurrentLayerID to -1.
  const int32_t layer = e.CurrentLayerID;
  const int layers = Layers(*loaded).Count();

  // the saved file holds none of it
  loaded->SaveToFile(PathOf("saved.slo"));
  EXPECT_EQ(objects.Count(), 5) << "saving leaves the document as it was";
  EXPECT_EQ(Names(*frame->GroupObjects()), (Strings{"H1", "P1", "P2"}));
  auto* ext = loaded->GetChild<TSClass_GraphicExtConfig>(11);
  // With the switch stored as off, loading plain.slo embeds nothing, so the test sees the bare
  // content of the file. Saving has to strip the embedded content even in this state. The switch
  // is set back on for the removal that follows.
  ext->SetEnableEmbeddedLayouts(false);
  loaded->SaveToFile(PathOf("plain.slo"));
  ext->SetEnableEmbeddedLayouts(true);
  auto plain = Load("plain.slo");
  // The two empty names are the frame and the group. Loose is gone, while both containers remain
  // because they belong to the host.
  EXPECT_EQ(Names(*plain->GraphicObjects()), (Strings{"A", "B", "", ""}));
  auto* plainFrame = dynamic_cast<TSClass_SObjectFrame*>(plain->GraphicObjects()->Element(2));
  ASSERT_NE(plainFrame, nullptr);
  EXPECT_EQ(Names(*plainFrame->GroupObjects()), (Strings{"H1"}));
  EXPECT_EQ(QueryNames(*plainFrame->FrameQueries()), (Strings{"Host query"}));
  EXPECT_EQ(Names(*dynamic_cast<TSClass_GraphicGroup*>(plain->GraphicObjects()->Element(3))->GroupObjects()),
            (Strings{"Kept"}));
  EXPECT_EQ(Layers(*plain).Count(), layers - 1);

  // removing the snippet deletes exactly its layer's elements and queries
  loaded->LAYOUTSNIPPETS_UnEmbedLayout(e);
  EXPECT_EQ(e.CurrentLayerID, -1);
  EXPECT_EQ(Names(objects), (Strings{"A", "B", "", ""}));
  EXPECT_EQ(Names(*frame->GroupObjects()), (Strings{"H1"}));
  EXPECT_EQ(QueryNames(*frame->FrameQueries()), (Strings{"Host query"}));
  EXPECT_EQ(Names(*group->GroupObjects()), (Strings{"Kept"}));
  EXPECT_EQ(Layers(*loaded).ByNumber(layer), nullptr);
  EXPECT_EQ(Layers(*loaded).Count(), layers - 1);
}

TEST_F(EmbeddedLayoutsTest, LayerSettingsGoOntoTheLayerAndChangesComeBack) {
  WritePart();
  auto host = HostWith({u"parts/part.slo"});
  // Screen and printer are left out of the set. The layer stores these two the other way round, as
  // NoScreen and NoPrinter, so a missing option turns into a true flag.
  Snippet(*host, 0).LayoutLayer()->SetOptions(TSClass_EmbeddedLayoutLayer::LayerVisible |
                                              TSClass_EmbeddedLayoutLayer::LayerQuickSetting);
  Save(*host, "host.slo");
  auto loaded = Load("host.slo");
  TSClass_EmbeddedLayout& e = Snippet(*loaded, 0);
  TSClass_Layer* layer = Layers(*loaded).ByNumber(e.CurrentLayerID);
  ASSERT_NE(layer, nullptr);
  EXPECT_TRUE(layer->Visible());
  EXPECT_TRUE(layer->NoScreen());
  EXPECT_TRUE(layer->NoPrinter());
  EXPECT_TRUE(layer->QuickSetting());

  layer->SetVisible(false);
  layer->SetNoPrinter(false);
  layer->SetQuickSetting(false);
  // The changed layer is written back as a whole. Visible and quick setting are now off, NoScreen
  // is still true and NoPrinter is false, which leaves the printer option alone.
  loaded->LAYOUTSNIPPETS_LayerOptionChanged(*layer);
  EXPECT_EQ(e.LayoutLayer()->Options(), TSClass_EmbeddedLayoutLayer::LayerPrinter);
  // a layer no snippet lives on changes nothing
  Layers(*loaded).ByNumber(1)->SetVisible(false);
  loaded->LAYOUTSNIPPETS_LayerOptionChanged(*Layers(*loaded).ByNumber(1));
  EXPECT_EQ(e.LayoutLayer()->Options(), TSClass_EmbeddedLayoutLayer::LayerPrinter);

  auto fresh = TS_Stavix::CreateRoot<TSClass_EmbeddedLayout>();
  EXPECT_EQ(fresh->LayoutLayer()->Options(), 7);
  EXPECT_TRUE(fresh->IsActive());
  EXPECT_TRUE(fresh->AddFrameQueries());
  EXPECT_EQ(fresh->GetUserClassName(), GetMessage(1993));
  EXPECT_EQ(fresh->GetClassImageIndex(), 482);
}

TEST_F(EmbeddedLayoutsTest, AChangedFileIsEmbeddedAgainInEveryDependingSnippet) {
  WritePart();
  Save(*HostWith({u"parts/part.slo"}), "host.slo");
  auto host = Load("host.slo");
  ASSERT_EQ(Names(*host->GraphicObjects()), (Strings{"S1", "S2", "A", "B"}));
  auto part = NewLayout();
  AddRect(*part->GraphicObjects(), u"S3");
  Save(*part, "parts/part.slo");
  // part.slo has already changed on disk, yet the old elements stay: a snippet is read again only
  // when the reported path is one it depends on.
  host->LAYOUTSNIPPETS_CheckChanges(PathOf("parts/other.slo"), false);
  EXPECT_EQ(Names(*host->GraphicObjects()), (Strings{"S1", "S2", "A", "B"})) << "not depending";
  // Changes the ASCII letters to upper case to show that the reported path may differ in case. On
  // a case-sensitive file system that spelling names no file, so S3 must be read through the
  // snippet's own file name.
  String changed = Snippet(*host, 0).AbsoluteFileName();
  for (char16_t& c : changed)
    if (c >= u'a' && c <= u'z') c = char16_t(c - u'a' + u'A');
  host->LAYOUTSNIPPETS_CheckChanges(changed, true);
  EXPECT_EQ(Names(*host->GraphicObjects()), (Strings{"S3", "A", "B"}));
}

TEST_F(EmbeddedLayoutsTest, PastedSnippetsPointAtTheSameFilesFromTheirNewDocument) {
  WritePart();
  Save(*HostWith({u"parts/part.slo"}), "host.slo");
  auto source = Load("host.slo");
  TSClass_EmbeddedLayout& copied = Snippet(*source, 0);
  // The source has to be embedded for the later checks to mean something: the pasted snippet's -1
  // then shows that the layer number was not copied along.
  ASSERT_GE(copied.CurrentLayerID, 0);

  // a host in the folder "parts" takes a snippet onto its own one
  auto other = HostWith({u"old.slo"});
  Save(*other, "parts/other.slo");
  auto target = Load("parts/other.slo");
  TSClass_EmbeddedLayout& onto = Snippet(*target, 0);
  // The source says parts/part.slo, seen from the folder above. The target lies in parts itself,
  // so the same file becomes part.slo; copying the text unchanged would point to
  // parts/parts/part.slo.
  onto.ExecutePasteFromClipboard(&copied, tclpo_PasteClass);
  EXPECT_EQ(onto.LayoutFileName(), u"part.slo");
  EXPECT_EQ(onto.CurrentLayerID, -1) << "not embedded in its new document";

  // a whole list replacing another
  auto list = TS_Stavix::CreateRoot<TSClass_EmbeddedLayouts>();
  // The list is a root of its own and belongs to no document, as on a clipboard. Its file names
  // must still come out relative to the target's folder after the paste.
  list->AssignClass(source->LAYOUTSNIPPETS_List());
  TSClass_EmbeddedLayouts* targetList = target->LAYOUTSNIPPETS_List();
  targetList->ExecutePasteFromClipboard(list.get(), tclpo_ReplaceItems);
  ASSERT_EQ(targetList->Count(), 1);
  EXPECT_EQ(targetList->Layout(0)->LayoutFileName(), u"part.slo");
  EXPECT_EQ(targetList->Layout(0)->CurrentLayerID, -1);
}

TEST_F(EmbeddedLayoutsTest, ADocumentWithoutFileReadsNoRelativeSnippetAndASecondCalculationAddsNothing) {
  WritePart();
  // The host is never saved, so it has no folder to resolve a relative name against. Both entries
  // mean the same file, which makes the one that gets read easy to tell.
  auto host = HostWith({u"parts/part.slo", PathOf("parts/part.slo")});
  host->CALC_Initialization();
  EXPECT_EQ(Names(*host->GraphicObjects()), (Strings{"S1", "S2", "A", "B"})) << "only the absolute name is read";
  // The quotes are empty because the document has no file name, and the reason repeats the
  // snippet's name as it was entered.
  EXPECT_EQ(Snippet(*host, 0).CurrentMessage,
            GetMessage(2015) + u": \"\":\r\n" + GetMessageFmt(3692, {u"parts/part.slo"}));
  // Calculating twice must not stack a second copy of S1 and S2 on top of the first.
  host->CALC_Initialization();
  EXPECT_EQ(Names(*host->GraphicObjects()), (Strings{"S1", "S2", "A", "B"}));
}

}  // namespace
}  // namespace stavix
